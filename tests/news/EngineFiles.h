#pragma once
// What Qt WebEngine can find where it looks for its helper program and its resource file: an
// executable file, a file without execute permission, a folder, an empty or unreadable
// resource file, or nothing.
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <gtest/gtest.h>

namespace newstest {

struct EngineFiles {
    explicit EngineFiles(const QString &root) : root(root)
    {
        constexpr auto rw = QFile::ReadOwner | QFile::WriteOwner;
        Make("bin/QtWebEngineProcess", rw | QFile::ExeOwner);
        Make("plain/QtWebEngineProcess", rw);
        QDir(root).mkpath("folder/QtWebEngineProcess");
        Make("resources/qtwebengine_resources.pak", rw, "pak");
        Make("emptypak/qtwebengine_resources.pak", rw);
        Make("unreadable/qtwebengine_resources.pak", {}, "pak");
        QDir(root).mkpath("folder/qtwebengine_resources.pak");
        QDir(root).mkpath("empty");
    }
    QByteArray operator()(const char *path) const { return (root + '/' + path).toLocal8Bit(); }

private:
    void Make(const QString &path, QFile::Permissions permissions, const QByteArray &content = {})
    {
        QDir(root).mkpath(QFileInfo(path).path());
        QFile file(root + '/' + path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
        EXPECT_TRUE(file.setPermissions(permissions));
    }
    QString root;
};

} // namespace newstest
