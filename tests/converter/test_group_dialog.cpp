// The unit group dialog "单位类型特性": layout, focus and tab order, keys, placement over
// the main window. The dialog is opened through the New group command.
#include "Application.h"
#include "GuiTest.h"
#include "Main.h"
#include "MainFixture.h"
#include "UnitTypeOpt.h"
#include "Unitmanager.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QWindow>

#include <cstdlib>
#include <functional>
#include <memory>

using namespace testsupport;

namespace {

// Casts the widget handed to the modal answer to the group dialog. For any other dialog it records
// a non-fatal failure naming that window's title and yields null, so the caller has to test the
// result before use.
TfmUnitTypeOpt *dialogOf(QWidget *modal)
{
    auto *dialog = dynamic_cast<TfmUnitTypeOpt *>(modal);
    EXPECT_NE(dialog, nullptr) << "expected the unit group dialog, got " << modal->windowTitle().toStdString();
    return dialog;
}

// The control that holds the focus, seen as the dialog's named control.
QWidget *focused(QWidget *modal)
{
    // An editable combo box keeps the keyboard focus on its inner line edit. A focus widget whose
    // parent is a combo box is therefore reported as that combo box, so focus checks can compare
    // with d->cboUnit directly. With no focus widget the result is null.
    QWidget *w = modal->focusWidget();
    if (w && qobject_cast<QComboBox *>(w->parentWidget()))
        return w->parentWidget();
    return w;
}

// Types text into a control key by key.
void type(QWidget *w, const QString &text)
{
    // Each character is sent as its own press and release event, with key code 0 and the character
    // as text. The control thus gets keyboard input through its event handlers rather than through
    // setText.
    for (const QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(w, &press);
        QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(w, &release);
    }
}

// Fixture built on the main view: each test opens the dialog through the form's New group action
// and inspects it from inside the modal answer.
class GroupDialog : public MainView {
protected:
    // Opens the dialog for a new group and runs check on it; check closes it.
    void open(std::function<void(TfmUnitTypeOpt *)> check)
    {
        // The flag sits behind a shared pointer so that the stored answer and this frame see one
        // flag, whatever becomes of the lambda once it is handed over.
        auto ran = std::make_shared<bool>(false);
        modals.Expect([ran, check = std::move(check)](QWidget *modal) {
            *ran = true;
            TfmUnitTypeOpt *dialog = dialogOf(modal);
            // Any other dialog is ended with done(0), so the modal loop returns and the test fails
            // instead of hanging. The cast assumes the modal widget is a QDialog.
            if (!dialog) {
                static_cast<QDialog *>(modal)->done(0);
                return;
            }
            check(dialog);
            // The check is meant to close the dialog itself. If it does not, the failure is
            // recorded and Cancel is pressed so the modal loop still ends.
            if (dialog->isVisible()) {
                ADD_FAILURE() << "the check left the dialog open";
                dialog->btnCancel->click();
            }
        });
        // The dialog must have been shown and answered by the time trigger returns, as the next
        // line checks.
        form->AddType->trigger();
        EXPECT_TRUE(*ran);
        // After the dialog closes, neither the global pointer nor any child of the main form may
        // still hold a dialog, so every opening builds a fresh one.
        // NothingCarriesOverToTheNextOpening relies on this.
        EXPECT_EQ(fmUnitTypeOpt, nullptr);
        EXPECT_TRUE(form->findChildren<TfmUnitTypeOpt *>().isEmpty());
    }
};

TEST_F(GroupDialog, FormAndControlsAsDesigned)
{
    open([&](TfmUnitTypeOpt *d) {
        EXPECT_EQ(fmUnitTypeOpt, d);
        EXPECT_EQ(d->windowTitle(), "单位类型特性");
        // Size, minimum and maximum are all 277 x 141, so the dialog cannot be resized.
        EXPECT_EQ(d->size(), QSize(277, 141));
        EXPECT_EQ(d->minimumSize(), QSize(277, 141));
        EXPECT_EQ(d->maximumSize(), QSize(277, 141));
        EXPECT_EQ(d->font().pixelSize(), 12);
        EXPECT_FALSE(d->windowFlags().testFlag(Qt::WindowMinimizeButtonHint));
        EXPECT_FALSE(d->windowFlags().testFlag(Qt::WindowMaximizeButtonHint));

        struct Label {
            QLabel *label;
            const char *name;
            QPoint at;
            const char *caption;
        };
        // Each label is checked for its object name, its top-left corner within the dialog and its
        // caption. The name goes into each failure message so a wrong row can be told apart.
        for (const Label &l : {Label{d->Label1, "Label1", {32, 16}, "名称:"},
                               Label{d->Label2, "Label2", {8, 40}, "国际单位:"},
                               Label{d->Label3, "Label3", {32, 64}, "备注:"}}) {
            EXPECT_EQ(l.label->objectName(), l.name);
            EXPECT_EQ(l.label->pos(), l.at) << l.name;
            EXPECT_EQ(l.label->text(), l.caption) << l.name;
        }

        struct Control {
            QWidget *w;
            const char *name;
            QRect at;
        };
        for (const Control &c : {Control{d->ckbVisible, "ckbVisible", {65, 88, 137, 17}},
                                 Control{d->edtName, "edtName", {66, 13, 200, 20}},
                                 Control{d->edtRemark, "edtRemark", {66, 61, 200, 20}},
                                 Control{d->cboUnit, "cboUnit", {66, 37, 200, 20}},
                                 Control{d->btnOk, "btnOk", {115, 116, 75, 20}},
                                 Control{d->btnCancel, "btnCancel", {195, 116, 75, 20}}}) {
            EXPECT_EQ(c.w->objectName(), c.name);
            // Each control must be a direct child of the dialog, so the geometry compared is
            // relative to the dialog itself and not to some container inside it.
            EXPECT_EQ(c.w->parentWidget(), d) << c.name;
            EXPECT_EQ(c.w->geometry(), c.at) << c.name;
        }

        EXPECT_EQ(d->ckbVisible->text(), "在页面中显示");
        EXPECT_TRUE(d->ckbVisible->isChecked());
        EXPECT_TRUE(d->edtName->text().isEmpty());
        EXPECT_TRUE(d->edtRemark->text().isEmpty());
        EXPECT_TRUE(d->cboUnit->isEditable());
        EXPECT_EQ(d->cboUnit->count(), 0);
        EXPECT_TRUE(d->cboUnit->currentText().isEmpty());
        EXPECT_EQ(d->btnOk->text(), "确定");
        EXPECT_EQ(d->btnCancel->text(), "取消");
        // There must be exactly two push buttons, neither default nor auto-default. This is why
        // Enter in a field presses no button, as the key test below checks.
        const QList<QPushButton *> buttons = d->findChildren<QPushButton *>();
        EXPECT_EQ(buttons.size(), 2);
        for (QPushButton *b : buttons) {
            EXPECT_FALSE(b->isDefault()) << b->objectName().toStdString();
            EXPECT_FALSE(b->autoDefault()) << b->objectName().toStdString();
        }
        // No edit field has a length limit.
        const QString longText(40000, QLatin1Char('x'));
        // The combo box is checked through its line edit. 40000 characters exceed the 32767 that
        // QLineEdit accepts by default, so each field must have had that limit raised.
        for (const auto &[edit, name] : {std::pair{d->edtName, "edtName"}, std::pair{d->edtRemark, "edtRemark"},
                                         std::pair{d->cboUnit->lineEdit(), "cboUnit"}}) {
            edit->setText(longText);
            EXPECT_EQ(edit->text(), longText) << name;
        }
        d->btnCancel->click();
    });
}

TEST_F(GroupDialog, CentredOverTheMainWindowAndKeptAboveIt)
{
    // Runs under both form styles. The style is set before the dialog opens, so the dialog has to
    // take it over.
    for (TFormStyle style : {fsNormal, fsStayOnTop}) {
        form->SetFormStyle(style);
        form->move(form->pos() + QPoint(37, 23)); // away from the screen's centre
        open([&](TfmUnitTypeOpt *d) {
            EXPECT_EQ(d->parentWidget(), form.get());
            ASSERT_NE(d->windowHandle(), nullptr);
            // The transient parent ties the dialog's native window to the main window's, which
            // keeps it above that window.
            EXPECT_EQ(d->windowHandle()->transientParent(), form->windowHandle());
            EXPECT_TRUE(d->isModal());
            EXPECT_EQ(d->windowFlags().testFlag(Qt::WindowStaysOnTopHint), style == fsStayOnTop);
            // Difference of the two frame centres. With the form moved off the screen's centre, a
            // dialog centred on the screen instead of on the form fails here.
            const QPoint offset = d->frameGeometry().center() - form->frameGeometry().center();
            // within the width of a window frame
            EXPECT_LE(std::abs(offset.x()), 3) << "style " << style;
            EXPECT_LE(std::abs(offset.y()), 3) << "style " << style;
            d->btnCancel->click();
        });
    }
}

TEST_F(GroupDialog, FocusStartsOnTheCheckBoxAndTabFollowsTheDesignedOrder)
{
    open([&](TfmUnitTypeOpt *d) {
        EXPECT_EQ(focused(d), d->ckbVisible);
        // Six Tab presses starting from the check box. The last one must bring focus back to the
        // check box, so the order closes into a cycle.
        const QWidget *order[] = {d->edtName, d->edtRemark, d->cboUnit, d->btnOk, d->btnCancel, d->ckbVisible};
        for (const QWidget *next : order) {
            // The key goes to the actual focus widget, which for the combo box is its inner line
            // edit, just as a real key press would.
            QTest::keyClick(d->focusWidget(), Qt::Key_Tab);
            EXPECT_EQ(focused(d), next) << "after Tab: " << focused(d)->objectName().toStdString();
        }
        d->btnCancel->click();
    });
}

TEST_F(GroupDialog, EnterActsOnlyOnAFocusedButtonAndEscDoesNothing)
{
    // Enter in a field, or Esc anywhere, leaves the dialog open and its values as they were.
    open([&](TfmUnitTypeOpt *d) {
        d->edtName->setText("体积");
        d->cboUnit->setEditText("升");
        d->edtRemark->setText("r");
        // The OK button is given only Esc, since Enter on it would press it and close the dialog.
        // Cancel is left out for the same reason and is tested below.
        for (QWidget *field : std::initializer_list<QWidget *>{d->ckbVisible, d->edtName, d->edtRemark,
                                                                d->cboUnit, d->btnOk}) {
            field->setFocus();
            for (Qt::Key key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Escape}) {
                if (field == d->btnOk && key != Qt::Key_Escape)
                    continue;
                QTest::keyClick(d->focusWidget(), key);
                const std::string where = field->objectName().toStdString() + " key " + std::to_string(key);
                EXPECT_TRUE(d->isVisible()) << where;
                // Once the dialog has closed there is nothing left to check, and further keys
                // would go to a hidden window.
                if (!d->isVisible())
                    return;
                EXPECT_TRUE(d->ckbVisible->isChecked()) << where;
                EXPECT_EQ(d->edtName->text(), "体积") << where;
                EXPECT_EQ(d->cboUnit->currentText(), "升") << where;
                EXPECT_EQ(d->cboUnit->count(), 0) << where;
                EXPECT_EQ(d->edtRemark->text(), "r") << where;
            }
        }
        d->btnCancel->click();
    });
    // None of the keys may have added a group.
    EXPECT_EQ(form->Manager->UnitTypes.Count(), 0);

