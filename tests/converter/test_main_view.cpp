// The conversion view: refills, results, highlight rules, floating-point errors, up-down,
// hints and layout. The catalogue is built in memory after a start without Unit.XML.
#include "Application.h"
#include "Exceptions.h"
#include "GuiTest.h"
#include "Main.h"
#include "MainFixture.h"
#include "Shell.h"
#include "Unitmanager.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QScreen>
#include <QStatusTipEvent>
#include <QTabBar>
#include <QTest>
#include <QToolButton>

#include <memory>
#include <vector>

using namespace testsupport;

// QRect lives in the global namespace, so a PrintTo defined there is found by GoogleTest. Failed
// rectangle comparisons then print as x, y, width, height.
void PrintTo(const QRect &r, std::ostream *out)
{
    *out << r.x() << ", " << r.y() << ", " << r.width() << ", " << r.height();
}

namespace {

TEST_F(MainView, ResultLinesGiveTheAmountInEveryUnitOfTheGroup)
{
    // group adds a group with its base unit and (name, rate) pairs to the in-memory catalogue. The
    // fill then shows tab 0 with its first unit current and no line highlighted.
    group("长度", "米", {{"米", 1}, {"厘米", 100}, {"英尺", 3.28083989501312}, {"千米", 0.001}});
    form->FillConvFamilies(0, 0);
    // Results for amount 1 of the first unit: each line is 1 times that unit's rate, for example
    // 100 厘米 and 0.001 千米.
    EXPECT_EQ(results(), QStringList({"1  米", "100  厘米", "3.28083989501312  英尺", "0.001  千米"}));
    EXPECT_EQ(panel(1), "米");
    EXPECT_EQ(panel(2), "倍率:1");

    struct Row {
        int line;
        const char *amount;
        QStringList expected;
        const char *rate;
    };
    // Each row highlights a line, then types an amount in that unit. For 英尺, 2 / 3.28083989501312
    // gives 0.609600000000001 米, the last digit coming from the rate's rounding. For 千米, -1.5 /
    // 0.001 gives -1500 米. For 厘米, 0.001 / 100 prints as 1E-5, because small values switch to
    // exponent form with a capital E.
    const Row rows[] = {
        {2, "2", {"0.609600000000001  米", "60.9600000000001  厘米", "2  英尺", "0.000609600000000001  千米"},
         "倍率:3.28083989501312"},
        {3, "-1.5", {"-1500  米", "-150000  厘米", "-4921.25984251968  英尺", "-1.5  千米"}, "倍率:0.001"},
        {1, "1e-3", {"1E-5  米", "0.001  厘米", "3.28083989501312E-5  英尺", "1E-8  千米"}, "倍率:100"},
    };
    for (const Row &row : rows) {
        highlight(row.line);
        form->ConvValue->setText(row.amount);
        EXPECT_EQ(results(), row.expected) << row.amount;
        EXPECT_EQ(panel(1), form->ConvTypes->item(row.line)->text());
        // Panel 2 shows the highlighted unit's rate after 倍率:.
        EXPECT_EQ(panel(2), row.rate);
    }
}

TEST_F(MainView, AmountRecomputesOnlyWhileAUnitLineIsHighlighted)
{
    group("质量", "千克", {{"千克", 1}, {"克", 1000}});
    group("长度", "米", {{"米", 1}, {"毫米", 1000}});
    form->FillConvFamilies(0, 0);
    // A fill leaves no line highlighted, which is what keeps typing from recomputing.
    EXPECT_EQ(form->ConvTypes->selectedItems().size(), 0) << "a line is highlighted after the fill";

    form->ConvValue->selectAll();
    // The 5 replaces the selected 1, yet the results still show amount 1.
    QTest::keyClicks(form->ConvValue, "5");
    EXPECT_EQ(results(), QStringList({"1  千克", "1000  克"})) << "typing without a highlighted line recomputed";

    // Highlighting 克 applies the amount 5 to that unit: 5 / 1000 gives 0.005 千克. Typing 0 after
    // the 5 then makes the amount 50.
    highlight(1);
    EXPECT_EQ(form->CurUnit, form->CurUnitType->Units[1]);
    EXPECT_EQ(results(), QStringList({"0.005  千克", "5  克"}));
    QTest::keyClicks(form->ConvValue, "0");
    EXPECT_EQ(results(), QStringList({"0.05  千克", "50  克"}));

    // Keyboard highlight.
    form->ConvTypes->setFocus();
    // Up moves the highlight to 千克 and recomputes 50 in that unit.
    QTest::keyClick(form->ConvTypes, Qt::Key_Up);
    EXPECT_EQ(results(), QStringList({"50  千克", "50000  克"}));

    // A change of tab clears the highlight: the amount no longer recomputes.
    selectTab(1);
    EXPECT_EQ(form->CurUnitType->Name, "长度");
    // The tab change recomputes once for the new group's first unit, with the amount still 50, and
    // then drops the highlight.
    EXPECT_EQ(results(), QStringList({"50  米", "50000  毫米"}));
    EXPECT_EQ(form->ConvTypes->selectedItems().size(), 0);
    form->ConvValue->setText("2");
    EXPECT_EQ(results(), QStringList({"50  米", "50000  毫米"}));
}

TEST_F(MainView, OnlyARefillTakesTheHighlightOffTheUnitList)
{
    group("长度", "米", {{"米", 1}, {"厘米", 100}, {"千米", 0.001}});
    form->FillConvFamilies(0, 0);
    QListWidget *list = form->ConvTypes;
    auto highlighted = [list] {
        const QList<QListWidgetItem *> selected = list->selectedItems();
        return selected.isEmpty() ? -1 : list->row(selected.first());
    };
    auto click = [list](int row, Qt::KeyboardModifiers modifiers) {
        QTest::mouseClick(list->viewport(), Qt::LeftButton, modifiers, list->visualItemRect(list->item(row)).center());
    };
    // Each modified click must still select exactly one line. A second click on a line keeps it
    // highlighted instead of toggling it off, and Shift does not extend the selection to a range.
    for (Qt::KeyboardModifiers modifiers : {Qt::KeyboardModifiers(Qt::ControlModifier), Qt::KeyboardModifiers(Qt::ShiftModifier),
                                            Qt::KeyboardModifiers(Qt::AltModifier), Qt::ControlModifier | Qt::ShiftModifier}) {
        SCOPED_TRACE(modifiers.toInt());
        for (int row : {1, 1, 2, 0}) {
            click(row, modifiers);
            EXPECT_EQ(highlighted(), row);
        }
    }
    list->setFocus();
    // Ctrl+Space on the current line keeps it selected. Ctrl+Down moves only the current line, and
    // Ctrl+Space then selects it.
    QTest::keyClick(list, Qt::Key_Space, Qt::ControlModifier);
    EXPECT_EQ(highlighted(), 0) << "Ctrl+Space";
    QTest::keyClick(list, Qt::Key_Down, Qt::ControlModifier);
    QTest::keyClick(list, Qt::Key_Space, Qt::ControlModifier);
    EXPECT_EQ(highlighted(), 1) << "Ctrl+Down, Ctrl+Space";
    for (Qt::KeyboardModifiers modifiers : {Qt::KeyboardModifiers(), Qt::KeyboardModifiers(Qt::ControlModifier)}) {
        // Clicks in the empty space below the last line, plain or with Ctrl, keep the highlight
        // where it is.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, modifiers, {5, list->viewport()->height() - 5});
        EXPECT_EQ(highlighted(), 1) << "a click below the last line";
    }

    // The amount still recomputes, against the highlighted unit.
    form->ConvValue->setText("3");
    // The highlight is on 厘米, so 3 厘米 gives 0.03 米 and 3E-5 千米.
    EXPECT_EQ(results(), QStringList({"0.03  米", "3  厘米", "3E-5  千米"}));
    form->FillConvFamilies(0, 0);
    EXPECT_EQ(highlighted(), -1);
}

TEST_F(MainView, OnlyThePrimaryButtonMovesTheHighlight)
{
    group("长度", "米", {{"米", 1}, {"厘米", 100}, {"千米", 0.001}});
    form->FillConvFamilies(0, 0);
    // The same rules hold for the result list, whose highlight also moves the current unit.
    for (QListWidget *list : {static_cast<QListWidget *>(form->ConvTypes), static_cast<QListWidget *>(form->ConvResults)}) {
        SCOPED_TRACE(list->objectName().toStdString());
        auto at = [list](int row) { return list->visualItemRect(list->item(row)).center(); };
        // The state compared is the highlighted row, the current row and the index of the current
        // unit in its group, each -1 when absent.
        auto state = [&] {
            const QList<QListWidgetItem *> selected = list->selectedItems();
            return std::vector<int>{selected.isEmpty() ? -1 : list->row(selected.first()), list->currentRow(),
                                    form->CurUnit ? form->CurUnitType->Units.IndexOf(form->CurUnit) : -1};
        };
        for (bool withHighlight : {false, true}) {
            if (withHighlight)
                QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at(0));
            const std::vector<int> before = state();
            for (Qt::MouseButton button : {Qt::RightButton, Qt::MiddleButton}) {
                QTest::mouseClick(list->viewport(), button, {}, at(1));
                QTest::mouseClick(list->viewport(), button, Qt::ControlModifier, at(2));
                QTest::mouseDClick(list->viewport(), button, {}, at(1));
                QTest::mousePress(list->viewport(), button, {}, at(1));
                QMouseEvent move(QEvent::MouseMove, at(2), list->viewport()->mapToGlobal(at(2)), Qt::NoButton, button, {});
                QApplication::sendEvent(list->viewport(), &move);
                QTest::mouseRelease(list->viewport(), button, {}, at(2));
                EXPECT_EQ(state(), before) << "button " << button << (withHighlight ? ", line 0 highlighted" : "");
            }
        }
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at(2));
        EXPECT_EQ(state()[0], 2) << "the primary button still moves it";
    }
}

