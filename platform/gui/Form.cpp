/*
 * Gives dialogs the form font and a title bar with only a close box. ShowModal freezes the
 * dialog's size, centres it over its parent and maps the result of exec to mrOk or mrCancel.
 * Buttons wired with SetModalResult end exec through done with their result.
 */
#include "Form.h"

#include "Application.h"

#include <QAbstractButton>
#include <QKeyEvent>
#include <QPushButton>

namespace vcl {

QFont FormFont()
{
    QFont font;
    font.setFamilies({QStringLiteral("宋体"), QStringLiteral("SimSun"), QStringLiteral("NSimSun"),
                      QStringLiteral("WenQuanYi Zen Hei"), QStringLiteral("Noto Sans CJK SC"),
                      QStringLiteral("Droid Sans Fallback")});
    // A pixel size rather than a point size keeps characters 12 pixels high at any screen DPI.
    font.setPixelSize(12);
    return font;
}

TDialogForm::TDialogForm(QWidget *owner)
    : QDialog(owner ? owner : (Application ? Application->MainForm() : nullptr))
{
    setFont(FormFont());
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
}

int TDialogForm::ShowModal()
{
    // With default and auto-default cleared on every push button, QDialog's own Enter handling
    // cannot press one; keyPressEvent decides instead.
    for (QPushButton *button : findChildren<QPushButton *>()) {
        button->setAutoDefault(false);
        button->setDefault(false);
    }
    // The size it has when shown becomes fixed, so the user cannot resize it.
    setFixedSize(size());
    if (QWidget *over = parentWidget()) {
        // Over a window that stays on top, the dialog has to stay on top as well.
        setWindowFlag(Qt::WindowStaysOnTopHint, over->window()->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
        const QRect frame = over->frameGeometry();
        move(frame.center() - rect().center());
    }
    const int result = exec();
    // The close box rejects with 0; that result, and any other than mrOk, comes back as mrCancel.
    return result == mrOk ? mrOk : mrCancel;
}

void TDialogForm::SetModalResult(QAbstractButton *button, int result)
{
    connect(button, &QAbstractButton::clicked, this, [this, result] { done(result); });
}

void TDialogForm::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Escape:
        // Accepting Esc here keeps QDialog from rejecting the dialog.
        event->accept();
        return;
    case Qt::Key_Enter:
    case Qt::Key_Return:
        // A push button only: Enter does not toggle a focused check box.
        if (auto *button = qobject_cast<QPushButton *>(focusWidget()); button && button->isEnabled())
            button->click();
        event->accept();
        return;
    default:
        QDialog::keyPressEvent(event);
    }
}

} // namespace vcl
