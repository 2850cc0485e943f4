// The group commands New group, Edit group and Delete group: the catalogue afterwards, the
// tab, group and unit selected, the dialog and the confirmation, driven through the menu.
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
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

#include <functional>
#include <memory>
#include <ostream>
#include <optional>
#include <string>
#include <vector>

using namespace testsupport;

namespace {

// A group to build: its name, which also picks its units through unitsOf, and whether it is
// visible.
struct G {
    const char *name;
    bool visible = true;
};

// The catalogue of a row: A, B, C and H, each with its own units; H is hidden.
const std::vector<U> &unitsOf(const std::string &name)
{
    // Static, so the returned references stay valid after the call. Any name other than A, B or C
    // gets h.
    static const std::vector<U> a{{"a1", 1}, {"a2", 2}}, b{{"b1", 1}, {"b2", 10}}, c{{"c1", 1}},
        h{{"h1", 1}, {"h2", 3}};
    return name == "A" ? a : name == "B" ? b : name == "C" ? c : h;
}

// What the user sees and what the window holds as current.
struct View {
    QStringList tabs;
    // -1 when the window has no current tab.
    int tab = -1;
    const TUnitType *group = nullptr;
    const TUnit *unit = nullptr;
    QStringList types;
    // Row of the first selected unit line, or -1 when none is selected.
    int highlighted = -1;
    QStringList results;
    QString label, panel1, panel2;
    // The defaulted == lets a test compare whole snapshots. group and unit compare as pointers, so
    // they must be the same objects, not equal copies.
    bool operator==(const View &) const = default;
};

// Lets failing expectations print a snapshot in full, naming the group and unit or none.
std::ostream &operator<<(std::ostream &out, const View &v)
{
    return out << "tabs [" << v.tabs.join(',').toStdString() << "] tab " << v.tab << " group "
               << (v.group ? v.group->Name : "none") << " unit " << (v.unit ? v.unit->Name : "none")
               << " types [" << v.types.join(',').toStdString() << "] highlighted " << v.highlighted
               << " results [" << v.results.join(',').toStdString() << "] label " << v.label.toStdString()
               << " panels " << v.panel1.toStdString() << " | " << v.panel2.toStdString();
}

class GroupCommands : public MainView {
protected:
    // Snapshots the window: tab captions, current tab, current group and unit, the unit lines with
    // their highlight, results, the main unit label and status panels 1 and 2.
    View view() const
    {
        View v;
        QTabBar *tabs = form->ConvFamilies->Tabs();
        for (int i = 0; i < tabs->count(); ++i)
            v.tabs << QString::fromStdString(form->ConvFamilies->Caption(i));
        v.tab = form->ConvFamilies->TabIndex();
        v.group = form->CurUnitType;
        v.unit = form->CurUnit;
        v.types = lines(form->ConvTypes);
        v.highlighted = form->ConvTypes->selectedItems().isEmpty() ? -1
                                                                   : form->ConvTypes->row(form->ConvTypes->selectedItems()[0]);
        v.results = results();
        v.label = form->lbMainUnit->text();
        v.panel1 = panel(1);
        v.panel2 = panel(2);
        return v;
    }
    // Every group in catalogue order, hidden ones included, unlike the tabs.
    QStringList catalogue() const
    {
        QStringList names;
        for (int i = 0; i < form->Manager->UnitTypes.Count(); ++i)
            names << QString::fromStdString(form->Manager->UnitTypes[i]->Name);
        return names;
    }
    TUnitType *find(const char *name) const { return form->Manager->FindUnitType(name); }

    // Each group's reference is r plus its name, so B's is rB, as the edit tests expect.
    // FillConvFamilies then builds the tabs.
    void build(const std::vector<G> &groups)
    {
        for (const G &g : groups)
            group(g.name, std::string("r") + g.name, unitsOf(g.name), g.visible);
        form->FillConvFamilies(0, 0);
    }
    // The only visible group A hidden behind the window's back: the tabs vanish, A stays current.
    void leftOver(const std::vector<G> &more = {})
    {
        // A's second unit is highlighted before A is hidden, so the refill must keep A current
        // with its unit lines still shown.
        std::vector<G> groups{{"A"}};
        groups.insert(groups.end(), more.begin(), more.end());
        build(groups);
        highlight(1);
        find("A")->Visible = false;
        form->FillConvFamilies(0, 0);
        ASSERT_EQ(form->ConvFamilies->Count(), 0);
        ASSERT_EQ(form->CurUnitType, find("A"));
    }