TEST_F(MainView, AmountHasNoLengthLimit)
{
    group("长度", "米", {{"米", 1}, {"厘米", 100}});
    form->FillConvFamilies(0, 0);
    highlight(0);
    // 40000 leading zeros followed by 2, pasted from the clipboard so a user's input path is used.
    // The amount is read as 2, and the clipboard is cleared afterwards.
    const QString amount = QString(40000, QLatin1Char('0')) + QStringLiteral("2");
    QGuiApplication::clipboard()->setText(amount);
    form->ConvValue->selectAll();
    form->ConvValue->paste();
    QGuiApplication::clipboard()->clear();
    EXPECT_EQ(form->ConvValue->text(), amount);
    EXPECT_EQ(results(), QStringList({"2  米", "200  厘米"}));
}

TEST_F(MainView, AmountThatIsNoNumberCountsAsOne)
{
    group("长度", "米", {{"米", 1}, {"厘米", 100}});
    form->FillConvFamilies(0, 0);
    highlight(0);
    // Each text is set after 7 so that a change is seen. Empty text, letters, a trailing letter, a
    // blank, a comma decimal and a double minus all convert as amount 1.
    for (const char *text : {"", "abc", "1x", " ", "1,5", "--1"}) {
        form->ConvValue->setText("7");
        form->ConvValue->setText(text);
        EXPECT_EQ(results(), QStringList({"1  米", "100  厘米"})) << '"' << text << '"';
    }
}

