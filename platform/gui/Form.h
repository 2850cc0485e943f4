#pragma once
// Forms of the class library on Qt: the form font, and the modal dialog form.
#include <QDialog>
#include <QFont>

#include <memory>

class QAbstractButton;

namespace vcl {

enum ModalResult { mrNone = 0, mrOk = 1, mrCancel = 2 };

// "宋体", characters 12 pixels high, falling back to an installed CJK font.
QFont FormFont();

// A dialog as the class library has it: shown modally and centred over the main form,
// closed by buttons that carry a modal result. Enter acts only on a focused button and
// Esc does nothing; the close box counts as Cancel.
class TDialogForm : public QDialog {
public:
    explicit TDialogForm(QWidget *owner = nullptr);
    // Yields the modal result: mrOk, or mrCancel for the close box.
    int ShowModal();
    // A click on button closes the dialog with result.
    void SetModalResult(QAbstractButton *button, int result);

protected:
    void keyPressEvent(QKeyEvent *event) override;
};

// A dialog for the length of one command: created over owner, reachable through its global
// while the command runs, and destroyed on every path out of the command.
template <class T>
class TDialogScope {
public:
    TDialogScope(T *&global, QWidget *owner) : global(global), dialog(std::make_unique<T>(owner))
    {
        global = dialog.get();
    }
    ~TDialogScope() { global = nullptr; }
    TDialogScope(const TDialogScope &) = delete;
    TDialogScope &operator=(const TDialogScope &) = delete;
    T *operator->() const { return dialog.get(); }

private:
    T *&global;
    std::unique_ptr<T> dialog;
};

} // namespace vcl