    // The dialog was freed, whichever way the command ended.
    void expectDialogGone()
    {
        // fmUnitTypeOpt must be back to null, and no dialog may remain as a child of the form or
        // as a top-level widget.
        EXPECT_EQ(fmUnitTypeOpt, nullptr);
        EXPECT_TRUE(form->findChildren<TfmUnitTypeOpt *>().isEmpty());
        for (QWidget *w : QApplication::topLevelWidgets())
            EXPECT_EQ(dynamic_cast<TfmUnitTypeOpt *>(w), nullptr);
    }
};

using Fill = std::function<void(TfmUnitTypeOpt *)>;

// Answers the unit group dialog: fill it and press OK, or press Cancel without fill.
ModalAnswerer::Answer dialog(Fill fill)
{
    // The lambda owns the fill. It checks that the modal is the group dialog and that
    // fmUnitTypeOpt points to it while it is open.
    return [fill = std::move(fill)](QWidget *modal) {
        auto *d = dynamic_cast<TfmUnitTypeOpt *>(modal);
        ASSERT_NE(d, nullptr) << "expected the unit group dialog, got " << modal->windowTitle().toStdString();
        EXPECT_EQ(fmUnitTypeOpt, d);
        if (fill)
            fill(d);
        (fill ? d->btnOk : d->btnCancel)->click();
    };
}

// Sets all four fields from UTF-8 text. The reference goes into the combo box's edit text.
Fill values(const char *name, const char *reference, const char *remark, bool visible)
{
    return [=](TfmUnitTypeOpt *d) {
        d->edtName->setText(QString::fromUtf8(name));
        d->cboUnit->setEditText(QString::fromUtf8(reference));
        d->edtRemark->setText(QString::fromUtf8(remark));
        d->ckbVisible->setChecked(visible);
    };
}

// Changes only the check box, so the other fields keep the values the dialog opened with.
Fill visibility(bool visible)
{
    return [=](TfmUnitTypeOpt *d) { d->ckbVisible->setChecked(visible); };
}

enum class Cmd { New, Edit, Delete };
enum class Setup { Plain, LeftOver };
// Compared by pointer, not by text: groupAfter == Unchanged holds only for this very constant.
constexpr const char *Unchanged = "(unchanged)";
// A fill that does nothing but is not empty. For Delete, having a fill selects Yes; for New and
// Edit it presses OK with the dialog as it opened.
const Fill Yes = [](TfmUnitTypeOpt *) {};

// One scenario: the catalogue and starting selection, the command and its answer, and the tabs,
// current group, unit and catalogue expected afterwards.
struct Row {
    const char *name;
    std::vector<G> groups;
    Setup setup;
    int tab;  // the tab the user selects first
    int line; // the unit line the user highlights first, or -1
    Cmd cmd;
    Fill fill; // OK with these values (Yes to the confirmation); none: Cancel, or No
    QStringList tabsAfter;
    int tabAfter;
    const char *groupAfter; // nullptr: none
    const char *unitAfter;  // nullptr: none
    QStringList catalogueAfter;
};

void PrintTo(const Row &row, std::ostream *out)
{
    *out << row.name;
}

class GroupSelection : public GroupCommands, public ::testing::WithParamInterface<Row> {};

TEST_P(GroupSelection, LeavesTheTabGroupAndUnitOfTheTable)
{
    const Row &row = GetParam();
    // LeftOver ignores tab and line, because leftOver builds A plus the row's groups and sets the
    // selection itself.
    if (row.setup == Setup::LeftOver) {
        leftOver(row.groups);
    } else {
        build(row.groups);
        if (row.tab > 0)
            selectTab(row.tab);
        if (row.line >= 0)
            highlight(row.line);
    }
    // Taken after setup, so Unchanged rows and the left-over checks compare against the state just
    // before the command.
    const View before = view();

    QAction *command = row.cmd == Cmd::New ? form->AddType : row.cmd == Cmd::Edit ? form->EditType : form->DeleteType;
    // Delete answers a confirmation box; New and Edit answer the dialog. An empty fill means No or
    // Cancel.
    if (row.cmd == Cmd::Delete)
        modals.Expect(Press(row.fill ? QMessageBox::Yes : QMessageBox::No));
    else
        modals.Expect(dialog(row.fill));
    command->trigger();
    expectDialogGone();

    EXPECT_EQ(catalogue(), row.catalogueAfter);
    const View after = view();
    if (row.groupAfter == Unchanged) {
        // Nothing refilled: the whole view as before, highlight included.
        EXPECT_EQ(after, before);
        return;
    }
    EXPECT_EQ(after.tabs, row.tabsAfter);
    EXPECT_EQ(after.tab, row.tabAfter);
    EXPECT_EQ(after.group, row.groupAfter ? find(row.groupAfter) : nullptr) << after;
    // Unchanged expects the same unit object as before. A name expects that unit in the new
    // current group; nullptr expects no unit.
    if (row.unitAfter == Unchanged)
        EXPECT_EQ(after.unit, before.unit) << after;
    else if (row.unitAfter)
        EXPECT_EQ(after.unit, after.group ? after.group->FindUnit(row.unitAfter) : nullptr) << after;
    else
        EXPECT_EQ(after.unit, nullptr) << after;
    // A current unit needs a current group, and the checks below rely on that.
    ASSERT_TRUE(!after.unit || after.group);

    if (after.tabs.isEmpty() && after.group) {
        // Left over: the hidden group is still shown as it was.
        EXPECT_EQ(after.types, before.types);
        EXPECT_EQ(after.results, before.results);
        EXPECT_EQ(after.label, before.label);
    } else if (after.group) {
        // Refilled: the current group's units, none highlighted, one result line each.
        QStringList names;
        for (int i = 0; i < after.group->Units.Count(); ++i)
            names << QString::fromStdString(after.group->Units[i]->Name);
        EXPECT_EQ(after.types, names);
        EXPECT_EQ(after.highlighted, -1);
        // There is one result line per unit only while a unit is current, and none without one.
        EXPECT_EQ(after.results.size(), after.unit ? names.size() : 0);
        EXPECT_EQ(after.label, QString::fromStdString(after.group->InternationalUnit));
    } else {
        EXPECT_TRUE(after.types.isEmpty());
        EXPECT_TRUE(after.results.isEmpty());
    }
    if (!after.unit) {
        // The status bar keeps the texts it had.
        EXPECT_EQ(after.panel1, before.panel1);
        EXPECT_EQ(after.panel2, before.panel2);
    }
}

// The hidden group used across the table. unitsOf gives it h1 and h2.
const G H{"H", false};

// A visible new group becomes the current tab with no unit. A hidden or refused one still refills
// to the first tab and its first unit. A refused new name adds nothing, whether a visible or a
// hidden group holds it. Hiding the current group moves to the tab now at its index, or to the
// first tab when it was the last. Hiding the only visible group leaves it current as a left-over.
// Deleting the last visible group leaves no current group, even while hidden groups remain.
INSTANTIATE_TEST_SUITE_P(
    Table, GroupSelection,
    ::testing::Values(
        Row{"NewVisibleTaken", {{"A"}, {"B"}}, Setup::Plain, 0, 1, Cmd::New, values("N", "rN", "", true),
            {"A", "B", "N"}, 2, "N", nullptr, {"A", "B", "N"}},
        Row{"NewHidden", {{"A"}, {"B"}}, Setup::Plain, 1, 1, Cmd::New, values("N", "rN", "", false),
            {"A", "B"}, 0, "A", "a1", {"A", "B", "N"}},
        Row{"NewRefusedByVisibleHolder", {{"A"}, {"B"}}, Setup::Plain, 1, 1, Cmd::New,
            values("B", "x", "x", true), {"A", "B"}, 0, "A", "a1", {"A", "B"}},
        Row{"NewRefusedByHiddenHolder", {{"A"}, H}, Setup::Plain, 0, 1, Cmd::New, values("H", "x", "x", true),
            {"A"}, 0, "A", "a1", {"A", "H"}},
        Row{"NewHiddenOnEmptyCatalogue", {}, Setup::Plain, 0, -1, Cmd::New, values("N", "rN", "", false), {}, -1,
            nullptr, nullptr, {"N"}},
        Row{"NewHiddenWhileLeftOver", {H}, Setup::LeftOver, 0, -1, Cmd::New, values("N", "rN", "", false), {},
            -1, "A", Unchanged, {"A", "H", "N"}},
        Row{"NewCancel", {{"A"}, {"B"}}, Setup::Plain, 1, 1, Cmd::New, nullptr, {}, 0, Unchanged, Unchanged,
            {"A", "B"}},
        Row{"EditCancel", {{"A"}, {"B"}}, Setup::Plain, 1, 1, Cmd::Edit, nullptr, {}, 0, Unchanged, Unchanged,
            {"A", "B"}},
        Row{"EditStaysVisible", {{"A"}, {"B"}, {"C"}}, Setup::Plain, 1, 1, Cmd::Edit, values("B2", "rB", "", true),
            {"A", "B2", "C"}, 1, "B2", "b1", {"A", "B2", "C"}},
        Row{"EditHidesSecondOfThree", {{"A"}, {"B"}, {"C"}}, Setup::Plain, 1, 1, Cmd::Edit, visibility(false),
            {"A", "C"}, 1, "C", "c1", {"A", "B", "C"}},
        Row{"EditHidesLastOfThree", {{"A"}, {"B"}, {"C"}}, Setup::Plain, 2, -1, Cmd::Edit, visibility(false),
            {"A", "B"}, 0, "A", "a1", {"A", "B", "C"}},
        Row{"EditHidesTheOnlyVisible", {{"A"}, H}, Setup::Plain, 0, 1, Cmd::Edit, visibility(false), {}, -1, "A",
            Unchanged, {"A", "H"}},
        Row{"EditShowsTheLeftOverGroupAgain", {H}, Setup::LeftOver, 0, -1, Cmd::Edit, visibility(true), {"A"}, 0,
            "A", "a1", {"A", "H"}},
        Row{"DeleteThirdTab", {{"A"}, {"B"}, {"C"}}, Setup::Plain, 2, 0, Cmd::Delete, Yes,
            {"A", "B"}, 0, "A", "a1", {"A", "B"}},
        Row{"DeleteFirstTabWithHiddenBeforeIt", {H, {"A"}, {"B"}}, Setup::Plain, 0, 1, Cmd::Delete,
            Yes, {"B"}, 0, "B", "b1", {"H", "B"}},
        Row{"DeleteLastVisibleWhileHiddenRemain", {{"A"}, H}, Setup::Plain, 0, 1, Cmd::Delete, Yes,
            {}, -1, nullptr, nullptr, {"H"}},
        Row{"DeleteLeftOverGroup", {H}, Setup::LeftOver, 0, -1, Cmd::Delete, Yes, {}, -1, nullptr,
            nullptr, {"H"}},
        Row{"DeleteNo", {{"A"}, {"B"}}, Setup::Plain, 1, 1, Cmd::Delete, nullptr, {}, 0, Unchanged, Unchanged,
            {"A", "B"}}),
    [](const ::testing::TestParamInfo<Row> &info) { return std::string(info.param.name); });

TEST_F(GroupCommands, EmptyCatalogueEditAndDeleteDoNothingAndNewGroupGetsTheOnlyTab)
{
    // With no current group, Edit opens no dialog and Delete asks nothing.
    form->EditType->trigger(); // an unexpected dialog or box fails the test
    form->DeleteType->trigger();
    EXPECT_TRUE(modals.Boxes().empty());

    modals.Expect(dialog(values("长度", "米", "", true)));
    form->AddType->trigger();
    expectDialogGone();
    EXPECT_EQ(view().tabs, QStringList{"长度"});
    EXPECT_EQ(view().tab, 0);
    EXPECT_EQ(form->CurUnitType, find("长度"));
    EXPECT_EQ(form->CurUnit, nullptr);
    EXPECT_TRUE(view().types.isEmpty());
    EXPECT_TRUE(view().results.isEmpty());
    // With no units the label still shows the group's reference.
    EXPECT_EQ(view().label, "米");

    // An empty name is a name like any other: taken once, refused the second time.
    for (int i = 0; i < 2; ++i) {
        modals.Expect(dialog(values("", "", "", true)));
        form->AddType->trigger();
    }
    EXPECT_EQ(catalogue(), QStringList({"长度", ""}));
    EXPECT_EQ(view().tabs, QStringList({"长度", ""}));
    EXPECT_EQ(view().tab, 0);
}

// Nothing is trimmed, and name matching respects case and spaces, so "a", "A " and " A" are all
// new next to A.
TEST_F(GroupCommands, NewGroupTakesTheEnteredValuesExactly)
{
    build({{"A"}});
    modals.Expect(dialog(values(" 体积 ", "立方米 ", "  备注", true)));
    form->AddType->trigger();
    const TUnitType *added = form->Manager->UnitTypes[1];
    EXPECT_EQ(added->Name, " 体积 ");
    EXPECT_EQ(added->InternationalUnit, "立方米 ");
    EXPECT_EQ(added->Remark, "  备注");
    EXPECT_TRUE(added->Visible);
    EXPECT_EQ(added->Units.Count(), 0);
    EXPECT_EQ(form->CurUnitType, added);
    EXPECT_EQ(view().label, "立方米 ");
    // The names differ only in case or spaces from an existing one: not the same name.
    for (const char *name : {"a", "A ", " A"}) {
        modals.Expect(dialog(values(name, "", "", false)));
        form->AddType->trigger();
    }
    EXPECT_EQ(catalogue(), QStringList({"A", " 体积 ", "a", "A ", " A"}));
}

TEST_F(GroupCommands, EditShowsTheGroupAndWritesAllFourValuesBack)
{
    build({{"A"}, {"B"}});
    find("B")->Remark = "旧备注";
    selectTab(1);
    modals.Expect(dialog([](TfmUnitTypeOpt *d) {
        EXPECT_EQ(d->edtName->text(), "B");
        EXPECT_EQ(d->cboUnit->currentText(), "rB");
        // The combo box holds only edit text, no list items.
        EXPECT_EQ(d->cboUnit->count(), 0);
        EXPECT_EQ(d->edtRemark->text(), "旧备注");
        EXPECT_TRUE(d->ckbVisible->isChecked());
        values("质量", "千克", "", true)(d);
    }));
    form->EditType->trigger();
    expectDialogGone();
    const TUnitType *b = form->Manager->UnitTypes[1];
    EXPECT_EQ(b->Name, "质量");
    EXPECT_EQ(b->InternationalUnit, "千克");
    // All four values are written back, so an empty remark clears the old one, while the units
    // stay.
    EXPECT_EQ(b->Remark, "");
    EXPECT_TRUE(b->Visible);
    EXPECT_EQ(b->Units.Count(), 2);
    EXPECT_EQ(view().tabs, QStringList({"A", "质量"}));
    EXPECT_EQ(view().label, "千克");

    // A hidden current group opens with the box cleared.
    find("A")->Visible = false;
    // Both groups hidden leaves no tabs, with 质量 still current as the left-over group.
    find("质量")->Visible = false;
    form->FillConvFamilies(0, 0);
    modals.Expect(dialog([](TfmUnitTypeOpt *d) {
        EXPECT_EQ(d->edtName->text(), "质量");
        EXPECT_FALSE(d->ckbVisible->isChecked());
        d->btnCancel->click();
    }));
    form->EditType->trigger();
    expectDialogGone();
}

// OK with nothing changed still refills: the first unit becomes current and the highlight is
// cleared.
TEST_F(GroupCommands, EditOkWithoutChangeRefillsAndTheFirstUnitBecomesCurrent)
{
    build({{"A"}, {"B"}});
    selectTab(1);
    highlight(1);
    ASSERT_EQ(form->CurUnit->Name, "b2");
    modals.Expect(dialog([](TfmUnitTypeOpt *) {}));
    form->EditType->trigger();
    EXPECT_EQ(view().tab, 1);
    EXPECT_EQ(form->CurUnitType, find("B"));
    EXPECT_EQ(form->CurUnit->Name, "b1");
    EXPECT_EQ(view().highlighted, -1);
}

// Cancel and the close box both drop the edits. The next opening shows the stored values, because
// each command builds a new dialog.
TEST_F(GroupCommands, CancelOrCloseBoxKeepTheGroupAndTheNextOpeningShowsItsValues)
{
    build({{"A"}, {"B"}});
    selectTab(1);
    highlight(1);
    const View before = view();
    const std::function<void(TfmUnitTypeOpt *)> closes[] = {
        [](TfmUnitTypeOpt *d) { d->btnCancel->click(); },
        [](TfmUnitTypeOpt *d) { d->close(); },
    };
    for (const auto &close : closes) {
        modals.Expect([&close](QWidget *modal) {
            auto *d = static_cast<TfmUnitTypeOpt *>(modal);
            values("X", "rX", "备注", false)(d);
            close(d);
        });
        form->EditType->trigger();
        expectDialogGone();
        EXPECT_EQ(view(), before);
        const TUnitType *b = find("B");
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(b->InternationalUnit, "rB");
        EXPECT_EQ(b->Remark, "");
        EXPECT_TRUE(b->Visible);
    }
    modals.Expect(dialog([](TfmUnitTypeOpt *d) {
        EXPECT_EQ(d->edtName->text(), "B");
        EXPECT_EQ(d->cboUnit->currentText(), "rB");
        EXPECT_EQ(d->edtRemark->text(), "");
        EXPECT_TRUE(d->ckbVisible->isChecked());
        d->btnCancel->click();
    }));
    form->EditType->trigger();
}

TEST_F(GroupCommands, RenameToAnotherGroupsNameIsRefusedAsAWhole)
{
    struct Case {
        const char *holder;
        const char *what;
    };
    for (const Case c : {Case{"A", "visible holder"}, Case{"H", "hidden holder"}}) {
        SCOPED_TRACE(c.what);
        // Each round clears the catalogue and the form's current pointers, so the form holds no
        // group from the previous round.
        form->Manager->UnitTypes.Clear();
        form->CurUnitType = nullptr;
        form->CurUnit = nullptr;
        build({{"A"}, {"B"}, H});
        selectTab(1);
        highlight(1);
        const View before = view();
        // Resets the seen boxes, so each round counts only its own warning.
        modals.Reset();
        modals.Expect(dialog(values(c.holder, "新单位", "新备注", false)));
        modals.Expect(Press(QMessageBox::Ok));
        // The name clash rejects the whole edit: reference, remark and visibility stay as well,
        // and the view is untouched.
        form->EditType->trigger();
        expectDialogGone();
        ASSERT_EQ(modals.Boxes().size(), 1u);
        const SeenBox &box = modals.Boxes()[0];
        EXPECT_EQ(box.title, "警告");
        EXPECT_EQ(box.text, "已有同名单位组");
        EXPECT_EQ(box.icon, QMessageBox::Warning);
        EXPECT_EQ(box.buttons, QMessageBox::Ok);
        const TUnitType *b = find("B");
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(b->InternationalUnit, "rB");
        EXPECT_EQ(b->Remark, "");
        EXPECT_TRUE(b->Visible);
        EXPECT_EQ(catalogue(), QStringList({"A", "B", "H"}));
        EXPECT_EQ(view(), before) << view();
    }

    // Keeping the group's own name is no rename.
    modals.Reset();
    modals.Expect(dialog(values("B", "新单位", "新备注", true)));
    form->EditType->trigger();
    EXPECT_TRUE(modals.Boxes().empty());
    EXPECT_EQ(find("B")->InternationalUnit, "新单位");
    EXPECT_EQ(find("B")->Remark, "新备注");
}

// The confirmation offers Yes and No with Yes as default. The group removed is the current one, B
// on tab 1, and the refill returns to tab 0.
TEST_F(GroupCommands, DeleteAsksAndRemovesTheCurrentGroupWhicheverTabItHas)
{
    build({{"A"}, {"B"}, {"C"}});
    selectTab(1);
    modals.Expect(Press(QMessageBox::No));
    form->DeleteType->trigger();
    ASSERT_EQ(modals.Boxes().size(), 1u);
    const SeenBox &box = modals.Boxes()[0];
    EXPECT_EQ(box.title, "警告");
    EXPECT_EQ(box.text, "确实要删除吗");
    EXPECT_EQ(box.icon, QMessageBox::Question);
    EXPECT_EQ(box.buttons, QMessageBox::Yes | QMessageBox::No);
    EXPECT_EQ(box.defaultButton, QMessageBox::Yes);
    EXPECT_EQ(catalogue(), QStringList({"A", "B", "C"}));

    modals.Expect(Press(QMessageBox::Yes));
    form->DeleteType->trigger();
    EXPECT_EQ(catalogue(), QStringList({"A", "C"}));
    EXPECT_EQ(view().tabs, QStringList({"A", "C"}));
    EXPECT_EQ(view().tab, 0);
}

TEST_F(GroupCommands, AfterTheLastVisibleGroupIsDeletedOnlyNewGroupActs)
{
    build({{"A"}, H});
    highlight(1);
    const View before = view();
    modals.Expect(Press(QMessageBox::Yes));
    form->DeleteType->trigger();
    // After the delete there is no current group or unit, but the label and status panels keep
    // their last text.
    EXPECT_EQ(form->CurUnitType, nullptr);
    EXPECT_EQ(form->CurUnit, nullptr);
    EXPECT_TRUE(view().types.isEmpty());
    EXPECT_TRUE(view().results.isEmpty());
    EXPECT_EQ(view().label, before.label);
    EXPECT_EQ(view().panel1, before.panel1);
    EXPECT_EQ(view().panel2, before.panel2);

    modals.Reset();
    // With no current group, Edit and Delete do nothing; only New still acts.
    form->EditType->trigger(); // no dialog
    form->DeleteType->trigger(); // no confirmation
    EXPECT_TRUE(modals.Boxes().empty());
    EXPECT_EQ(catalogue(), QStringList{"H"});

    modals.Expect(dialog(values("N", "rN", "", true)));
    form->AddType->trigger();
    EXPECT_EQ(view().tabs, QStringList{"N"});
    EXPECT_EQ(form->CurUnitType, find("N"));
}

TEST_F(GroupCommands, RefillErrorIsShownAfterTheDialogIsFreedAndTheChangeStays)
{
    // Z's first unit has the rate 0: making Z current fails in the results.
    struct Case {
        const char *what;
        QAction *command;
        ModalAnswerer::Answer answer;
        QStringList catalogueAfter;
    };
    const Case cases[] = {
        {"edit hides A", form->EditType, dialog(visibility(false)), {"A", "Z"}},
        {"delete A", form->DeleteType, Press(QMessageBox::Yes), {"Z"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        form->Manager->UnitTypes.Clear();
        form->CurUnitType = nullptr;
        form->CurUnit = nullptr;
        group("A", "rA", {{"a1", 1}});
        group("Z", "rZ", {{"z0", 0}, {"z1", 1}});
        form->FillConvFamilies(0, 0);
        modals.Reset();
        bool dialogGoneAtError = false;
        modals.Expect(c.answer);
        // The second modal is the error box. It records whether the dialog was already freed when
        // the error appeared.
        modals.Expect([&](QWidget *modal) {
            dialogGoneAtError = fmUnitTypeOpt == nullptr;
            Press(QMessageBox::Ok)(modal);
        });
        c.command->trigger();
        expectDialogGone();
        EXPECT_TRUE(dialogGoneAtError);
        ASSERT_FALSE(modals.Boxes().empty());
        // The refill error is shown as a box titled with the application name, after the change
        // has already been applied.
        EXPECT_EQ(modals.Boxes().back().text, "Invalid floating point operation");
        EXPECT_EQ(modals.Boxes().back().title, "Torvane单位换算器 1.0");
        EXPECT_EQ(catalogue(), c.catalogueAfter);
        EXPECT_EQ(view().tabs, QStringList{"Z"});
        EXPECT_EQ(form->CurUnitType, find("Z"));
        // Z stays current with its failing unit z0, so the error does not roll back the selection.
        EXPECT_EQ(form->CurUnit, find("Z")->FindUnit("z0"));
    }
}

} // namespace
