/*
 * Keeps the global Application pointer and, when no QApplication exists, makes one whose notify
 * runs every event under Guarded. Forms made through CreateForm are recorded so that the
 * destructor can delete them. Run shows the first recorded form and enters Qt's loop.
 * HandleException rethrows the current exception so that ShowException can show its message.
 */
#include "Application.h"

#include "Exceptions.h"
#include "MessageBox.h"
#include "NumText.h"

#include <QApplication>
#include <QLocale>

namespace vcl {

// The constructor sets it and the destructor restores the previous one; Guarded tests it for null.
TApplication *Application = nullptr;

namespace {

// Last resort: an exception that reaches the event dispatch is shown, not fatal.
class GuardedQApplication : public QApplication {
public:
    using QApplication::QApplication;
    bool notify(QObject *receiver, QEvent *event) override
    {
        // If the handler raises, the exception is shown and the event counts as not handled
        // (false).
        bool result = false;
        Guarded([&] { result = QApplication::notify(receiver, event); });
        return result;
    }
};

} // namespace

TApplication::TApplication(int argc, char **argv) : previous(Application)
{
    if (!QApplication::instance()) {
        // QApplication needs its argc and argv for as long as it lives. They are declared before
        // ownApp, so they are destroyed after it. qtArgv[1] stays null.
        programName = argc > 0 && argv[0] ? argv[0] : "";
        qtArgv[0] = programName.data();
        ownApp = std::make_unique<GuardedQApplication>(qtArgc, qtArgv);
    }
    Application = this;
}

TApplication::~TApplication()
{
    // A QPointer is null once its form has been deleted, and deleting null does nothing. This runs
    // before the member ownApp is destroyed.
    for (const QPointer<QWidget> &form : forms)
        delete form.data();
    // A newer application object may have taken over; only this one hands back.
    if (Application == this)
        Application = previous;
}

void TApplication::Initialize()
{
    // With an empty separator, the number text keeps its own default.
    if (const QString point = QLocale::system().decimalPoint(); !point.isEmpty())
        SetDecimalSeparator(point.toStdString());
}

void TApplication::SetTitle(const std::string &value)
{
    title = value;
    // With the display name cleared, Qt uses the application name in its place.
    QApplication::setApplicationDisplayName(QString());
    QApplication::setApplicationName(QString::fromStdString(value));
}

void TApplication::adoptForm(QWidget *form)
{
    forms.emplace_back(form);
    // mainForm turns null when the main form is destroyed, so the next form adopted becomes the
    // main form.
    if (!mainForm)
        mainForm = form;
}

void TApplication::Run()
{
    if (!mainForm)
        return;
    // Closing the main form (the last window that counts) ends the loop.
    QApplication::setQuitOnLastWindowClosed(true);
    mainForm->setAttribute(Qt::WA_QuitOnClose, true);
    mainForm->show();
    QApplication::exec();
}

void TApplication::ShowException(const std::exception &error)
{
    // The box gets the main form as parent only while that form is visible.
    MessageBox(mainForm && mainForm->isVisible() ? mainForm.data() : nullptr, error.what(), title,
               MsgButtons::Ok, MsgIcon::Stop);
}

void TApplication::HandleException()
{
    try {
        // This must be called from within a catch block: with no exception being handled, throw;
        // calls std::terminate.
        throw;
    } catch (const std::exception &error) {
        ShowException(error);
    } catch (...) {
        ShowException(Exception(""));
    }
}

void TApplication::Minimize()
{
    if (mainForm)
        mainForm->showMinimized();
}

void TApplication::Terminate()
{
    QCoreApplication::quit();
}

} // namespace vcl