TEST_F(MainView, FloatingPointErrorsAreShownAndStopAtTheFailingLine)
{
    struct Row {
        // line is the line highlighted to cause the error, good is a line that computes normally
        // afterwards, and kept holds the result lines left when computation stops.
        std::vector<U> units;
        int line, good;
        bool fillFails; // the first unit is the failing one
        const char *amount;
        const char *message;
        QStringList kept;
        const char *rate;
    };
    // In the last row, highlighting a (rate 1e-300) with amount 1 gives 1 / 1e-300 = 1E300 for b
    // and 1 for a. Then 1E300 × 1e300 overflows at c, so only those two lines remain and d is
    // never reached.
    const Row rows[] = {
        {{{"a", 0}, {"b", 1}}, 0, 1, true, "1", "Invalid floating point operation", {}, "倍率:0"},
        {{{"a", 1}, {"b", 0}}, 1, 0, false, "1", "Floating point division by zero", {}, "倍率:0"},
        {{{"a", 1}, {"b", 0}}, 1, 0, false, "0", "Invalid floating point operation", {}, "倍率:0"},
        {{{"b", 1}, {"a", 1e-300}, {"c", 1e300}, {"d", 1}}, 1, 0, false, "1", "Floating point overflow",
         {"1E300  b", "1  a"}, "倍率:1E-300"},
    };
    int n = 0;
    for (const Row &row : rows) {
        SCOPED_TRACE(row.message);
        // Each row adds its own group, named 组0, 组1 and so on. Since all groups are visible, n is
        // that group's tab.
        const std::string name = "组" + std::to_string(n);
        group(name, "", row.units);
        // A refill passes the error on to its caller.
        if (row.fillFails)
            EXPECT_THROW(form->FillConvFamilies(n, 0), vcl::EInvalidOp);
        else
            form->FillConvFamilies(n, 0);
        ++n;
        // Cleared so the box count below covers only this row. The amount is set before the
        // highlight, so the error arises on highlighting.
        modals.Reset();
        form->ConvValue->setText(row.amount);
        modals.Expect(Press(QMessageBox::Ok));
        highlight(row.line);
        ASSERT_EQ(modals.Boxes().size(), 1u);
        EXPECT_EQ(modals.Boxes()[0].text, row.message);
        EXPECT_EQ(modals.Boxes()[0].title, "Torvane单位换算器 1.0");
        EXPECT_EQ(modals.Boxes()[0].icon, QMessageBox::Critical);
        // Lines before the failing one stay, and the panels still name the failing unit and its
        // rate.
        EXPECT_EQ(results(), row.kept);
        EXPECT_EQ(panel(1), row.units[row.line].name);
        EXPECT_EQ(panel(2), row.rate);

        // The program goes on: another line computes normally.
        highlight(row.good);
        // No further box appears, and every unit of the group gets a line again.
        EXPECT_EQ(modals.Boxes().size(), 1u);
        EXPECT_EQ(results().size(), static_cast<int>(row.units.size()));
        form->ConvValue->setText("1");
    }
}

