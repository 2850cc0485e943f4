// The unit dialog "单位特性": form, placement over the main window, focus, tab order, and
// the keys (Enter only on a focused button, Esc ignored, the close box as Cancel).
#include "Application.h"
#include "GuiTest.h"
#include "Main.h"
#include "MainFixture.h"
#include "UnitOpt.h"
#include "Unitmanager.h"

#include <QAction>
#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QWindow>

#include <cstdlib>
#include <string>
#include <vector>

using namespace testsupport;

namespace {

// Fixture for the unit dialog tests. Each openAdd queues one answer for the next modal window and
// then triggers the AddUnit action. The checks after the trigger only pass once that answer has
// run and the dialog has gone.
class UnitDialog : public MainView {
protected:
    // Opens the add dialog, runs check on it, then clicks button.
    void openAdd(std::function<void(TfmUnitOpt *)> check, const char *button)
    {
        // The answerer hands over a plain QWidget, so the check receives it cast to the dialog
        // type. The check runs while the dialog is shown, before the named button is clicked.
        modals.Expect(Fill([check](QWidget *m) { check(static_cast<TfmUnitOpt *>(m)); }, button));
        form->AddUnit->trigger();
        // A nonzero count means the queued answer was never used, so no modal window appeared when
        // the action fired.
        EXPECT_EQ(modals.Pending(), 0) << "the dialog did not open";
        // After closing, the global dialog reference must be null again and the form must keep no
        // dialog child, so each opening starts from a new dialog.
        EXPECT_EQ(fmUnitOpt, nullptr);
        EXPECT_TRUE(form->findChildren<TfmUnitOpt *>().isEmpty());
    }
    // Opens the add dialog and answers it with answer.
    void openAdd(ModalAnswerer::Answer answer)
    {
        modals.Expect(std::move(answer));
        form->AddUnit->trigger();
        EXPECT_EQ(modals.Pending(), 0) << "the dialog did not open";
        EXPECT_EQ(fmUnitOpt, nullptr);
    }
    // Returns false when the window does not become active within QTest's default wait. Key clicks
    // aimed at the focus widget depend on the dialog being the active window.
    static bool activate(QWidget *w)
    {
        w->activateWindow();
        return QTest::qWaitForWindowActive(w);
    }
    // After keys that should have closed the dialog: fails and closes it when they did not.
    static void mustBeClosed(QWidget *m)
    {
        // Nothing is left to do when the keys already closed the dialog.
        if (!m->isVisible())
            return;
        ADD_FAILURE() << "the key did not close the dialog";
        // Rejecting ends the dialog's modal loop, so a failed key test is reported instead of
        // hanging.
        static_cast<QDialog *>(m)->done(QDialog::Rejected);
    }
};

TEST_F(UnitDialog, FormControlsAndSettings)
{
    // A single family holding one unit is enough for the add dialog to open.
    group("长度", "米", {{"米", 1}});
    form->FillConvFamilies(0, 0);
    openAdd(
        [&](TfmUnitOpt *d) {
            EXPECT_EQ(d, fmUnitOpt);
            EXPECT_EQ(d->windowTitle(), "单位特性");
            EXPECT_EQ(d->geometry().size(), QSize(257, 153));
            // Equal minimum and maximum sizes mean the dialog has a fixed size.
            EXPECT_EQ(d->minimumSize(), d->maximumSize()) << "the dialog can be resized";
            EXPECT_TRUE(d->isModal());
            EXPECT_EQ(d->parentWidget(), form.get());
            EXPECT_FALSE(d->windowFlags().testFlag(Qt::WindowMinimizeButtonHint));
            EXPECT_FALSE(d->windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
            EXPECT_TRUE(d->windowFlags().testFlag(Qt::WindowCloseButtonHint));
            EXPECT_EQ(d->font().pixelSize(), 12);

            struct Row {
                QWidget *control;
                const char *name;
                QWidget *parent;
                QRect at;
                QString text;
            };
            // Each row gives a control, its object name, its parent, its position and size, and
            // its expected text. For labels the size in the row is not checked.
            const Row rows[] = {
                {d->btnOk, "btnOk", d, {16, 129, 75, 20}, "确定"},
                {d->btnCancel, "btnCancel", d, {96, 129, 75, 20}, "取消"},
                {d->btnApply, "btnApply", d, {176, 129, 75, 20}, "应用(&A)"},
                {d->Panel1, "Panel1", d, {7, 16, 243, 97}, ""},
                {d->edtName, "edtName", d->Panel1, {47, 13, 186, 20}, ""},
                {d->edtDynameter, "edtDynameter", d->Panel1, {47, 37, 122, 20}, "1"},
                {d->edtRemark, "edtRemark", d->Panel1, {47, 61, 184, 20}, ""},
                {d->Label2, "Label2", d->Panel1, {13, 16, 30, 12}, "名称:"},
                {d->Label3, "Label3", d->Panel1, {13, 40, 30, 12}, "倍率:"},
                {d->Label4, "Label4", d->Panel1, {13, 64, 30, 12}, "备注:"},
            };
            for (const Row &row : rows) {
                SCOPED_TRACE(row.name);
                ASSERT_NE(row.control, nullptr);
                EXPECT_EQ(d->findChild<QWidget *>(row.name), row.control);
                EXPECT_EQ(row.control->parentWidget(), row.parent);
                EXPECT_EQ(row.control->pos(), row.at.topLeft());
                // A label's size is never compared; only its position and its text are checked.
                if (auto *label = qobject_cast<QLabel *>(row.control)) {
                    EXPECT_EQ(label->text(), row.text);
                    continue;
                }
                EXPECT_EQ(row.control->size(), row.at.size());
                if (auto *button = qobject_cast<QPushButton *>(row.control)) {
                    EXPECT_EQ(button->text(), row.text);
                    // Because neither flag is set, Enter typed in a line edit cannot fall through
                    // to a button.
                    EXPECT_FALSE(button->isDefault()) << "Enter would press it from any field";
                    EXPECT_FALSE(button->autoDefault());
                }
                if (auto *edit = qobject_cast<QLineEdit *>(row.control)) {
                    EXPECT_EQ(edit->text(), row.text);
                    // 40000 characters is more than QLineEdit's default maxLength of 32767, so a
                    // field left at that default would cut the text and fail here.
                    const QString longText(40000, QLatin1Char('x'));
                    edit->setText(longText);
                    EXPECT_EQ(edit->text(), longText) << "an edit field has a length limit";
                }
            }

            // Panel1 is an etched groove: dark then light on the top and left edges, light then
            // dark on the bottom and right, going inwards.
            const QImage panel = d->Panel1->grab().toImage();
            // The panel's window colour is the reference: a pixel darker than it counts as "dark",
            // a lighter one as "light".
            const int face = d->Panel1->palette().color(QPalette::Window).lightness();
            auto shade = [&](int x, int y) {
                const int lightness = QColor(panel.pixel(x, y)).lightness();
                return lightness < face ? "dark" : lightness > face ? "light" : "face";
            };
            // Sampling at the midpoints of the edges keeps the probes away from the corners, where
            // the edges meet.
            const int w = panel.width(), h = panel.height(), midX = w / 2, midY = h / 2;
            EXPECT_EQ(QSize(w, h), QSize(243, 97));
            // The order is top outer, top inner, left outer, left inner, then the same pair for
            // bottom and for right. The last probe, three pixels in from the top, must already
            // show the plain face colour.
            const std::vector<std::string> inwards = {
                shade(midX, 0), shade(midX, 1), shade(0, midY), shade(1, midY),
                shade(midX, h - 1), shade(midX, h - 2), shade(w - 1, midY), shade(w - 2, midY), shade(midX, 2)};
            EXPECT_EQ(inwards, std::vector<std::string>({"dark", "light", "dark", "light", "light", "dark", "light",
                                                         "dark", "face"}));
            // Apply is disabled at opening, which is why the Tab order check skips it.
            EXPECT_FALSE(d->btnApply->isEnabled());
            EXPECT_EQ(d->Panel1->focusPolicy(), Qt::NoFocus);
            // The OK button holds the initial focus, so Enter pressed right at opening presses OK.
            EXPECT_EQ(d->focusWidget(), d->btnOk);
        },
        "btnCancel");
}

TEST_F(UnitDialog, OpensCentredOverTheMainWindowEachTimeAlsoWhenItStaysOnTop)
{
    group("长度", "米", {{"米", 1}});
    form->FillConvFamilies(0, 0);
    struct Row {
        QPoint mainAt;
        TFormStyle style;
    };
    // The main window is placed at two plain positions and at one stay-on-top position, and the
    // dialog is opened once for each.
    for (const Row &row : {Row{{40, 30}, fsNormal}, Row{{300, 220}, fsNormal}, Row{{120, 90}, fsStayOnTop}}) {
        form->SetFormStyle(row.style);
        form->move(row.mainAt);
        // Processing events lets the move and the style change take effect before the main
        // window's frame centre is read.
        QApplication::processEvents();
        QPoint mainCentre = form->frameGeometry().center();
        openAdd(
            [&](TfmUnitOpt *d) {
                // Within the width of the dialog's own frame (unknown before it is shown).
                const QPoint offset = d->frameGeometry().center() - mainCentre;
                // Frame is the size the window decorations add. With no decorations the allowed
                // offset is just 1 pixel for rounding.
                const QSize frame = d->frameGeometry().size() - d->geometry().size();
                EXPECT_LE(std::abs(offset.x()), frame.width() + 1) << "main at " << row.mainAt.x();
                EXPECT_LE(std::abs(offset.y()), frame.height() + 1) << "main at " << row.mainAt.y();
                EXPECT_EQ(d->windowFlags().testFlag(Qt::WindowStaysOnTopHint), row.style == fsStayOnTop);
                ASSERT_NE(d->windowHandle(), nullptr);
                // The transient parent is what keeps the dialog's window above the main window.
                EXPECT_EQ(d->windowHandle()->transientParent(), form->windowHandle())
                    << "the dialog is not kept above the main window";
            },
            "btnCancel");
    }
}

// From OK, Tab goes to Cancel, then Name, Rate and Remark, and wraps back to OK. The disabled
// Apply button is passed over.
TEST_F(UnitDialog, FocusStartsOnOkAndTabVisitsButtonsThenFields)
{
    group("长度", "米", {{"米", 1}});
    form->FillConvFamilies(0, 0);
    openAdd(
        [&](TfmUnitOpt *d) {
            ASSERT_TRUE(activate(d));
            EXPECT_EQ(QApplication::focusWidget(), d->btnOk);
            QWidget *expected[] = {d->btnCancel, d->edtName, d->edtDynameter, d->edtRemark, d->btnOk};
            for (QWidget *next : expected) {
                // Tab is sent to whichever widget holds focus now, so each step depends on the
                // previous one having worked.
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
                EXPECT_EQ(QApplication::focusWidget(), next) << next->objectName().toStdString();
            }
        },
        "btnCancel");
}

TEST_F(UnitDialog, EnterAtOpeningAddsAnUnnamedUnitOfRateOneAndEscDoesNothing)
{
    TUnitType *length = group("长度", "米", {{"米", 1}, {"厘米", 100}});
    form->FillConvFamilies(0, 0);
    bool stillOpen = false;
    auto escThenEnter = [&](QWidget *m) {
        ASSERT_TRUE(activate(m));
        // Esc must leave the dialog open. Whether it did is recorded before Enter is pressed.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QApplication::processEvents();
        stillOpen = m->isVisible();
        // Enter goes to OK, which holds the focus, and accepts the default values.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        mustBeClosed(m);
    };
    openAdd(escThenEnter);
    EXPECT_TRUE(stillOpen) << "Esc closed the dialog";
    // The new unit is appended after the two existing ones, so it sits at index 2 with an empty
    // name, rate 1 and an empty remark.
    ASSERT_EQ(length->Units.Count(), 3);
    EXPECT_EQ(length->Units[2]->Name, "");
    EXPECT_EQ(length->Units[2]->Dynameter, 1.0);
    EXPECT_EQ(length->Units[2]->Remark, "");
    EXPECT_EQ(lines(form->ConvTypes), QStringList({"米", "厘米", ""}));
    // Each result line is the rate, two spaces, then the name. The unnamed unit therefore shows as
    // "1  ".
    EXPECT_EQ(results(), QStringList({"1  米", "100  厘米", "1  "}));

    // A second unnamed unit is refused without a message.
    openAdd(escThenEnter);
    // The count stays at 3 because the second empty name is refused. mustBeClosed in the answer
    // still requires Enter to have closed the dialog.
    EXPECT_EQ(length->Units.Count(), 3);
}

TEST_F(UnitDialog, EnterInAFieldDoesNothingAndEnterOnCancelCancels)
{
    TUnitType *length = group("长度", "米", {{"米", 1}});
    form->FillConvFamilies(0, 0);
    bool stillOpen = false;
    openAdd([&](QWidget *m) {
        auto *d = static_cast<TfmUnitOpt *>(m);
        ASSERT_TRUE(activate(d));
        d->edtName->setText("千米");
        for (QLineEdit *field : {d->edtName, d->edtDynameter, d->edtRemark}) {
            field->setFocus();
            // Both Return and the keypad Enter are tried in each of the three fields.
            QTest::keyClick(field, Qt::Key_Return);
            QTest::keyClick(field, Qt::Key_Enter);
        }
        QApplication::processEvents();
        stillOpen = d->isVisible();
        d->btnCancel->setFocus();
        QTest::keyClick(d->btnCancel, Qt::Key_Return);
        // The dialog must close here, yet it adds nothing, even though a name was typed in.
        mustBeClosed(d);
    });
    EXPECT_TRUE(stillOpen) << "Enter in an edit field closed the dialog";
    EXPECT_EQ(length->Units.Count(), 1);
}

TEST_F(UnitDialog, DisabledApplyNeverActsAndTheCloseBoxCancels)
{
    TUnitType *length = group("长度", "米", {{"米", 1}});
    form->FillConvFamilies(0, 0);
    bool stillOpen = false;
    openAdd([&](QWidget *m) {
        auto *d = static_cast<TfmUnitOpt *>(m);
        d->edtName->setText("千米");
        // The mouse click and the Alt+A mnemonic both target Apply while it is disabled, and
        // neither may act.
        QTest::mouseClick(d->btnApply, Qt::LeftButton);
        QTest::keyClick(d, Qt::Key_A, Qt::AltModifier);
        QApplication::processEvents();
        stillOpen = d->isVisible();
        // close() takes the same path as the close box. The unchanged count shows that it works as
        // Cancel.
        d->close();
    });
    EXPECT_TRUE(stillOpen);
    EXPECT_EQ(length->Units.Count(), 1);
}

TEST_F(UnitDialog, EditOpensWithTheCurrentUnitAndAddAlwaysWithTheDefaults)
{
    TUnitType *length = group("长度", "米", {{"米", 1}, {"英尺", 3.28083989501312}, {"微米", 1e6}});
    // The spaces around the remark check that it reaches the field exactly as stored.
    length->Units[1]->Remark = " 英制 ";
    form->FillConvFamilies(0, 0);
    highlight(1);

    QStringList seen;
    auto record = [&](QWidget *m) {
        auto *d = static_cast<TfmUnitOpt *>(m);
        seen << d->edtName->text() + "|" + d->edtDynameter->text() + "|" + d->edtRemark->text();
        EXPECT_EQ(d->focusWidget(), d->btnOk);
        // The changed values are then cancelled, so each later opening must show only what is
        // stored, not what was typed here.
        d->edtName->setText("改");
        d->edtDynameter->setText("9");
        d->edtRemark->setText("注");
    };
    modals.Expect(Fill(record, "btnCancel"));
    form->EditUnit->trigger();
    openAdd(Fill(record, "btnCancel"));
    highlight(2);
    modals.Expect(Fill(record, "btnCancel"));
    form->EditUnit->trigger();
    openAdd(Fill(record, "btnCancel"));
    // The rate is shown in its shortest form: 1e6 appears as "1000000". Every add, even right
    // after an edit, shows an empty name, rate "1" and an empty remark.
    EXPECT_EQ(seen, QStringList({"英尺|3.28083989501312| 英制 ", "|1|", "微米|1000000|", "|1|"}));
}

} // namespace
