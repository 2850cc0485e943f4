// The options dialog and saving: which groups get tabs, stay on top, the hidden move
// buttons, and Unit.XML written by OK and by the Save command, also when the write fails.
#include "Application.h"
#include "FileSizeLimit.h"
#include "GuiTest.h"
#include "Main.h"
#include "MainFixture.h"
#include "Option.h"
#include "Unitmanager.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QItemSelectionModel>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

#include <functional>
#include <ostream>
#include <memory>
#include <string>
#include <vector>

// Texts in failure messages as text, not as lists of characters.
inline void PrintTo(const QString &text, std::ostream *out)
{
    *out << '"' << text.toStdString() << '"';
}

using namespace testsupport;

namespace {

// Title every error box must carry, checked after the failed saves and the failed tab refill.
const char *const Title = "Torvane单位换算器 1.0";

// Test fixture that points fmMain at the fixture's form for each test and builds a three-group
// catalogue. It runs the Options command through the modal answerer and reads the catalogue back
// as "+name"/"-name" lists from memory and from Unit.XML, and as captions from the tab row, so
// each test compares plain string lists.
class Options : public MainView {
protected:
    void SetUp() override
    {
        MainView::SetUp();
        // Set only after MainView::SetUp, because form exists only once that has run.
        fmMain = form.get();
    }
    void TearDown() override
    {
        // Cleared before the base tear-down, the reverse of the order in SetUp.
        fmMain = nullptr;
        MainView::TearDown();
    }

    // 质量, 长度, 时间 with the given visibility, the tabs rebuilt.
    void threeGroups(bool mass, bool length, bool time)
    {
        // Both pointers are nulled before the Clear, so neither is left pointing into a removed
        // group.
        form->CurUnitType = nullptr;
        form->CurUnit = nullptr;
        form->Manager->UnitTypes.Clear();
        // Each group has two units with distinct names, so a test can tell which group is current
        // from the first tab's unit list alone.
        group("质量", "千克", {{"千克", 1}, {"克", 1000}}, mass);
        group("长度", "米", {{"米", 1}, {"厘米", 100}}, length);
        group("时间", "秒", {{"秒", 1}, {"分", 1.0 / 60}}, time);
        // Rebuilds the tab row from the Visible flags; with (true, false, true) the tabs are 质量
        // and 时间.
        form->FillConvFamilies(0, 0);
    }

    // Runs the Options command; answer acts on the dialog, then answers the next modal, if
    // any. The dialog is gone afterwards.
    void options(ModalAnswerer::Answer answer, ModalAnswerer::Answer then = nullptr)
    {
        // Answers are used in the order queued: the dialog first, then whatever box follows it.
        modals.Expect(std::move(answer));
        if (then)
            modals.Expect(std::move(then));
        form->Option->trigger();
        // Zero pending after the trigger means every queued answer was consumed, so the dialog and
        // any follow-up box really came up.
        EXPECT_EQ(modals.Pending(), 0) << "the options dialog did not open";
        // A null fmOption and no TfmOption child together show that the command freed the dialog
        // before returning.
        EXPECT_EQ(fmOption, nullptr);
        EXPECT_TRUE(form->findChildren<TfmOption *>().isEmpty()) << "the dialog outlived the command";
    }