TEST_F(MainView, ChangingTabShowsThatGroupWithItsFirstUnitCurrent)
{
    group("长度", "米", {{"米", 1}, {"厘米", 100}});
    // An empty group, plus a hidden one that gets no tab, so 压力 ends up on tab 2.
    group("空组", "无", {});
    group("隐藏", "克", {{"克", 1}}, false);
    group("压力", "帕", {{"千帕", 0.001}, {"帕", 1}});
    form->FillConvFamilies(0, 0);
    ASSERT_EQ(form->ConvFamilies->Count(), 3);
    EXPECT_EQ(form->ConvFamilies->Caption(2), "压力");
    EXPECT_EQ(form->lbMainUnit->text(), "米");

    selectTab(1); // a group without units: the panels keep the unit shown before
    EXPECT_EQ(form->CurUnitType->Name, "空组");
    EXPECT_EQ(form->CurUnit, nullptr);
    EXPECT_EQ(form->ConvTypes->count(), 0);
    EXPECT_EQ(results(), QStringList());
    EXPECT_EQ(form->lbMainUnit->text(), "无");
    EXPECT_EQ(panel(1), "米");
    EXPECT_EQ(panel(2), "倍率:1");

    selectTab(2);
    // Its first unit becomes current: 1 千帕 is 1000 帕, with no line highlighted.
    EXPECT_EQ(form->CurUnit, form->CurUnitType->Units[0]);
    EXPECT_EQ(lines(form->ConvTypes), QStringList({"千帕", "帕"}));
    EXPECT_EQ(results(), QStringList({"1  千帕", "1000  帕"}));
    EXPECT_EQ(panel(1), "千帕");
    EXPECT_EQ(form->ConvTypes->selectedItems().size(), 0);
}

