// The unit commands Add, Edit and Delete, driven through their menu items with the real
// dialog and message boxes answered from a timer: the catalogue, the unit list, the current
// unit, the highlight and the results after every outcome.
#include "Application.h"
#include "GuiTest.h"
#include "Main.h"
#include "MainFixture.h"
#include "UnitOpt.h"
#include "Unitmanager.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QTest>

#include <optional>
#include <string>
#include <vector>

using namespace testsupport;

namespace {

// The title carried by the expected conversion error boxes and the zero-rate error box, unlike the
// 警告 title of the question and same-name boxes.
const QString Title = QStringLiteral("Torvane单位换算器 1.0");

// One unit as the catalogue stores it: name, rate (Dynameter) and remark, compared field by field.
struct Unit3 {
    std::string name;
    double rate;
    std::string remark;
    bool operator==(const Unit3 &) const = default;
};

// Lets gtest print Unit3 values in failure messages. The remark is quoted so that its blanks show.
std::ostream &operator<<(std::ostream &out, const Unit3 &u)
{
    return out << '{' << u.name << ", " << u.rate << ", \"" << u.remark << "\"}";
}

// Copies the group's units in list order, so a whole group can be compared with one EXPECT_EQ.
std::vector<Unit3> units(const TUnitType *group)
{
    std::vector<Unit3> out;
    for (int i = 0; i < group->Units.Count(); ++i)
        out.push_back({group->Units[i]->Name, group->Units[i]->Dynameter, group->Units[i]->Remark});
    return out;
}

// Fills the unit dialog and clicks button.
ModalAnswerer::Answer unitDialog(const char *name, const char *rate, const char *remark,
                                 const char *button = "btnOk")
{
    // The lambda captures the three pointers by value. Callers pass string literals, so the
    // pointers outlive the answer. The button is found by its object name.
    return Fill(
        [=](QWidget *m) {
            auto *d = static_cast<TfmUnitOpt *>(m);
            d->edtName->setText(QString::fromUtf8(name));
            d->edtDynameter->setText(QString::fromUtf8(rate));
            d->edtRemark->setText(QString::fromUtf8(remark));
        },
        button);
}

ModalAnswerer::Answer closeBox()
{
    return [](QWidget *m) {
        // Types a name, then closes the window without pressing a button. The expected catalogue
        // shows that the typed name was not applied.
        static_cast<TfmUnitOpt *>(m)->edtName->setText("关闭");
        m->close();
    };
}

// An expected message box (title, text and icon). Buttons are checked in the table test according
// to the icon.
struct Box {
    QString title;
    QString text;
    QMessageBox::Icon icon;
};

class UnitCommands : public MainView {
protected:
    int highlighted() const
    {
        // Row of the first selected line in ConvTypes, or -1 when nothing is selected.
        const auto selected = form->ConvTypes->selectedItems();
        return selected.isEmpty() ? -1 : form->ConvTypes->row(selected.first());
    }
    QString current() const
    {
        // "(none)" stands for a null current unit and matches the current field of the table rows.
        return form->CurUnit ? QString::fromStdString(form->CurUnit->Name) : QStringLiteral("(none)");
    }
    void dialogGone()
    {
        // Both the global dialog pointer and any dialog still parented on the form must be gone.
        EXPECT_EQ(fmUnitOpt, nullptr);
        EXPECT_TRUE(form->findChildren<TfmUnitOpt *>().isEmpty()) << "the dialog was not destroyed";
    }
    // OK in an error box, noting whether the dialog was already destroyed.
    ModalAnswerer::Answer errorOk()
    {
        return [this](QWidget *m) {
            // Evaluated when the error box appears, so it records whether the dialog had already
            // been destroyed by then.
            goneAtErrorBox = fmUnitOpt == nullptr && form->findChildren<TfmUnitOpt *>().isEmpty();
            Press(QMessageBox::Ok)(m);
        };
    }
    // A fresh catalogue of one group, shown with line highlighted and the amount 2.
    TUnitType *start(const std::vector<U> &list, int line)
    {
        // The current group and unit are cleared before the catalogue is emptied, so neither
        // refers to a removed entry.
        form->CurUnitType = nullptr;
        form->CurUnit = nullptr;
        form->Manager->UnitTypes.Clear();
        // 质量 becomes group 0 and the length group becomes group 1. FillConvFamilies(1, 0) shows
        // group 1, which the table test checks through TabIndex.
        group("质量", "千克", {{"千克", 1}});
        TUnitType *length = group("长度", "米", list);
        form->FillConvFamilies(1, 0);
        form->ConvValue->setText("2");
        if (line >= 0)
            highlight(line);
        // Boxes and answers left over from setting up are forgotten, so each case sees only its
        // own.
        modals.Reset();
        goneAtErrorBox = false;
        return length;
    }
    bool goneAtErrorBox = false;
};

TEST_F(UnitCommands, EveryOutcomeLeavesTheCatalogueAndTheViewAsStated)
{
    const std::vector<U> two = {{"米", 1}, {"厘米", 100}};
    const std::vector<Unit3> twoUnits = {{"米", 1, ""}, {"厘米", 100, ""}};
    const QStringList twoLines = {"米", "厘米"};
    // Before each command 厘米 is highlighted and current, with the amount 2.
    const QStringList untouched = {"0.02  米", "2  厘米"};
    // With 厘米 current and the amount 2, the untouched lines read 2/100 = 0.02 米 and 2 厘米. After a
    // refill 米 is current, giving 2 米 and 2 × 100 = 200 厘米.
    const QStringList refilled = {"2  米", "200  厘米"};
    const Box question{"警告", "确实要删除吗", QMessageBox::Question};
    // The error box for a failed rate conversion. Each row passes the offending text already
    // wrapped in single quotes.
    auto convert = [](const char *text) {
        return Box{Title, QString::fromUtf8(text) + " is not a valid floating point value", QMessageBox::Critical};
    };
    const Box sameName{"警告", "已有同名单位", QMessageBox::Warning};

    struct Row {
        const char *name;
        std::vector<U> group;
        int line;
        // Pointer to the QAction member of TfmMain that the row triggers.
        QAction *TfmMain::*command;
        std::vector<ModalAnswerer::Answer> answers;
        std::vector<Box> boxes;
        std::vector<Unit3> catalogue;
        QStringList lines;
        const char *current;
        int highlighted;
        QStringList results;
    };
    // Accepted commands make the first unit current, clear the highlight and refill, as in 2 ×
    // 39.37 = 78.74 英寸, or 0.5E2 read as 50 giving 2 米 = 100 公分. Refusals by error box, Cancel,
    // close or No leave 厘米 current and highlighted. A duplicate name in Add shows no box and adds
    // nothing, but still refills.
    const Row rows[] = {
        {"add taken", two, 1, &TfmMain::AddUnit, {unitDialog("英寸", "39.37", " 备注 ")}, {},
         {{"米", 1, ""}, {"厘米", 100, ""}, {"英寸", 39.37, " 备注 "}}, {"米", "厘米", "英寸"}, "米", -1,
         {"2  米", "200  厘米", "78.74  英寸"}},
        {"add to an empty group", {}, -1, &TfmMain::AddUnit, {unitDialog("英寸", "39.37", "")}, {},
         {{"英寸", 39.37, ""}}, {"英寸"}, "英寸", -1, {"2  英寸"}},
        {"add refused by name", two, 1, &TfmMain::AddUnit, {unitDialog("厘米", "5", "x")}, {}, twoUnits, twoLines,
         "米", -1, refilled},
        {"add with a bad rate", two, 1, &TfmMain::AddUnit, {unitDialog("英寸", "abc", ""), errorOk()},
         {convert("'abc'")}, twoUnits, twoLines, "厘米", 1, untouched},
        {"add with an empty rate", two, 1, &TfmMain::AddUnit, {unitDialog("英寸", "", ""), errorOk()},
         {convert("''")}, twoUnits, twoLines, "厘米", 1, untouched},
        {"add with a rate beyond a double", two, 1, &TfmMain::AddUnit, {unitDialog("英寸", "1e400", ""), errorOk()},
         {convert("'1e400'")}, twoUnits, twoLines, "厘米", 1, untouched},
        {"add cancelled", two, 1, &TfmMain::AddUnit, {unitDialog("英寸", "2", "", "btnCancel")}, {}, twoUnits,
         twoLines, "厘米", 1, untouched},
        {"add closed", two, 1, &TfmMain::AddUnit, {closeBox()}, {}, twoUnits, twoLines, "厘米", 1, untouched},
        {"edit OK", two, 1, &TfmMain::EditUnit, {unitDialog("公分", "0.5E2", "注")}, {},
         {{"米", 1, ""}, {"公分", 50, "注"}}, {"米", "公分"}, "米", -1, {"2  米", "100  公分"}},
        {"edit keeping the name", two, 1, &TfmMain::EditUnit, {unitDialog("厘米", "-100", "负")}, {},
         {{"米", 1, ""}, {"厘米", -100, "负"}}, twoLines, "米", -1, {"2  米", "-200  厘米"}},
        {"edit with a bad rate", two, 1, &TfmMain::EditUnit, {unitDialog("公分", "x", "注"), errorOk()},
         {convert("'x'")}, twoUnits, twoLines, "厘米", 1, untouched},
        {"edit with a rate beyond a double", two, 1, &TfmMain::EditUnit,
         {unitDialog("公分", "-1e400", "注"), errorOk()}, {convert("'-1e400'")}, twoUnits, twoLines, "厘米", 1,
         untouched},
        {"edit to another unit's name", two, 1, &TfmMain::EditUnit,
         {unitDialog("米", "7", "注"), Press(QMessageBox::Ok)}, {sameName}, twoUnits, twoLines, "厘米", 1,
         untouched},
        {"edit cancelled", two, 1, &TfmMain::EditUnit, {unitDialog("公分", "7", "注", "btnCancel")}, {}, twoUnits,
         twoLines, "厘米", 1, untouched},
        {"edit closed", two, 1, &TfmMain::EditUnit, {closeBox()}, {}, twoUnits, twoLines, "厘米", 1, untouched},
        {"delete yes, units left", {{"米", 1}, {"厘米", 100}, {"毫米", 1000}}, 1, &TfmMain::DeleteUnit,
         {Press(QMessageBox::Yes)}, {question}, {{"米", 1, ""}, {"毫米", 1000, ""}}, {"米", "毫米"}, "米", -1,
         {"2  米", "2000  毫米"}},
        {"delete of the only unit", {{"米", 1}}, 0, &TfmMain::DeleteUnit, {Press(QMessageBox::Yes)}, {question}, {},
         {}, "(none)", -1, {}},
        {"delete no", two, 1, &TfmMain::DeleteUnit, {Press(QMessageBox::No)}, {question}, twoUnits, twoLines,
         "厘米", 1, untouched},
    };

    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // Every row starts from a fresh catalogue, with its answers queued in the order the dialog
        // and the boxes appear.
        TUnitType *length = start(row.group, row.line);
        for (const auto &answer : row.answers)
            modals.Expect(answer);
        (form.get()->*row.command)->trigger();

        // Every queued answer was used, so no expected dialog or box was skipped.
        EXPECT_EQ(modals.Pending(), 0);
        ASSERT_EQ(modals.Boxes().size(), row.boxes.size());
        for (size_t i = 0; i < row.boxes.size(); ++i) {
            const SeenBox &seen = modals.Boxes()[i];
            EXPECT_EQ(seen.title, row.boxes[i].title);
            EXPECT_EQ(seen.text, row.boxes[i].text);
            EXPECT_EQ(seen.icon, row.boxes[i].icon);
            // The delete question offers Yes and No with Yes as the default. All other boxes offer
            // Ok only.
            if (seen.icon == QMessageBox::Question) {
                EXPECT_EQ(seen.buttons, QMessageBox::Yes | QMessageBox::No);
                EXPECT_EQ(seen.defaultButton, QMessageBox::Yes);
            } else {
                EXPECT_EQ(seen.buttons, QMessageBox::Ok);
            }
            if (seen.icon == QMessageBox::Critical) {
                // An error box must appear only after the unit dialog has been destroyed.
                EXPECT_TRUE(goneAtErrorBox) << "the dialog still existed when the error was shown";
            }
        }
        dialogGone();

        EXPECT_EQ(units(length), row.catalogue);
        // Whatever the outcome, the length group stays current and its tab stays shown.
        EXPECT_EQ(form->CurUnitType, length);
        EXPECT_EQ(form->ConvFamilies->TabIndex(), 1);
        EXPECT_EQ(lines(form->ConvTypes), row.lines);
        EXPECT_EQ(current(), QString::fromUtf8(row.current));
        // A non-null current unit must be one of the group's own units.
        if (form->CurUnit) {
            EXPECT_GE(length->Units.IndexOf(form->CurUnit), 0);
        }
        EXPECT_EQ(highlighted(), row.highlighted);
        EXPECT_EQ(results(), row.results);
    }
}

