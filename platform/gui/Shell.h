#pragma once
// The shell and the file system as the programs see them: the program file's folder,
// a test for a file, opening a document in its associated viewer, and the clipboard.
#include <functional>
#include <string>

namespace vcl {

// The full path of the running program file.
std::string ExeName();
// Drive and folder part of a path, up to and including the last path separator ('/';
// on Windows also '\\').
std::string ExtractFilePath(const std::string &path);
// True only when a file (not a folder) exists at path.
bool FileExists(const std::string &path);

// Opens the document with the desktop's associated viewer; the outcome is not reported.
void ShellOpen(const std::string &path);
// Replaces what ShellOpen does (tests record the path instead); an empty one restores it.
void SetShellOpener(std::function<void(const std::string &)> opener);

// The system clipboard: emptied, or holding exactly one plain text.
void ClipboardClear();
void ClipboardSetText(const std::string &text);

} // namespace vcl
