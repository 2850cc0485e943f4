// The news program's start with its message boxes answered, for tests that run it in a folder
// of their own (beside a qt.conf). Each box is written to standard output (caption, text, and
// whether another window showed with it), then its OK button is pressed.
#include "FTessavin.h"
#include "Tessavin.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTimer>
#include <cstdio>

int main(int argc, char **argv)
{
    vcl::TApplication application(argc, argv);
    QTimer answer;
    QObject::connect(&answer, &QTimer::timeout, [] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box || !box->isVisible())
            return;
        bool window = false;
        for (QWidget *w : QApplication::topLevelWidgets())
            window |= w != box && w->isVisible();
        const QString report = QStringLiteral("box: ") + box->windowTitle() + u'\n' + box->text() +
                               (window ? QStringLiteral("\nwith a window\n") : QStringLiteral("\nalone\n"));
        std::fputs(report.toUtf8().constData(), stdout);
        std::fflush(stdout);
        if (QAbstractButton *ok = box->button(QMessageBox::Ok))
            ok->click();
        else
            box->reject();
    });
    answer.start(20);
    return TessavinMain(fmTessavin);
}