TEST_F(UnitCommands, CommandsWithNothingToActOnShowNothing)
{
    // Checked after each case: start() forgets what was shown.
    auto shownNothing = [this] {
        // Nothing unexpected reached the answerer and no box was shown.
        EXPECT_EQ(modals.Unexpected(), QStringList());
        EXPECT_EQ(modals.Boxes().size(), 0u);
        dialogGone();
    };
    // No current group: the empty catalogue of a start without Unit.XML.
    for (QAction *command : {form->AddUnit, form->EditUnit, form->DeleteUnit})
        command->trigger();
    // The three commands created no group and no line.
    EXPECT_EQ(form->Manager->UnitTypes.Count(), 0);
    EXPECT_EQ(form->ConvTypes->count(), 0);
    shownNothing();

    // A group without units: Edit and Delete do nothing.
    TUnitType *empty = start({}, -1);
    // With no unit in the group, Edit and Delete open neither the dialog nor the question.
    form->EditUnit->trigger();
    form->DeleteUnit->trigger();
    EXPECT_EQ(empty->Units.Count(), 0);
    shownNothing();

    // A current unit that is not in the current group's list: no question is asked.
    TUnitType *length = start({{"米", 1}, {"厘米", 100}}, 1);
    // The first unit of the 质量 group is made current while the length group stays current.
    TUnit *stranger = form->Manager->UnitTypes[0]->Units[0];
    form->CurUnit = stranger;
    form->DeleteUnit->trigger();
    // Nothing is deleted from either group, and the current unit stays as it was set.
    EXPECT_EQ(length->Units.Count(), 2);
    EXPECT_EQ(form->Manager->UnitTypes[0]->Units.Count(), 1);
    EXPECT_EQ(form->CurUnit, stranger);
    shownNothing();
}