    // Enter on a focused button presses it.
    struct Row {
        const char *button;
        int groups;
    };
    // The rows run in this order: Cancel adds no group, then OK adds the single group named 体积.
    // Each count is taken after open returns.
    for (const Row row : {Row{"btnCancel", 0}, Row{"btnOk", 1}}) {
        open([&](TfmUnitTypeOpt *d) {
            d->edtName->setText("体积");
            auto *button = d->findChild<QPushButton *>(row.button);
            button->setFocus();
            QTest::keyClick(d->focusWidget(), Qt::Key_Return);
            EXPECT_FALSE(d->isVisible()) << row.button;
        });
        EXPECT_EQ(form->Manager->UnitTypes.Count(), row.groups) << row.button;
    }
}

TEST_F(GroupDialog, NothingCarriesOverToTheNextOpening)
{
    open([&](TfmUnitTypeOpt *d) {
        // The fields are filled through key events, as a user would fill them, and the box is
        // unchecked. Every control then differs from its default before Cancel.
        type(d->edtName, "体积");
        type(d->cboUnit, "升");
        type(d->edtRemark, "r");
        d->ckbVisible->click();
        EXPECT_FALSE(d->ckbVisible->isChecked());
        // Typing into the combo box sets its text without adding an item, which the second opening
        // checks through count().
        EXPECT_EQ(d->cboUnit->currentText(), "升");
        d->btnCancel->click();
    });
    open([&](TfmUnitTypeOpt *d) {
        EXPECT_TRUE(d->edtName->text().isEmpty());
        EXPECT_TRUE(d->cboUnit->currentText().isEmpty());
        EXPECT_EQ(d->cboUnit->count(), 0);
        EXPECT_TRUE(d->edtRemark->text().isEmpty());
        EXPECT_TRUE(d->ckbVisible->isChecked());
        d->btnCancel->click();
    });
    EXPECT_EQ(form->Manager->UnitTypes.Count(), 0);
}

} // namespace