TEST_F(MainView, RefillSelectsTheGivenTabAndKeepsTheViewWhenNoGroupIsVisible)
{
    TUnitType *length = group("长度", "米", {{"米", 1}, {"厘米", 100}});
    TUnitType *mass = group("质量", "千克", {{"千克", 1}});
    form->FillConvFamilies(1, 0);
    EXPECT_EQ(form->ConvFamilies->TabIndex(), 1);
    EXPECT_EQ(form->CurUnitType, mass);

    // The first argument picks the tab. With two tabs, 2 is out of range and tab 0 is taken
    // instead.
    form->FillConvFamilies(2, 0); // past the last tab: the first one
    EXPECT_EQ(form->ConvFamilies->TabIndex(), 0);
    EXPECT_EQ(form->CurUnitType, length);

    highlight(1);
    length->Visible = false;
    mass->Visible = false;
    // With both groups hidden, the refill makes no tabs but keeps the current group, unit, lists,
    // label and panels: 1 厘米 still reads 0.01 米.
    form->FillConvFamilies(0, 0);
    EXPECT_EQ(form->ConvFamilies->Count(), 0);
    EXPECT_EQ(form->CurUnitType, length);
    EXPECT_EQ(form->CurUnit, length->Units[1]);
    EXPECT_EQ(lines(form->ConvTypes), QStringList({"米", "厘米"}));
    EXPECT_EQ(results(), QStringList({"0.01  米", "1  厘米"}));
    EXPECT_EQ(form->lbMainUnit->text(), "米");
    EXPECT_EQ(panel(1), "厘米");
}

TEST_F(MainView, NamesWithLineBreaksOrAmpersandsStayOneTabAndOneLine)
{
    group("R&D", "x", {{"a", 1}});
    group("长\n度", "米", {{"米\r\n尺", 1}, {"厘米", 100}});
    form->FillConvFamilies(1, 0);
    ASSERT_EQ(form->ConvFamilies->Count(), 2);
    EXPECT_EQ(form->ConvFamilies->Caption(0), "R&D");
    // Shown as written, with no access key.
    const QString shown = form->ConvFamilies->Tabs()->tabText(0);
    // The tab shows the & doubled, so it has no access key and reads R&D once the doubling is
    // undone.
    EXPECT_EQ(QKeySequence::mnemonic(shown), QKeySequence());
    EXPECT_EQ(QString(shown).replace(QStringLiteral("&&"), QStringLiteral("&")), "R&D");
    // Line breaks stay inside the caption, the unit line and the result line rather than splitting
    // them.
    EXPECT_EQ(form->ConvFamilies->Caption(1), "长\n度");
    EXPECT_EQ(form->CurUnitType->Name, "长\n度");
    EXPECT_EQ(lines(form->ConvTypes), QStringList({"米\r\n尺", "厘米"}));
    EXPECT_EQ(results(), QStringList({"1  米\r\n尺", "100  厘米"}));
    highlight(1);
    EXPECT_EQ(panel(1), "厘米");
    selectTab(0);
    EXPECT_EQ(form->CurUnitType->Name, "R&D");
}

TEST_F(MainView, UpDownStepsByOneWithinItsLimitsAndRecomputes)
{
    group("长度", "米", {{"米", 1}, {"厘米", 100}});
    form->FillConvFamilies(0, 0);
    highlight(1);
    // The up-down control's buttons are looked up by their object names, Up and Down.
    auto *up = form->ConvValueIncDec->findChild<QToolButton *>("Up");
    auto *down = form->ConvValueIncDec->findChild<QToolButton *>("Down");
    ASSERT_TRUE(up && down);
    QLineEdit *value = form->ConvValue;

    // Up steps 1 to 2, and the results follow: 2 厘米 is 0.02 米. The arrow keys in the amount field
    // step the same way.
    QTest::mouseClick(up, Qt::LeftButton);
    EXPECT_EQ(value->text(), "2");
    EXPECT_EQ(results(), QStringList({"0.02  米", "2  厘米"}));
    value->setFocus();
    QTest::keyClick(value, Qt::Key_Up);
    EXPECT_EQ(value->text(), "3");
    QTest::keyClick(value, Qt::Key_Down);
    QTest::keyClick(value, Qt::Key_Down);
    EXPECT_EQ(value->text(), "1");

    struct Row {
        const char *text;
        QToolButton *button;
        const char *expected;
    };
    // Steps stay within -32000 to 32000. Text outside that range, or not a whole number, is not
    // read; the step goes from the last position instead. So 40000 after -32000 gives -31999, 2.5
    // after 6 gives 7, and abc after 7 gives 6.
    const Row rows[] = {
        {"31999", up, "32000"},   {"32000", up, "32000"},  {"-31999", down, "-32000"},
        {"-32000", down, "-32000"}, {"40000", up, "-31999"}, // out of range: steps from the last position
        {"7", down, "6"},         {"2.5", up, "7"},         {"abc", down, "6"},
    };
    for (const Row &row : rows) {
        value->setText(row.text);
        QTest::mouseClick(row.button, Qt::LeftButton);
        EXPECT_EQ(value->text(), row.expected) << row.text;
    }
    // The last step left the amount at 6 厘米.
    EXPECT_EQ(results(), QStringList({"0.06  米", "6  厘米"}));
}