TEST_F(UnitCommands, DeletingTheOnlyUnitLeavesAddAsTheOnlyCommandThatActs)
{
    TUnitType *length = start({{"米", 1}}, 0);
    // One delete question, answered Yes.
    modals.Expect(Press(QMessageBox::Yes));
    form->DeleteUnit->trigger();
    ASSERT_EQ(form->CurUnit, nullptr);
    EXPECT_EQ(results(), QStringList());

    // With no unit left, neither command shows anything, so the box count stays at the one
    // question.
    form->EditUnit->trigger();
    form->DeleteUnit->trigger();
    EXPECT_EQ(modals.Boxes().size(), 1u);

    // Add still works on the now-empty group and makes the new unit current. The result reads 2 千米
    // because the amount is taken in that unit.
    modals.Expect(unitDialog("千米", "0.001", ""));
    form->AddUnit->trigger();
    EXPECT_EQ(units(length), std::vector<Unit3>({{"千米", 0.001, ""}}));
    EXPECT_EQ(form->CurUnit, length->Units[0]);
    EXPECT_EQ(results(), QStringList({"2  千米"}));
    // Panels 1 and 2 show the current unit's name and its rate.
    EXPECT_EQ(panel(1), "千米");
    EXPECT_EQ(panel(2), "倍率:0.001");
}

