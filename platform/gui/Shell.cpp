/*
 * Wraps the program's path, path splitting, a file test, opening a document and the clipboard.
 * ShellOpen goes through a replaceable opener kept in a function-local static; it is empty until
 * SetShellOpener sets it, and while it is empty the desktop's handler opens the file.
 */
#include "Shell.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMimeData>
#include <QUrl>

namespace vcl {

namespace {
std::function<void(const std::string &)> &opener()
{
    // A function-local static is built on first use, so it exists before any caller reaches it.
    static std::function<void(const std::string &)> value;
    return value;
}
} // namespace

std::string ExeName()
{
    return QCoreApplication::applicationFilePath().toStdString();
}

std::string ExtractFilePath(const std::string &path)
{
#ifdef _WIN32
    const auto cut = path.find_last_of("/\\");
#else
    const auto cut = path.find_last_of('/'); // a backslash is part of a file name
#endif
    // Example: "/a/b/c.txt" gives "/a/b/"; a path with no separator gives an empty string.
    return cut == std::string::npos ? std::string() : path.substr(0, cut + 1);
}

bool FileExists(const std::string &path)
{
    const QFileInfo info(QString::fromStdString(path));
    return info.exists() && !info.isDir();
}

void ShellOpen(const std::string &path)
{
    if (opener()) {
        opener()(path);
        return;
    }
    // The result of openUrl is discarded.
    QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(path)));
}

void SetShellOpener(std::function<void(const std::string &)> value)
{
    opener() = std::move(value);
}

void ClipboardClear()
{
    QGuiApplication::clipboard()->clear();
}

void ClipboardSetText(const std::string &text)
{
    QGuiApplication::clipboard()->setText(QString::fromStdString(text));
}

} // namespace vcl
