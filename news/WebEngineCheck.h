#pragma once
// Whether Qt WebEngine can start here, asked before the first web view is made: where it
// cannot, the engine ends the process or shows a grey pane without a word.
//
// The rules are those of Qt WebEngine 6.4 (Debian 12) and its Chromium, as measured there:
// - QTWEBENGINE_CHROMIUM_FLAGS is split at spaces, double quotes grouping and dropped.
//   Chromium trims each argument and reads "--x" and "-x" as switch x (the name ends at
//   "="; case counts); after "--" it reads no switch.
// - Without --single-process, Chromium's sandbox is on unless QTWEBENGINE_DISABLE_SANDBOX is
//   set or the switches hold --no-sandbox. With the sandbox on, root cannot start, and
//   neither can --no-zygote.
// - The helper QtWebEngineProcess is looked for in QTWEBENGINEPROCESS_PATH alone when that
//   is set, else under Qt's LibraryExecutables, Binaries, then the program's folder; the
//   first place where the name exists is taken, whatever it is. Chromium starts it as a
//   program, so it has to be an executable file, and a name without a folder is looked up
//   in PATH, not where Qt found it. With --single-process it is never started.
// - The resource file qtwebengine_resources.pak is looked for in QTWEBENGINE_RESOURCES_PATH
//   alone when that is set, which has to be a full path without "..", else in Data/resources,
//   Data, the program's folder, then ~/.<application name>. The first place where the name
//   exists is taken; it has to be a file that can be read and is not empty.
#include <QString>
#include <string>

// The folders where the engine looks for its helper and its resource file.
struct WebEngineFolders {
    QString libraryExecutables;
    QString binaries;
    QString data;
    QString program;
    QString user; // ~/.<application name>
};

// Qt's folders and the program's, for this process.
WebEngineFolders QtWebEngineFolders();

// Why the web view cannot start with these folders, this environment and this user, or empty
// when it can.
std::string WebViewStartProblem(const WebEngineFolders &folders = QtWebEngineFolders());