TEST_F(UnitCommands, AddAppendsAnyAcceptedRateAndNamesThatDifferInCaseOrBlanks)
{
    // Nothing is highlighted, so 米 stays current and each result is 2 × the stored rate.
    TUnitType *length = start({{"米", 1}, {"cm", 100}}, -1);
    struct Row {
        const char *name;
        const char *rate;
        double stored;
        const char *line;
    };
    // The rates use exponent, zero, negative, leading-plus-with-bare-fraction and large forms.
    // Names that differ from existing ones only in case or in a leading or trailing blank count as
    // new. For example 1E-5 gives 2E-5, and the last line has three blanks because its name begins
    // with one.
    const Row rows[] = {
        {"千米", "1e3", 1000, "2000  千米"},
        {"零", "0", 0, "0  零"},
        {"负", "-2.5", -2.5, "-5  负"},
        {"Cm", "+.5", 0.5, "1  Cm"},
        {"cm ", "1E-5", 1e-5, "2E-5  cm "},
        {" 米", "1E300", 1e300, "2E300   米"},
    };
    QStringList expected = {"米", "cm"};
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        modals.Expect(unitDialog(row.name, row.rate, ""));
        form->AddUnit->trigger();
        expected << row.name;
        ASSERT_EQ(length->Units.Count(), expected.size());
        // The new unit is appended last, with exactly the parsed rate.
        EXPECT_EQ(length->Units[expected.size() - 1]->Dynameter, row.stored);
        EXPECT_EQ(lines(form->ConvTypes), expected);
        EXPECT_EQ(results().last(), row.line);
        // After each add, the first unit, 米, is current again.
        EXPECT_EQ(form->CurUnit, length->Units[0]);
    }
    EXPECT_EQ(modals.Boxes().size(), 0u);
}

