#include "MessageBox.h"

#include <QKeyEvent>
#include <QMessageBox>

namespace vcl {

namespace {

// Esc answers a box only through its OK button: a Yes/No box stays open, as the dialogs do.
class TMessageBox : public QMessageBox {
public:
    using QMessageBox::QMessageBox;

protected:
    void keyPressEvent(QKeyEvent *event) override
    {
        if (event->matches(QKeySequence::Cancel) && !button(QMessageBox::Ok)) {
            event->accept();
            return;
        }
        QMessageBox::keyPressEvent(event);
    }
};

} // namespace

int MessageBox(QWidget *owner, const std::string &text, const std::string &caption,
               MsgButtons buttons, MsgIcon icon)
{
    static constexpr QMessageBox::Icon icons[] = {QMessageBox::NoIcon, QMessageBox::Question,
                                                  QMessageBox::Information, QMessageBox::Warning,
                                                  QMessageBox::Critical};
    TMessageBox box(icons[static_cast<int>(icon)], QString::fromStdString(caption),
                    QString::fromStdString(text), QMessageBox::NoButton, owner);
    // The text is shown as given: names of files and units are never read as markup.
    box.setTextFormat(Qt::PlainText);
    // A box owned by a window stays above it, also when that window stays on top.
    box.setWindowModality(Qt::ApplicationModal);
    if (buttons == MsgButtons::YesNo) {
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        box.setDefaultButton(QMessageBox::Yes);
    } else {
        box.setStandardButtons(QMessageBox::Ok);
        box.setDefaultButton(QMessageBox::Ok);
    }
    switch (box.exec()) {
    case QMessageBox::Yes:
        return IDYES;
    case QMessageBox::No:
        return IDNO;
    case QMessageBox::Ok:
        return IDOK;
    default:
        return buttons == MsgButtons::Ok ? IDOK : IDCANCEL;
    }
}

} // namespace vcl
