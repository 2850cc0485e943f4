#pragma once
// The application object: title, main form, message loop and the one place where an
// exception that escapes an event handler is shown (an error box captioned with the title).
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QWidget>

#include "Exceptions.h"
#include <exception>
#include <functional>
#include <memory>
#include <new>
#include <string>
#include <type_traits>
#include <vector>

class QApplication;

namespace vcl {

class TApplication {
public:
    // Wraps the running QApplication, or makes one that is handed the program's name
    // (argv[0]) and nothing else, so no argument has any effect. An application object made
    // while another exists stands in for it until it is destroyed.
    explicit TApplication(int argc = 0, char **argv = nullptr);
    // Destroys the forms it created and hands back to the application object it found.
    ~TApplication();
    TApplication(const TApplication &) = delete;
    TApplication &operator=(const TApplication &) = delete;

    // Hands the desktop locale's decimal separator to the number text.
    void Initialize();

    const std::string &Title() const { return title; }
    void SetTitle(const std::string &value);
    std::string HelpFile;

    // Allocates the form, stores it in ref, then constructs it; if construction fails,
    // ref goes back to null and the exception passes on. The first form is the main form
    // (until it is destroyed); the application object owns every form it creates.
    template <class T>
    void CreateForm(T *&ref)
    {
        void *memory = ::operator new(sizeof(T));
        ref = static_cast<T *>(memory);
        try {
            new (memory) T();
        } catch (...) {
            ref = nullptr;
            ::operator delete(memory);
            throw;
        }
        adoptForm(ref);
    }

    // Shows the main form and runs the message loop until it closes.
    void Run();
    // The error box: the message, captioned with the title, OK and the stop icon.
    void ShowException(const std::exception &error);
    // Shows the exception being handled (call from a catch block).
    void HandleException();

    QWidget *MainForm() const { return mainForm; }
    void Minimize();
    void Terminate();

private:
    void adoptForm(QWidget *form);
    TApplication *previous;
    std::string programName;
    int qtArgc = 1;
    char *qtArgv[2] = {};
    std::unique_ptr<QApplication> ownApp;
    std::string title;
    QPointer<QWidget> mainForm;
    std::vector<QPointer<QWidget>> forms;
};

extern TApplication *Application;

// A program's entry routine: initialise, set the title, create the main form into form and
// run the loop. An exception that escapes start-up is shown in the error box (one of another
// kind with an empty message) and ends the program. The exit code is always 0.
template <class T>
int RunApplication(const std::string &title, T *&form)
{
    try {
        Application->Initialize();
        Application->SetTitle(title);
        Application->HelpFile = "";
        Application->CreateForm(form);
        Application->Run();
    } catch (const Exception &error) {
        Application->ShowException(error);
    } catch (...) {
        try {
            throw Exception("");
        } catch (const Exception &error) {
            Application->ShowException(error);
        }
    }
    return 0;
}

// Runs fn; an exception that escapes it is shown by the application object.
template <class F>
void Guarded(F &&fn) noexcept
{
    try {
        fn();
    } catch (...) {
        if (Application)
            Application->HandleException();
    }
}

// QObject::connect through the guard: every event handler is bound this way, so no
// exception ever unwinds through Qt's frames. fn may take the signal's arguments or none.
template <class Sender, class Signal, class Fn>
QMetaObject::Connection Connect(const Sender *sender, Signal signal, const QObject *context, Fn fn)
{
    return QObject::connect(sender, signal, context, [fn = std::move(fn)](auto &&...args) mutable {
        Guarded([&] {
            if constexpr (std::is_invocable_v<Fn &, decltype(args)...>)
                std::invoke(fn, std::forward<decltype(args)>(args)...);
            else
                std::invoke(fn);
        });
    });
}

} // namespace vcl