TEST_F(MainView, HintsGoToTheFirstPanelAndF1RunsHelp)
{
    // A menu item's status tip goes to panel 0.
    form->Save->showStatusText(form->MainMenu1);
    EXPECT_EQ(panel(0), "保存自定义中的修改内容");
    form->Option->showStatusText(form->MainMenu1);
    EXPECT_EQ(panel(0), "配置单位换算器");
    // Entering the amount field shows its hint in panel 0 and clears panel 1, which otherwise
    // holds the unit name.
    QEvent enter(QEvent::Enter);
    QApplication::sendEvent(form->ConvValue, &enter);
    EXPECT_EQ(panel(0), "倍率系数");
    EXPECT_EQ(panel(1), "");

    int helps = 0;
    QObject::connect(form->Help, &QAction::triggered, [&] { ++helps; });
    // Replaces the shell opener with one that does nothing for the scope of this test, and
    // restores the default when the scope ends.
    struct NoViewer {
        NoViewer() { vcl::SetShellOpener([](const std::string &) {}); }
        ~NoViewer() { vcl::SetShellOpener({}); }
    } noViewer; // the help command starts no viewer here
    // The window is made active before F1 is pressed in the amount field. The press must trigger
    // Help exactly once.
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    form->ConvValue->setFocus();
    QTest::keyClick(form->ConvValue, Qt::Key_F1);
    EXPECT_EQ(helps, 1);
}

TEST_F(MainView, WindowCarriesTheMainIconInThreeSizes)
{
    const QList<QSize> sizes = form->windowIcon().availableSizes();
    // Each of 16, 32 and 48 pixels must be among the icon's sizes.
    for (const QSize size : {QSize(16, 16), QSize(32, 32), QSize(48, 48)})
        EXPECT_TRUE(sizes.contains(size)) << size.width();
}