TEST_F(UnitCommands, EditMakesTheFirstUnitCurrentAndRereadsTheRateFromItsText)
{
    TUnitType *length = start({{"米", 1}, {"英尺", 3.28083989501312}, {"三分之一", 1.0 / 3}}, 2);
    QStringList opened;
    auto unchanged = [&](QWidget *m) {
        opened << static_cast<TfmUnitOpt *>(m)->edtName->text();
    };
    modals.Expect(Fill(unchanged, "btnOk"));
    form->EditUnit->trigger();
    // The stored rate becomes the value parsed from the dialog's text, 0.333333333333333, not the
    // exact 1/3 that was there before.
    EXPECT_EQ(length->Units[2]->Dynameter, 0.333333333333333) << "the rate is not read back from its text";
    EXPECT_EQ(form->CurUnit, length->Units[0]);
    // The accepted edit leaves no line highlighted.
    EXPECT_EQ(highlighted(), -1);

    // Without a click the next Edit opens the first unit.
    modals.Expect(Fill(unchanged, "btnCancel"));
    form->EditUnit->trigger();
    // The first Edit opened the highlighted unit; the second opened the first unit, 米.
    EXPECT_EQ(opened, QStringList({"三分之一", "米"}));
}

TEST_F(UnitCommands, ARateOfZeroForTheFirstUnitIsStoredAndTheRefillFails)
{
    // With the amount 1 and nothing highlighted, 米 is current and is the unit given the rate 0.
    TUnitType *length = start({{"米", 1}, {"厘米", 100}}, -1);
    form->ConvValue->setText("1");
    modals.Expect(unitDialog("公尺", "0", "零"));
    modals.Expect(errorOk());
    form->EditUnit->trigger();

    ASSERT_EQ(modals.Boxes().size(), 1u);
    EXPECT_EQ(modals.Boxes()[0].title, Title);
    // The edit is stored first, and then the refill shows this error. The results stay empty while
    // the list and the panels already show the new name and rate.
    EXPECT_EQ(modals.Boxes()[0].text, "Invalid floating point operation");
    EXPECT_TRUE(goneAtErrorBox);
    dialogGone();
    EXPECT_EQ(units(length), std::vector<Unit3>({{"公尺", 0, "零"}, {"厘米", 100, ""}}));
    EXPECT_EQ(lines(form->ConvTypes), QStringList({"公尺", "厘米"}));
    EXPECT_EQ(form->CurUnit, length->Units[0]);
    EXPECT_EQ(results(), QStringList());
    EXPECT_EQ(panel(1), "公尺");
    EXPECT_EQ(panel(2), "倍率:0");
}

TEST_F(UnitCommands, EnterAnswersTheDeleteQuestionWithYes)
{
    TUnitType *length = start({{"米", 1}, {"厘米", 100}}, 1);
    // Enter, pressed on the focused default button, must close the question with Yes.
    modals.Expect([](QWidget *m) {
        m->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(m));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        // If Enter left the box open, it is closed with No, so the test fails instead of blocking.
        if (m->isVisible()) {
            ADD_FAILURE() << "Enter did not answer the question";
            static_cast<QMessageBox *>(m)->done(QMessageBox::No);
        }
    });
    form->DeleteUnit->trigger();
    // Only 厘米 was removed, which shows that Enter gave Yes.
    EXPECT_EQ(units(length), std::vector<Unit3>({{"米", 1, ""}}));
}

} // namespace
