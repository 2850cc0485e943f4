/*
 * Tells before a web view is made whether Qt WebEngine can start, returning the first problem as a
 * message, or an empty string when none is found. It splits QTWEBENGINE_CHROMIUM_FLAGS into switch
 * names and then checks, in order, the sandbox, the helper program and the resource file. The
 * helper and resource checks search the places given by their environment variables or by the
 * folders passed in. Each check returns an empty string when it passes, so a later check runs only
 * after the earlier ones pass.
 */
#include "WebEngineCheck.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QSet>
#include <QStringList>
#include <unistd.h>

namespace {

// QTWEBENGINE_CHROMIUM_FLAGS as Qt WebEngine splits it: at spaces outside double quotes,
// the quotes dropped.
QStringList SplitFlags(const QString &flags)
{
    // Example: --a "b c" --d gives --a, b c and --d. The space inside the quotes is kept, and
    // started lets a quoted empty argument count when a space ends it.
    QStringList arguments;
    QString argument;
    bool quoted = false;
    bool started = false;
    for (const QChar c : flags) {
        if (c == u'"') {
            quoted = !quoted;
            started = true;
        } else if (c == u' ' && !quoted) {
            if (started)
                arguments << argument;
            argument.clear();
            started = false;
        } else {
            argument += c;
            started = true;
        }
    }
    if (!argument.isEmpty())
        arguments << argument;
    return arguments;
}

bool IsAsciiSpace(QChar c)
{
    // Space, tab, newline, vertical tab, form feed and carriage return.
    return c == u' ' || (c >= u'\t' && c <= u'\r');
}

QString TrimmedAscii(QString text)
{
    // Only ASCII whitespace is trimmed, from both ends.
    while (!text.isEmpty() && IsAsciiSpace(text.back()))
        text.chop(1);
    qsizetype start = 0;
    while (start < text.size() && IsAsciiSpace(text[start]))
        ++start;
    return text.mid(start);
}

// The names of the switches that Chromium reads from the arguments.
QSet<QString> Switches(const QStringList &arguments)
{
    QSet<QString> names;
    for (const QString &raw : arguments) {
        const QString argument = TrimmedAscii(raw);
        // A bare -- ends the switches, and nothing after it is read.
        if (argument == u"--")
            break;
        // Example: --proxy-server=x gives proxy-server and -v gives v. A lone - is skipped,
        // because its prefix covers the whole text.
        const qsizetype prefix = argument.startsWith(u"--") ? 2 : argument.startsWith(u'-') ? 1 : 0;
        if (prefix > 0 && prefix < argument.size())
            names.insert(argument.mid(prefix).section(u'=', 0, 0));
    }
    return names;
}

// The engine takes the first of the places where something of that name exists, whatever it is.
QFileInfo Taken(const QStringList &places)
{
    // A folder counts as found too, so the checks that follow must tell a file from a folder.
    for (const QString &place : places)
        if (QFileInfo info(place); info.exists())
            return info;
    return {};
}

std::string List(const QStringList &places)
{
    // The places are joined with the ideographic comma for the message.
    return places.join(QStringLiteral("、")).toStdString();
}

constexpr char Failed[] = "网页浏览器控件无法启动：";
constexpr char HelperName[] = "QtWebEngineProcess";
constexpr char ResourceName[] = "qtwebengine_resources.pak";
constexpr char ReinstallHelper[] = "请重新安装 Qt WebEngine（Debian 软件包 libqt6webenginecore6-bin），"
                                   "或用环境变量 QTWEBENGINEPROCESS_PATH 指明它的完整路径。";
constexpr char ReinstallResources[] = "请重新安装 Qt WebEngine（Debian 软件包 libqt6webengine6-data），"
                                      "或用环境变量 QTWEBENGINE_RESOURCES_PATH 指明这个文件所在的文件夹。";

std::string SandboxProblem(const QSet<QString> &switches, bool singleProcess)
{
    // The sandbox checks apply only while the sandbox is on. Single-process mode, the
    // QTWEBENGINE_DISABLE_SANDBOX variable or --no-sandbox each turn them off.
    if (singleProcess ||
        qEnvironmentVariableIsSet("QTWEBENGINE_DISABLE_SANDBOX") || switches.contains(QStringLiteral("no-sandbox")))
        return {};
    if (switches.contains(QStringLiteral("no-zygote")))
        return std::string(Failed) +
               "环境变量 QTWEBENGINE_CHROMIUM_FLAGS 中有 --no-zygote，而浏览器的沙箱开着时不能不用 zygote 进程。\n"
               "请从 QTWEBENGINE_CHROMIUM_FLAGS 中去掉 --no-zygote。";
    // An effective user id of 0 means root.
    if (geteuid() == 0)
        return std::string(Failed) +
               "以 root 用户身份运行时，浏览器的沙箱不能工作。\n"
               "请以普通用户身份运行本程序；若必须以 root 运行，请先设置环境变量 "
               "QTWEBENGINE_DISABLE_SANDBOX=1（这会关闭浏览器的沙箱保护）。";
    return {};
}

std::string HelperProblem(const WebEngineFolders &folders, bool singleProcess)
{
    const QString setting = qEnvironmentVariable("QTWEBENGINEPROCESS_PATH");
    const QString name = u'/' + QLatin1String(HelperName);
    // A set variable is the only place looked at. Otherwise three folders are tried in order:
    // library executables, binaries, then the program's own folder.
    const QStringList places = !setting.isEmpty()
                                   ? QStringList{setting}
                                   : QStringList{folders.libraryExecutables + name, folders.binaries + name,
                                                 folders.program + name};
    // Without a folder, Chromium looks the name up in PATH, not where Qt found it.
    if (!singleProcess && !setting.isEmpty() && !setting.contains(u'/'))
        return std::string(Failed) + "环境变量 QTWEBENGINEPROCESS_PATH 只给出了辅助程序的名字“" +
               setting.toStdString() + "”，没有给出它所在的文件夹。\n"
               "请在 QTWEBENGINEPROCESS_PATH 中写出辅助程序的完整路径（以 / 开头）。";
    const QFileInfo helper = Taken(places);
    if (!helper.exists())
        return std::string(Failed) + "找不到它的辅助程序 " + HelperName + "（已查找 " + List(places) + "）。\n" +
               ReinstallHelper;
    // In single-process mode the helper only has to exist; it is not checked for being an
    // executable file.
    if (!singleProcess && (!helper.isFile() || !helper.isExecutable()))
        return std::string(Failed) + "它的辅助程序 " + HelperName + " 应在 " + helper.filePath().toStdString() +
               (helper.isDir() ? "，但那是一个文件夹。\n" : "，但那个文件不是可以运行的程序（没有执行权限）。\n") +
               ReinstallHelper;
    return {};
}

// Chromium opens no file by a relative path or one through "..".
bool IsFullPath(const QString &path)
{
    // Example: /opt/qt/../res fails because of the .. part, and res fails because it is relative.
    return QDir::isAbsolutePath(path) && !path.split(u'/').contains(QStringLiteral(".."));
}

std::string ResourceProblem(const WebEngineFolders &folders)
{
    const QString setting = qEnvironmentVariable("QTWEBENGINE_RESOURCES_PATH");
    if (!setting.isEmpty() && !IsFullPath(setting))
        return std::string(Failed) + "环境变量 QTWEBENGINE_RESOURCES_PATH 的值“" + setting.toStdString() +
               "”不是完整路径（完整路径以 / 开头，且不含“..”）。\n"
               "请在 QTWEBENGINE_RESOURCES_PATH 中写出资源文件所在文件夹的完整路径。";
    const QStringList places =
        !setting.isEmpty() ? QStringList{setting}
                           : QStringList{folders.data + QStringLiteral("/resources"), folders.data, folders.program,
                                         folders.user};
    QStringList files;
    for (const QString &folder : places)
        files << folder + u'/' + QLatin1String(ResourceName);
    const QFileInfo resources = Taken(files);
    // Both cases fail here: nothing at any place, or a folder at the first place found.
    if (!resources.isFile())
        return std::string(Failed) + "找不到它的资源文件 " + ResourceName + "（已查找 " + List(files) + "）。\n" +
               ReinstallResources;
    QFile file(resources.filePath());
    // The file must open for reading by the user running the program; the system's error text goes
    // into the message.
    if (!file.open(QIODevice::ReadOnly))
        return std::string(Failed) + "它的资源文件 " + file.fileName().toStdString() + " 无法读取（" +
               file.errorString().toStdString() +
               "）。\n请让运行本程序的用户可以读取这个文件，或重新安装 Qt WebEngine（Debian 软件包 "
               "libqt6webengine6-data）。";
    // An empty file is reported as its own problem.
    if (file.size() == 0)
        return std::string(Failed) + "它的资源文件 " + file.fileName().toStdString() + " 是空的。\n" +
               ReinstallResources;
    return {};
}

} // namespace

WebEngineFolders QtWebEngineFolders()
{
    // The folders come from Qt's install paths, the program's folder, and a dot folder in the home
    // folder named after the application.
    return {QLibraryInfo::path(QLibraryInfo::LibraryExecutablesPath), QLibraryInfo::path(QLibraryInfo::BinariesPath),
            QLibraryInfo::path(QLibraryInfo::DataPath), QCoreApplication::applicationDirPath(),
            QDir::homePath() + QStringLiteral("/.") + QCoreApplication::applicationName()};
}

std::string WebViewStartProblem(const WebEngineFolders &folders)
{
    // Qt WebEngine reads the flags only from the environment: the program passes on no arguments.
    const QSet<QString> switches = Switches(SplitFlags(qEnvironmentVariable("QTWEBENGINE_CHROMIUM_FLAGS")));
    // Single-process mode also relaxes the sandbox and helper checks below.
    const bool singleProcess = switches.contains(QStringLiteral("single-process"));
    // The checks run in a fixed order, and the first problem found is the one returned.
    std::string problem = SandboxProblem(switches, singleProcess);
    if (problem.empty())
        problem = HelperProblem(folders, singleProcess);
    if (problem.empty())
        problem = ResourceProblem(folders);
    return problem;
}