TEST_F(MainView, MenuHoldsTheDesignItemsInOrderWithF1AsTheOnlyShortcut)
{
    struct Item {
        QAction *member;
        const char *name;
        const char *caption; // "-": a separator
        const char *hint;
    };
    struct Menu {
        QMenu *member;
        const char *name;
        const char *caption;
        std::vector<Item> items;
    };
    TfmMain &f = *form;
    // Expected menu bar: four menus with their items, captions, access keys and status tips in
    // design order. Separators have the caption -.
    const Menu menus[] = {
        {f.N1, "N1", "文件(&F)",
         {{f.Save, "Save", "保存(&S)", "保存自定义中的修改内容"}, {f.N4, "N4", "-", ""}, {f.Exit, "Exit", "退出(&E)", ""}}},
        {f.U1, "U1", "自定义(&U)",
         {{f.AddUnit, "AddUnit", "增加单位(&A)...", ""},
          {f.EditUnit, "EditUnit", "单位修改(&E)...", ""},
          {f.DeleteUnit, "DeleteUnit", "删除单位(&D)", ""},
          {f.N7, "N7", "-", ""},
          {f.AddType, "AddType", "新建单位组(&N)...", ""},
          {f.EditType, "EditType", "单位组属性(&P)...", ""},
          {f.DeleteType, "DeleteType", "删除单位组(&D)", ""}}},
        {f.T1, "T1", "工具(&T)",
         {{f.C1, "C1", "复制结果到剪切板(&C)", ""}, {f.N6, "N6", "-", ""}, {f.Option, "Option", "选项(&O)...", "配置单位换算器"}}},
        {f.H1, "H1", "帮助(&H)", {{f.Help, "Help", "帮助(&H)", ""}, {f.N9, "N9", "-", ""}, {f.About, "About", "关于(&A)...", ""}}},
    };
    const QList<QAction *> bar = f.MainMenu1->actions();
    ASSERT_EQ(bar.size(), std::ssize(menus));
    for (int m = 0; m < bar.size(); ++m) {
        const Menu &menu = menus[m];
        SCOPED_TRACE(menu.name);
        EXPECT_EQ(bar[m]->menu(), menu.member);
        EXPECT_EQ(menu.member->objectName(), menu.name);
        EXPECT_EQ(bar[m]->text(), menu.caption);
        // Top-level menus carry no shortcut. Among the items, only Help carries F1, and every item
        // must be enabled.
        EXPECT_EQ(bar[m]->shortcut(), QKeySequence());
        const QList<QAction *> items = menu.member->actions();
        ASSERT_EQ(items.size(), std::ssize(menu.items));
        for (int i = 0; i < items.size(); ++i) {
            const Item &item = menu.items[static_cast<size_t>(i)];
            SCOPED_TRACE(item.name);
            const bool separator = std::string(item.caption) == "-";
            EXPECT_EQ(items[i], item.member);
            EXPECT_EQ(items[i]->objectName(), item.name);
            EXPECT_EQ(items[i]->isSeparator(), separator);
            if (!separator) {
                EXPECT_EQ(items[i]->text(), item.caption);
            }
            EXPECT_EQ(items[i]->statusTip(), item.hint);
            EXPECT_EQ(items[i]->shortcuts(), items[i] == f.Help ? QList<QKeySequence>{Qt::Key_F1} : QList<QKeySequence>{});
            EXPECT_TRUE(items[i]->isEnabled());
        }
    }
}

TEST_F(MainView, ControlsSitAtTheirDesignPlacesInsideTheTabPane)
{
    group("长度", "米", {{"米", 1}});
    form->FillConvFamilies(0, 0);
    QWidget *client = form->centralWidget();
    QWidget *tabs = form->ConvFamilies;
    QWidget *bar = form->StatusBar;
    const QColor face = form->palette().color(QPalette::Window);
    struct Placed {
        QWidget *control;
        QWidget *parent;
        QRect at; // of an auto-sized label: width 0 follows the text
        QString text = {}; // caption or text; null: none to check
        bool autoSize = false; // a label that grows to show its whole caption
        bool buttonFace = false; // the box is painted in the button-face colour
    };
    const Placed rows[] = {
        {form->ConvFamilies, client, {4, 1, 385, 365}},
        {form->Label1, tabs, {8, 32, 54, 12}, "国际单位;", true},
        {form->lbMainUnit, tabs, {63, 32, 0, 12}, "米", true},
        {form->ConvTypes, tabs, {8, 48, 174, 308}},
        {form->ConvValue, tabs, {192, 29, 167, 20}, "1"},
        {form->ConvValueIncDec, tabs, {359, 29, 16, 20}},
        {form->ConvResults, tabs, {192, 53, 183, 303}, {}, false, true},
        {form->StatusBar, client, {0, 368, 393, 19}},
        {bar->findChild<QWidget *>("Panel0"), bar, {0, 2, 150, 17}},
        {bar->findChild<QWidget *>("Panel1"), bar, {150, 2, 100, 17}, "米"},
        {bar->findChild<QWidget *>("Panel2"), bar, {250, 2, 100, 17}, "倍率:1"},
    };
    for (const Placed &row : rows) {
        ASSERT_NE(row.control, nullptr);
        SCOPED_TRACE(row.control->objectName().toStdString());
        // Position of the control relative to its expected parent, both mapped to the form,
        // together with its current size.
        const QRect at(row.control->mapTo(form.get(), QPoint()) - row.parent->mapTo(form.get(), QPoint()),
                       row.control->size());
        // For auto-sized labels, the expected size is widened to at least the label's size hint.
        const QSize size = row.autoSize ? row.at.size().expandedTo(row.control->sizeHint()) : row.at.size();
        EXPECT_EQ(at, QRect(row.at.topLeft(), size));
        if (!row.text.isNull()) {
            EXPECT_EQ(row.control->property("text").toString(), row.text);
        }
        // Among the lists and edit fields checked, only the result list paints its base in the
        // window colour.
        if (qobject_cast<QAbstractScrollArea *>(row.control) || qobject_cast<QLineEdit *>(row.control)) {
            EXPECT_EQ(row.control->palette().color(QPalette::Base) == face, row.buttonFace);
        }
    }

    // The amount and its up-down buttons lie inside the pane below the tabs, as far from its
    // top as the unit list is from its left.
    const QRect pane = form->ConvFamilies->DisplayRect();
    for (QWidget *control : {static_cast<QWidget *>(form->ConvValue), static_cast<QWidget *>(form->ConvValueIncDec)}) {
        EXPECT_TRUE(pane.contains(control->geometry())) << control->objectName().toStdString();
        // The gap above the amount field within the pane must equal the gap to the left of the
        // unit list.
        EXPECT_EQ(control->y() - pane.top(), form->ConvTypes->x() - pane.left());
    }

    // A client area of 393 x 387 below the menu, centred on the screen; the outer height may
    // shrink from 441 to 360.
    EXPECT_EQ(form->size(), QSize(393, form->MainMenu1->height() + 387));
    EXPECT_EQ(form->minimumSize(), QSize(393, form->height() - (441 - 360)));
    EXPECT_EQ(form->maximumSize(), QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX));
    // The frame's centre must lie within 1 pixel of the centre of the primary screen's available
    // area.
    const QPoint offset = form->frameGeometry().center() - QGuiApplication::primaryScreen()->availableGeometry().center();
    EXPECT_LE(offset.manhattanLength(), 1);
}