    // Unit.XML in the fixture's temporary folder, where every save is expected to land.
    QString unitXml() const { return TempPath("Unit.XML"); }
    QByteArray fileBytes() const
    {
        QFile file(unitXml());
        // A missing or unreadable file gives an empty array, so a byte comparison fails instead of
        // throwing.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    // The catalogue in the file: "+name" for a visible group, "-name" for a hidden one.
    QStringList fileGroups(bool *isAtTop = nullptr) const
    {
        // A fresh TManager sees only what the file holds, not the form's catalogue.
        TManager saved;
        saved.LoadFromFile(unitXml().toStdString());
        // The top flag is optional; callers that only want the groups pass nothing.
        if (isAtTop)
            *isAtTop = saved.IsAtTop;
        QStringList out;
        for (int i = 0; i < saved.UnitTypes.Count(); ++i)
            out << (saved.UnitTypes[i]->Visible ? "+" : "-") + QString::fromStdString(saved.UnitTypes[i]->Name);
        return out;
    }
    QStringList memoryGroups() const
    {
        QStringList out;
        for (int i = 0; i < form->Manager->UnitTypes.Count(); ++i) {
            const TUnitType *g = form->Manager->UnitTypes[i];
            out << (g->Visible ? "+" : "-") + QString::fromStdString(g->Name);
        }
        return out;
    }
    QStringList tabs() const
    {
        QStringList out;
        for (int i = 0; i < form->ConvFamilies->Count(); ++i)
            out << QString::fromStdString(form->ConvFamilies->Caption(i));
        return out;
    }
    // Reads the Qt window flag itself, so tests check the applied style as well as FormStyle().
    bool onTop() const { return form->windowFlags().testFlag(Qt::WindowStaysOnTopHint); }
};

// An answer for the options dialog: fn acts on it, then the named button is clicked, or the
// close box when button is null.
ModalAnswerer::Answer withDialog(std::function<void(TfmOption *)> fn, const char *button)
{
    // button is captured as a raw pointer; every caller passes a string literal or null.
    return [fn = std::move(fn), button](QWidget *modal) {
        auto *dialog = dynamic_cast<TfmOption *>(modal);
        // Any other modal fails the test and is closed, so its modal loop can end.
        if (!dialog) {
            ADD_FAILURE() << "expected the options dialog, got " << modal->windowTitle().toStdString();
            modal->close();
            return;
        }
        // The global fmOption must already point at the dialog being shown.
        EXPECT_EQ(dialog, fmOption);
        fn(dialog);
        if (!button) {
            dialog->close();
            return;
        }
        // Buttons are found by object name, such as "btnOk".
        auto *b = dialog->findChild<QPushButton *>(QString::fromLatin1(button));
        if (!b) {
            ADD_FAILURE() << "no button " << button;
            // Closing the dialog even then lets the command return, so the test can go on to
            // report the failure.
            dialog->close();
            return;
        }
        b->click();
    };
}

// The dialog's lines: "+name" ticked, "-name" unticked.
QStringList ticks(const QListWidget *list)
{
    QStringList out;
    for (int i = 0; i < list->count(); ++i)
        out << (list->item(i)->checkState() == Qt::Checked ? "+" : "-") + list->item(i)->text();
    return out;
}

int selectedLine(const QListWidget *list)
{
    const QList<QListWidgetItem *> selected = list->selectedItems();
    // -1 for no selection, so the rows of the move test can give "nothing selected" as a plain
    // int.
    return selected.isEmpty() ? -1 : list->row(selected.first());
}

void setTicks(QListWidget *list, const std::vector<bool> &ticked)
{
    // ticked.at throws when the vector is shorter than the list; callers give one entry per line,
    // in list order.
    for (int i = 0; i < list->count(); ++i)
        list->item(i)->setCheckState(ticked.at(static_cast<size_t>(i)) ? Qt::Checked : Qt::Unchecked);
}


TEST_F(Options, DialogShowsEveryGroupTickedAsShownAndIsBuiltAsTheFormHasIt)
{
    // 长度 hidden, so the dialog must show one unticked line between two ticked ones.
    threeGroups(true, false, true);
    form->Manager->IsAtTop = true;
    form->SetFormStyle(fsStayOnTop);
    options(withDialog([this](TfmOption *d) {
        EXPECT_EQ(d->windowTitle(), "选项");
        // Minimum equal to maximum means the fixed size cannot be changed by dragging.
        EXPECT_EQ(d->size(), QSize(363, 375));
        EXPECT_EQ(d->minimumSize(), d->maximumSize()) << "the dialog can be resized";
        EXPECT_EQ(ticks(d->clbTypeVisible), QStringList({"+质量", "-长度", "+时间"}));
        EXPECT_EQ(selectedLine(d->clbTypeVisible), -1);
        for (int i = 0; i < d->clbTypeVisible->count(); ++i)
            EXPECT_TRUE(d->clbTypeVisible->item(i)->flags().testFlag(Qt::ItemIsUserCheckable));
        EXPECT_TRUE(d->ckbAtTop->isChecked());
        EXPECT_EQ(d->ckbAtTop->text(), "处于最上层(&U)");
        EXPECT_TRUE(d->ckbAtTop->isVisible());

        // Positions are relative to each control's parent; the list sits inside TabSheet1, which
        // is why its containment in the sheet is checked apart.
        const std::pair<QWidget *, QRect> placed[] = {
            {d->btnOk, {125, 351, 75, 20}},        {d->btnCancel, {205, 351, 75, 20}},
            {d->btnApply, {285, 351, 75, 20}},     {d->PageControl1, {4, 4, 357, 342}},
            {d->clbTypeVisible, {8, 24, 329, 121}}, {d->ckbAtTop, {8, 152, 145, 17}},
            {d->Button1, {264, 152, 75, 20}},      {d->Button2, {264, 176, 75, 20}},
        };
        for (const auto &[control, at] : placed)
            EXPECT_EQ(control->geometry(), at) << control->objectName().toStdString();
        EXPECT_EQ(d->Label3->pos(), QPoint(8, 8));
        EXPECT_TRUE(d->TabSheet1->rect().contains(d->clbTypeVisible->geometry()));

        ASSERT_EQ(d->PageControl1->count(), 1);
        EXPECT_EQ(d->PageControl1->tabText(0), "环境选项");
        EXPECT_EQ(d->PageControl1->currentWidget(), d->TabSheet1);
        EXPECT_EQ(d->Label3->text(), "页显示:");
        EXPECT_EQ(d->btnOk->text(), "确定");
        EXPECT_EQ(d->btnCancel->text(), "取消");
        EXPECT_EQ(d->btnApply->text(), "应用(&A)");
        // Apply starts disabled.
        EXPECT_FALSE(d->btnApply->isEnabled());
        // None of the three buttons is default or auto-default.
        for (QPushButton *b : {d->btnOk, d->btnCancel, d->btnApply})
            EXPECT_FALSE(b->isDefault() || b->autoDefault()) << b->objectName().toStdString();

        // Built but never shown.
        EXPECT_EQ(d->Button1->text(), "上移");
        EXPECT_EQ(d->Button2->text(), "下移");
        EXPECT_EQ(d->CheckBox1->text(), "创建桌面快捷方式");
        EXPECT_FALSE(d->CheckBox1->isChecked());
        EXPECT_EQ(d->CheckBox2->text(), "采用科学计数方式");
        EXPECT_TRUE(d->CheckBox2->isChecked());
        EXPECT_EQ(d->CheckBox3->text(), "Windows XP 外观风格(需要操作系统支持)");
        EXPECT_TRUE(d->CheckBox3->isChecked());
        EXPECT_EQ(d->ComboBox1->count(), 0);
        EXPECT_EQ(d->Label5->text(), "默认使用的单位文件:");
        for (QWidget *w : std::initializer_list<QWidget *>{d->Button1, d->Button2, d->CheckBox1, d->CheckBox2,
                                                           d->ComboBox1, d->CheckBox3, d->Label5})
            EXPECT_FALSE(w->isVisible()) << w->objectName().toStdString();

        // Over the main window, centred, and above it while it stays on top.
        EXPECT_EQ(d->parentWidget(), form.get());
        EXPECT_TRUE(d->isModal());
        const QPoint offset = d->frameGeometry().center() - form->frameGeometry().center();
        // Up to 8 pixels off is allowed, since the two windows can have different frame margins.
        EXPECT_LE(offset.manhattanLength(), 8) << "not centred over the main window";  // frame margins aside
        EXPECT_TRUE(d->windowFlags().testFlag(Qt::WindowStaysOnTopHint));

        // Esc must leave the dialog open; the answer then closes it with btnCancel.
        QTest::keyClick(d->clbTypeVisible, Qt::Key_Escape);
        EXPECT_TRUE(d->isVisible()) << "Esc closed the dialog";
    }, "btnCancel"));
}

// With no groups at all, OK still writes Unit.XML, holding zero groups and the top flag off.
TEST_F(Options, EmptyCatalogueOkCreatesUnitXmlWithNoGroups)
{
    ASSERT_FALSE(QFile::exists(unitXml()));
    options(withDialog([](TfmOption *d) {
        EXPECT_EQ(d->clbTypeVisible->count(), 0);
        EXPECT_FALSE(d->ckbAtTop->isChecked());
    }, "btnOk"));
    ASSERT_TRUE(QFile::exists(unitXml()));
    // Starts true, so a false result can only come from the file.
    bool atTop = true;
    EXPECT_EQ(fileGroups(&atTop), QStringList());
    EXPECT_FALSE(atTop);
    EXPECT_EQ(form->FormStyle(), fsNormal);
    EXPECT_EQ(form->ConvFamilies->Count(), 0);
    EXPECT_TRUE(modals.Boxes().empty());
}

TEST_F(Options, CancelAndTheCloseBoxChangeNothingAndWriteNothing)
{
    // The cast makes the null close-box case an element of the same const char * list as
    // "btnCancel".
    for (const char *button : {"btnCancel", static_cast<const char *>(nullptr)}) {
        SCOPED_TRACE(button ? button : "close box");
        threeGroups(true, false, true);
        // Tab 1 is 时间, because 长度 has no tab.
        selectTab(1);
        ASSERT_EQ(form->CurUnitType->Name, "时间");
        options(withDialog([](TfmOption *d) {
            // Every change made here must be thrown away by either way of closing.
            setTicks(d->clbTypeVisible, {false, true, false});
            d->ckbAtTop->setChecked(true);
        }, button));
        EXPECT_EQ(memoryGroups(), QStringList({"+质量", "-长度", "+时间"}));
        EXPECT_FALSE(form->Manager->IsAtTop);
        EXPECT_EQ(form->FormStyle(), fsNormal);
        EXPECT_FALSE(onTop());
        EXPECT_EQ(tabs(), QStringList({"质量", "时间"}));
        EXPECT_EQ(form->ConvFamilies->TabIndex(), 1);
        EXPECT_EQ(form->CurUnitType->Name, "时间");
        EXPECT_FALSE(QFile::exists(unitXml())) << "the catalogue was written";
    }
}

TEST_F(Options, OkAppliesTheTicksByPositionRebuildsTheTabsAndSaves)
{
    // Each row gives the starting Visible flags, the tab shown beforehand, the ticks set in the
    // dialog and the tabs and first-tab units expected after OK.
    struct Row {
        const char *name;
        std::vector<bool> visible;
        int shownTab;
        std::vector<bool> ticked;
        QStringList tabs;
        QStringList firstUnits; // the unit list of the first tab
    };
    // For example, the first row ticks the hidden 长度 while 时间 is shown: three tabs result, the
    // first is 质量 with 千克 and 克.
    const Row rows[] = {
        {"a hidden group ticked gets its tab back at its place", {true, false, true}, 1, {true, true, true},
         {"质量", "长度", "时间"}, {"千克", "克"}},
        {"unticking the tab on show selects the first visible", {true, true, true}, 1, {true, false, true},
         {"质量", "时间"}, {"千克", "克"}},
        {"unticking the first group", {true, true, true}, 0, {false, true, true}, {"长度", "时间"}, {"米", "厘米"}},
        {"OK without a change saves all the same", {true, false, true}, 1, {true, false, true}, {"质量", "时间"},
         {"千克", "克"}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // Removed for each row, so the existence check below proves that this OK did the writing.
        QFile::remove(unitXml());
        threeGroups(row.visible[0], row.visible[1], row.visible[2]);
        selectTab(row.shownTab);
        options(withDialog([&row](TfmOption *d) { setTicks(d->clbTypeVisible, row.ticked); }, "btnOk"));

        EXPECT_EQ(tabs(), row.tabs);
        // In every row OK leaves tab 0 selected, and the current group and unit are the first
        // tab's group and its first unit.
        EXPECT_EQ(form->ConvFamilies->TabIndex(), 0);
        ASSERT_NE(form->CurUnitType, nullptr);
        EXPECT_EQ(QString::fromStdString(form->CurUnitType->Name), row.tabs.first());
        EXPECT_EQ(lines(form->ConvTypes), row.firstUnits);
        EXPECT_EQ(form->CurUnit, form->CurUnitType->Units[0]);

        // Ticks map to groups by position, so the expected flags follow directly from row.ticked
        // in catalogue order.
        QStringList expected;
        const char *names[] = {"质量", "长度", "时间"};
        for (size_t i = 0; i < 3; ++i)
            expected << (row.ticked[i] ? "+" : "-") + QString::fromUtf8(names[i]);
        EXPECT_EQ(memoryGroups(), expected);
        ASSERT_TRUE(QFile::exists(unitXml()));
        EXPECT_EQ(fileGroups(), expected);
    }
    EXPECT_TRUE(modals.Boxes().empty());
}

TEST_F(Options, UntickingEveryGroupEmptiesTheTabRowAndLeavesTheRestAsItWas)
{
    threeGroups(true, true, true);
    // Selects the second unit, 克, as the assertion below confirms.
    highlight(1);
    // State captured before OK, to show that an empty tab row leaves the unit list, the results
    // and the panels as they were.
    const QStringList units = lines(form->ConvTypes), shown = results();
    const QString unit = panel(1), rate = panel(2), reference = form->lbMainUnit->text();
    ASSERT_EQ(unit, "克");

    options(withDialog([](TfmOption *d) { setTicks(d->clbTypeVisible, {false, false, false}); }, "btnOk"));
    EXPECT_EQ(form->ConvFamilies->Count(), 0);
    EXPECT_EQ(lines(form->ConvTypes), units);
    EXPECT_EQ(results(), shown);
    EXPECT_EQ(panel(1), unit);
    EXPECT_EQ(panel(2), rate);
    EXPECT_EQ(form->lbMainUnit->text(), reference);
    EXPECT_EQ(memoryGroups(), QStringList({"-质量", "-长度", "-时间"}));
    EXPECT_EQ(fileGroups(), QStringList({"-质量", "-长度", "-时间"}));

    // A second OK on the all-hidden catalogue must show every line unticked and bring the tabs
    // back.
    options(withDialog([](TfmOption *d) {
        EXPECT_EQ(ticks(d->clbTypeVisible), QStringList({"-质量", "-长度", "-时间"}));
        setTicks(d->clbTypeVisible, {true, true, true});
    }, "btnOk"));
    EXPECT_EQ(tabs(), QStringList({"质量", "长度", "时间"}));
    EXPECT_EQ(fileGroups(), QStringList({"+质量", "+长度", "+时间"}));
}

TEST_F(Options, StayOnTopAppliesAtOnceAndIsSaved)
{
    threeGroups(true, true, true);
    options(withDialog([](TfmOption *d) {
        // The dialog is not on top while the main window is not.
        EXPECT_FALSE(d->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
        d->ckbAtTop->setChecked(true);
    }, "btnOk"));
    EXPECT_TRUE(form->Manager->IsAtTop);
    EXPECT_EQ(form->FormStyle(), fsStayOnTop);
    EXPECT_TRUE(onTop());
    // Changing window flags hides a Qt widget, so the form must be shown again after the style
    // change.
    EXPECT_TRUE(form->isVisible()) << "the window was not shown again with its new style";
    bool atTop = false;
    fileGroups(&atTop);
    EXPECT_TRUE(atTop);

    {
        // A new TfmMain must take its style and top flag from the file just written.
        TfmMain next; // the next start, from the saved file
        EXPECT_EQ(next.FormStyle(), fsStayOnTop);
        EXPECT_TRUE(next.Manager->IsAtTop);
    }

    options(withDialog([](TfmOption *d) {
        EXPECT_TRUE(d->ckbAtTop->isChecked());
        EXPECT_TRUE(d->windowFlags().testFlag(Qt::WindowStaysOnTopHint)) << "the dialog is not above the window";
        d->ckbAtTop->setChecked(false);
    }, "btnOk"));
    EXPECT_FALSE(form->Manager->IsAtTop);
    EXPECT_EQ(form->FormStyle(), fsNormal);
    EXPECT_FALSE(onTop());
    EXPECT_TRUE(form->isVisible());
    fileGroups(&atTop);
    EXPECT_FALSE(atTop);
    EXPECT_TRUE(modals.Boxes().empty());
}

TEST_F(Options, MoveButtonsSwapNeighboursAndKeepTheMovedLineSelected)
{
    // None matches selectedLine's -1; FocusOnly sets a current line with no selection.
    enum { None = -1, FocusOnly = -2 };
    struct Row {
        const char *name;
        int select;
        bool up;
        QStringList lines;
        int selectedAfter;
    };
    const QStringList same{"+质量", "-长度", "+时间"};
    const Row rows[] = {
        {"up on the first line", 0, true, same, 0},
        {"down on the last line", 2, false, same, 2},
        {"up without a selection", None, true, same, None},
        {"down without a selection", None, false, same, None},
        {"down with a focus line but no selection", FocusOnly, false, same, None},
        {"up from the middle", 1, true, {"-长度", "+质量", "+时间"}, 0},
        {"down from the first", 0, false, {"-长度", "+质量", "+时间"}, 1},
        {"up from the last", 2, true, {"+质量", "+时间", "-长度"}, 1},
        {"down from the middle", 1, false, {"+质量", "+时间", "-长度"}, 2},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        threeGroups(true, false, true);
        // The dialog is made here directly, not through the command, so the buttons are tested
        // without OK or Cancel; FillTypeVisible fills its list before any selection.
        vcl::TDialogScope<TfmOption> dialog(fmOption, form.get());
        form->FillTypeVisible();
        QListWidget *list = dialog->clbTypeVisible;
        if (row.select >= 0)
            list->setCurrentRow(row.select);
        else if (row.select == FocusOnly)
            list->selectionModel()->setCurrentIndex(list->model()->index(0, 0), QItemSelectionModel::NoUpdate);
        (row.up ? dialog->Button1 : dialog->Button2)->click();

        EXPECT_EQ(ticks(list), row.lines);
        // A move reorders the catalogue itself, not just the dialog's lines.
        EXPECT_EQ(memoryGroups(), row.lines);
        EXPECT_EQ(selectedLine(list), row.selectedAfter);
        // The tabs keep the old order, because a move does not rebuild them.
        EXPECT_EQ(tabs(), QStringList({"质量", "时间"})) << "the tabs follow the move before a rebuild";
    }
    EXPECT_TRUE(modals.Boxes().empty());
}

TEST_F(Options, AMoveLosesTicksAndCancelKeepsTheNewOrderForTheNextSave)
{
    threeGroups(true, true, true);
    options(withDialog([](TfmOption *d) {
        QListWidget *list = d->clbTypeVisible;
        // An untick that is not applied yet, to show that the move rebuilds the lines from the
        // Visible flags and drops it.
        list->item(0)->setCheckState(Qt::Unchecked);
        const QRect at = list->visualItemRect(list->item(2));
        // A real mouse click selects the last line, as a user would.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at.center());
        ASSERT_EQ(selectedLine(list), 2);
        d->Button1->click();
        EXPECT_EQ(ticks(list), QStringList({"+质量", "+时间", "+长度"})) << "the list was not rebuilt from the flags";
        EXPECT_EQ(selectedLine(list), 1);
    }, "btnCancel"));

    // Cancel drops the untick but not the move, which already changed the catalogue; the tabs stay
    // in the old order and nothing is written.
    EXPECT_EQ(memoryGroups(), QStringList({"+质量", "+时间", "+长度"}));
    EXPECT_EQ(tabs(), QStringList({"质量", "长度", "时间"}));
    EXPECT_FALSE(QFile::exists(unitXml()));

    // The next Save writes the moved order.
    form->Save->trigger();
    EXPECT_EQ(fileGroups(), QStringList({"+质量", "+时间", "+长度"}));
    EXPECT_TRUE(modals.Boxes().empty());
}

TEST_F(Options, SaveWritesUnitXmlInTheProgramFolderWhateverTheWorkingFolder)
{
    QTemporaryDir elsewhere;
    const QString before = QDir::currentPath();
    // A different working folder, to show that Save uses the program folder rather than the
    // current one.
    ASSERT_TRUE(QDir::setCurrent(elsewhere.path()));
    threeGroups(true, false, true);
    form->Manager->Remark = "备注";
    form->Save->trigger();
    // Restored before any check, so a failing expectation cannot leave the working folder changed.
    QDir::setCurrent(before);

    EXPECT_FALSE(QFile::exists(elsewhere.filePath("Unit.XML")));
    TManager saved;
    saved.LoadFromFile(unitXml().toStdString());
    EXPECT_EQ(fileGroups(), QStringList({"+质量", "-长度", "+时间"}));
    // The units are saved too: the third group keeps both units, with 分 second.
    ASSERT_EQ(saved.UnitTypes.Count(), 3);
    EXPECT_EQ(saved.UnitTypes[2]->Units.Count(), 2);
    EXPECT_EQ(saved.UnitTypes[2]->Units[1]->Name, "分");
    EXPECT_TRUE(modals.Boxes().empty());
}

TEST_F(Options, AFailedSaveShowsTheErrorAndKeepsTheOldFileByteForByte)
{
    struct Way {
        const char *name;
        // Returns a limit to hold during the failing save, or null when the break is made another
        // way.
        std::function<std::unique_ptr<FileSizeLimit>()> breakSave;
    };
    const Way ways[] = {
        {"the program folder runs through a file",
         [this] {
             // A path through an existing file, so no Unit.XML can be created under it.
             SetProgramFolder(unitXml().toStdString() + "/");
             return nullptr;
         }},
        {"the write stops at the file size limit", [] { return std::make_unique<FileSizeLimit>(64); }},
    };
    for (const Way &way : ways) {
        SCOPED_TRACE(way.name);
        threeGroups(true, true, true);
        form->Save->trigger();
        // A good file exists first, so the checks can show that a failing save leaves it
        // unchanged.
        const QByteArray old = fileBytes();
        // Over 64 bytes, so a file as large as the old one would not fit under the second way's
        // limit.
        ASSERT_GT(old.size(), 64);
        // The change makes a successful write differ from the old bytes.
        form->Manager->UnitTypes[1]->Visible = false;

        // Reset clears the boxes of earlier rows, so exactly one box is expected per row.
        modals.Reset();
        modals.Expect(Press(QMessageBox::Ok));
        {
            // The limit lives only for this block, and the program folder is restored right after
            // it, so the later save runs unbroken.
            const std::unique_ptr<FileSizeLimit> limit = way.breakSave();
            form->Save->trigger();
        }
        SetProgramFolder(tmp.path().toStdString());

        ASSERT_EQ(modals.Boxes().size(), 1u);
        const SeenBox &box = modals.Boxes()[0];
        EXPECT_EQ(box.title, Title);
        EXPECT_EQ(box.icon, QMessageBox::Critical);
        EXPECT_TRUE(box.text.contains("Unit.XML")) << box.text.toStdString();
        EXPECT_EQ(fileBytes(), old);
        // Hidden files are listed too, so no temporary or partial file may remain beside Unit.XML.
        EXPECT_EQ(QDir(tmp.path()).entryList(QDir::Files | QDir::Hidden), QStringList({"Unit.XML"}))
            << "a half-written file was left behind";

        // The catalogue is as it was, and the next save goes through.
        EXPECT_EQ(memoryGroups(), QStringList({"+质量", "-长度", "+时间"}));
        form->Save->trigger();
        EXPECT_EQ(fileGroups(), QStringList({"+质量", "-长度", "+时间"}));
        // The retry writes the changed catalogue and shows no second box.
        EXPECT_EQ(modals.Boxes().size(), 1u);
    }
}

// OK whose save fails: the second answer checks that the dialog is already freed when the error
// box appears.
TEST_F(Options, OkWhoseSaveFailsKeepsItsChangesInTheWindowButNotInTheFile)
{
    threeGroups(true, true, true);
    form->Save->trigger();
    const QByteArray old = fileBytes();
    SetProgramFolder(unitXml().toStdString() + "/");

    options(withDialog([](TfmOption *d) {
        setTicks(d->clbTypeVisible, {true, false, true});
        d->ckbAtTop->setChecked(true);
    }, "btnOk"),
            [this](QWidget *modal) {
                EXPECT_EQ(fmOption, nullptr) << "the error showed before the dialog was freed";
                EXPECT_TRUE(form->findChildren<TfmOption *>().isEmpty());
                Press(QMessageBox::Ok)(modal);
            });
    ASSERT_EQ(modals.Boxes().size(), 1u);
    EXPECT_EQ(modals.Boxes()[0].title, Title);
    // The new ticks and the top style are kept in the window even though the file keeps its old
    // bytes.
    EXPECT_EQ(tabs(), QStringList({"质量", "时间"}));
    EXPECT_TRUE(form->Manager->IsAtTop);
    EXPECT_EQ(form->FormStyle(), fsStayOnTop);
    EXPECT_EQ(fileBytes(), old);
}

TEST_F(Options, AnErrorInTheTabRefillEndsOkBeforeTheSave)
{
    // 零 starts hidden and has a unit with factor 0; ticking it makes the tab refill fail with a
    // floating-point error.
    group("零", "无", {{"无", 0}, {"一", 1}}, false);
    // Visible by default, as it is given no flag.
    group("质量", "千克", {{"千克", 1}, {"克", 1000}});
    form->FillConvFamilies(0, 0);

    options(withDialog([](TfmOption *d) {
        setTicks(d->clbTypeVisible, {true, true});
        d->ckbAtTop->setChecked(true);
    }, "btnOk"),
            Press(QMessageBox::Ok));
    ASSERT_EQ(modals.Boxes().size(), 1u);
    EXPECT_EQ(modals.Boxes()[0].title, Title);
    EXPECT_EQ(modals.Boxes()[0].text, "Invalid floating point operation");
    // The refill error ends OK before the save, yet the ticks and the top style were applied
    // before the refill and stay in effect.
    EXPECT_FALSE(QFile::exists(unitXml())) << "the catalogue was saved after the failed refill";
    EXPECT_EQ(memoryGroups(), QStringList({"+零", "+质量"}));
    EXPECT_TRUE(form->Manager->IsAtTop);
    EXPECT_EQ(form->FormStyle(), fsStayOnTop);
}

} // namespace
