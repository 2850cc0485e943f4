// Entry of the news tests: the environment Qt WebEngine needs, an offscreen application
// object, then the tests. Defining main here keeps the shared one (test_support's
// gui_main.o) out of the link.
#include "Application.h"

#include <QCoreApplication>
#include <QDir>
#include <cstdlib>
#include <gtest/gtest.h>
#include <unistd.h>

int main(int argc, char **argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    // Chromium's sandbox cannot start as root, and Qt WebEngine ends the process
    // without it; as an ordinary user the sandbox stays on.
    if (geteuid() == 0)
        setenv("QTWEBENGINE_DISABLE_SANDBOX", "1", 0);
    // WebEngine's runtime and cache files go to a folder of this run.
    char folder[] = "/tmp/tessavin-test-XXXXXX";
    if (!mkdtemp(folder))
        return 1;
    setenv("XDG_RUNTIME_DIR", folder, 1);
    setenv("XDG_CACHE_HOME", folder, 1);
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);

    int result = 0;
    {
        vcl::TApplication application(argc, argv);
        application.Initialize();
        ::testing::InitGoogleTest(&argc, argv);
        result = RUN_ALL_TESTS();
    }
    QDir(QString::fromLocal8Bit(folder)).removeRecursively();
    return result;
}