TEST_F(MainView, ResizingMovesAndStretchesTheAnchoredControls)
{
    const QSize minimum = form->minimumSize();
    EXPECT_EQ(minimum.width(), 393);
    const QRect types = form->ConvTypes->geometry(), value = form->ConvValue->geometry();
    const QRect updown = form->ConvValueIncDec->geometry(), res = form->ConvResults->geometry();
    const QRect label = form->lbMainUnit->geometry();
    EXPECT_EQ(types, QRect(8, 48, 174, 308));
    EXPECT_EQ(res, QRect(192, 53, 183, 303));

    // After growing by 100 x 50, the unit list stretches down and the amount field stretches
    // right. The up-down moves right, the result list stretches both ways, and the main-unit label
    // stays put.
    form->resize(form->width() + 100, form->height() + 50);
    QApplication::processEvents();
    EXPECT_EQ(form->ConvTypes->geometry(), types.adjusted(0, 0, 0, 50));
    EXPECT_EQ(form->ConvValue->geometry(), value.adjusted(0, 0, 100, 0));
    EXPECT_EQ(form->ConvValueIncDec->geometry(), updown.translated(100, 0));
    EXPECT_EQ(form->ConvResults->geometry(), res.adjusted(0, 0, 100, 50));
    EXPECT_EQ(form->lbMainUnit->geometry(), label);

    // A size below the minimum is clamped to the minimum.
    form->resize(100, 100);
    EXPECT_EQ(form->size(), minimum);
}

TEST_F(MainView, ChangingTheFormStyleKeepsTheWindowShown)
{
    for (TFormStyle style : {fsStayOnTop, fsNormal}) {
        // Changing a shown widget's window flags hides it in Qt, so the form must show itself
        // again after each style change.
        form->SetFormStyle(style);
        EXPECT_EQ(form->windowFlags().testFlag(Qt::WindowStaysOnTopHint), style == fsStayOnTop);
        EXPECT_TRUE(form->isVisible());
    }
}

TEST_F(MainView, TabVisitsTabsUnitsAndAmountOnly)
{
    group("长度", "米", {{"米", 1}});
    form->FillConvFamilies(0, 0);
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    form->ConvFamilies->Tabs()->setFocus();
    // Tab cycles from the tab bar to the unit list, then the amount, then back to the tab bar,
    // passing over the result list and the up-down.
    QWidget *expected[] = {form->ConvTypes, form->ConvValue, form->ConvFamilies->Tabs()};
    for (QWidget *next : expected) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget(), next) << next->objectName().toStdString();
    }
}

} // namespace
