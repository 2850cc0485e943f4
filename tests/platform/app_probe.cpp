// Makes the application object from its command line as the programs do, shows one form
// and prints what became of it; the application tests start it with and without arguments.
#include "Application.h"

#include <QCoreApplication>
#include <QWindow>
#include <cstdio>

int main(int argc, char **argv)
{
    vcl::TApplication application(argc, argv);
    QWidget *form = nullptr;
    application.CreateForm(form);
    form->setWindowTitle(QStringLiteral("窗体"));
    form->setGeometry(40, 50, 320, 240);
    form->show();
    QCoreApplication::processEvents();
    const QRect at = form->windowHandle()->geometry();
    std::printf("%s|%s|%d,%d %dx%d|%s\n", qUtf8Printable(form->windowTitle()),
                qUtf8Printable(form->windowHandle()->title()), at.x(), at.y(), at.width(),
                at.height(), qUtf8Printable(QCoreApplication::arguments().join(u' ')));
    return 0;
}
