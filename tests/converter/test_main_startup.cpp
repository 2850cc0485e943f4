// Start-up of Velmorin through its entry routine: Unit.XML missing, normal, hidden groups,
// malformed, a rate of 0, and the example catalogue.
#include "Application.h"
#include "GuiTest.h"
#include "Main.h"
#include "MainFixture.h"
#include "Unitmanager.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QTabBar>
#include <QTest>
#include <QTimer>

#include <functional>

using namespace testsupport;

namespace {

// Expected main-window title. The same string is also the caption of the error boxes checked
// below.
const QString Title = QStringLiteral("Torvane单位换算器 1.0");

// Texts of all rows of a list, from top to bottom.
QStringList lines(const QListWidget *list)
{
    QStringList out;
    for (int i = 0; i < list->count(); ++i)
        out << list->item(i)->text();
    return out;
}

// Captions of the tabs in order, as the tab control reports them.
QStringList tabs(const TfmMain &form)
{
    QStringList out;
    for (int i = 0; i < form.ConvFamilies->Count(); ++i)
        out << QString::fromStdString(form.ConvFamilies->Caption(i));
    return out;
}

// True when any top-level main form is visible. The OK answer calls this at the moment a box is
// shown, to learn whether the main window came first.
bool mainWindowShown()
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (dynamic_cast<TfmMain *>(w) && w->isVisible())
            return true;
    return false;
}

void click(QListWidget *list, int row)
{
    // Clicks the centre of the row's rectangle in viewport coordinates, the path a user's click
    // takes, so the list's own selection handling runs.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(row)).center());
}

// Fixture that runs the entry routine against a temporary program folder. Unit.XML is written
// there through TempPath before each run.
class MainStartup : public ProgramFolderTest {
protected:
    void writeCatalogue(const QByteArray &body)
    {
        // The file is closed when this QFile goes out of scope, so the catalogue is complete
        // before run reads it. If the file cannot be opened, the ASSERT returns from this helper
        // only.
        QFile file(TempPath("Unit.XML"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n" + body);
    }

    // Runs the entry routine; once the main window is up, inspect looks at it and the
    // window is closed. Yields the routine's exit code.
    int run(const std::function<void(TfmMain &)> &inspect)
    {
        // The routine blocks in its event loop, so the inspection runs from a 10 ms timer inside
        // that loop. It waits while any modal box is open, so start-up boxes are answered first,
        // and done limits inspect to a single call.
        QTimer poll;
        bool done = false;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            if (done || !fmMain || !fmMain->isVisible() || QApplication::activeModalWidget())
                return;
            done = true;
            shown = true;
            inspect(*fmMain);
            // Closing the main window is expected to end the routine, whose exit code run then
            // returns.
            fmMain->close();
        });
        poll.start(10);
        return RunVelmorin();
    }

    // An OK answer that notes whether the main window was already showing.
    ModalAnswerer::Answer okNotingWindow()
    {
        // Answers a box with OK after noting whether the main window was already visible. Tests
        // use windowBeforeBox to show that start-up boxes appear before the window.
        return [this](QWidget *modal) {
            windowBeforeBox = mainWindowShown();
            Press(QMessageBox::Ok)(modal);
        };
    }

    // Set once the inspection has run, that is, once the main window was seen with no box open.
    // Tests clear it between runs.
    bool shown = false;
    bool windowBeforeBox = false;
};

TEST_F(MainStartup, WithoutUnitXmlTheWarningComesFirstAndTheViewIsEmpty)
{
    // Both a missing file and a folder under that name must count as no catalogue.
    for (bool folder : {false, true}) {
        SCOPED_TRACE(folder ? "a folder named Unit.XML" : "no Unit.XML");
        if (folder) {
            ASSERT_TRUE(QDir(tmp.path()).mkdir("Unit.XML"));
        }
        // Clears the boxes recorded and the answers queued by the previous pass.
        modals.Reset();
        shown = false;
        modals.Expect(okNotingWindow());
        const int code = run([](TfmMain &form) {
            EXPECT_EQ(form.windowTitle(), Title);
            EXPECT_EQ(form.Manager->UnitTypes.Count(), 0);
            EXPECT_EQ(form.ConvFamilies->Count(), 0);
            EXPECT_EQ(form.ConvTypes->count(), 0);
            EXPECT_EQ(form.ConvResults->count(), 0);
            // The label reads 千克 even though no group exists, so its text does not come from the
            // catalogue here.
            EXPECT_EQ(form.lbMainUnit->text(), "千克");
            EXPECT_EQ(form.ConvValue->text(), "1");
            for (int i = 0; i < 3; ++i)
                EXPECT_EQ(form.StatusBar->PanelText(i), "") << "panel " << i;
            EXPECT_EQ(form.FormStyle(), fsNormal);
            EXPECT_EQ(form.CurUnitType, nullptr);
        });
        EXPECT_EQ(code, 0);
        EXPECT_TRUE(shown);
        // The warning must be answered before the main window appears.
        EXPECT_FALSE(windowBeforeBox);
        ASSERT_EQ(modals.Boxes().size(), 1u);
        EXPECT_EQ(modals.Boxes()[0].title, "警告");
        EXPECT_EQ(modals.Boxes()[0].text, "单位文件丢失,请您检查！");
        EXPECT_EQ(modals.Boxes()[0].icon, QMessageBox::NoIcon);
        EXPECT_EQ(modals.Boxes()[0].buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
        // The routine leaves its main form behind. It is deleted and the pointer cleared so the
        // next pass starts without one.
        delete fmMain;
        fmMain = nullptr;
    }
}

TEST_F(MainStartup, NormalStartShowsTheFirstGroupWithResultsForOne)
{
    for (const char *style : {"fsNormal", "fsStayOnTop"}) {
        SCOPED_TRACE(style);
        // The first group is hidden and has a rate of 0. Hidden groups get no tab, so that rate is
        // never used and no error box appears.
        writeCatalogue(QByteArray("<TManager IsAtTop=\"") + style + "\">"
                       "<TUnitType Name=\"隐藏\" InternationalUnit=\"克\" Visible=\"UnVisible\" Remark=\"\">"
                       "<TUnit Name=\"克\" Dynameter=\"0\" Remark=\"\"/></TUnitType>"
                       "<TUnitType Name=\"长度\" InternationalUnit=\"米\" Visible=\"IsVisible\" Remark=\"\">"
                       "<TUnit Name=\"米\" Dynameter=\"1\" Remark=\"\"/>"
                       "<TUnit Name=\"英尺\" Dynameter=\"3.2808398950131235\" Remark=\"\"/></TUnitType>"
                       "<TUnitType Name=\"质量\" InternationalUnit=\"千克\" Visible=\"IsVisible\" Remark=\"\">"
                       "<TUnit Name=\"千克\" Dynameter=\"1\" Remark=\"\"/></TUnitType>"
                       "</TManager>");
        const bool onTop = std::string(style) == "fsStayOnTop";
        const int code = run([&](TfmMain &form) {
            EXPECT_EQ(tabs(form), QStringList({"长度", "质量"}));
            EXPECT_EQ(form.ConvFamilies->TabIndex(), 0);
            ASSERT_NE(form.CurUnitType, nullptr);
            EXPECT_EQ(form.CurUnitType->Name, "长度");
            EXPECT_EQ(form.CurUnit, form.CurUnitType->Units[0]);
            EXPECT_EQ(form.ConvTypes->selectedItems().size(), 0);
            EXPECT_EQ(lines(form.ConvTypes), QStringList({"米", "英尺"}));
            // Each line is the amount, two spaces and the unit name. The rate 3.2808398950131235
            // is shown with 15 significant digits, as 3.28083989501312.
            EXPECT_EQ(lines(form.ConvResults), QStringList({"1  米", "3.28083989501312  英尺"}));
            EXPECT_EQ(form.lbMainUnit->text(), "米");
            EXPECT_EQ(form.StatusBar->PanelText(1), "米");
            EXPECT_EQ(form.StatusBar->PanelText(2), "倍率:1");
            EXPECT_EQ(form.FormStyle(), onTop ? fsStayOnTop : fsNormal);
            EXPECT_EQ(form.windowFlags().testFlag(Qt::WindowStaysOnTopHint), onTop);

            // Typing right after start changes nothing until a unit line is highlighted.
            form.ConvValue->setText("2");
            EXPECT_EQ(lines(form.ConvResults), QStringList({"1  米", "3.28083989501312  英尺"}));
            click(form.ConvTypes, 1);
            EXPECT_EQ(lines(form.ConvResults), QStringList({"0.6096  米", "2  英尺"}));
        });
        EXPECT_EQ(code, 0);
        EXPECT_TRUE(shown);
        EXPECT_TRUE(modals.Boxes().empty());
        delete fmMain;
        fmMain = nullptr;
        shown = false;
    }
}

TEST_F(MainStartup, AllGroupsHiddenGivesTheEmptyViewWithoutWarning)
{
    for (const char *style : {"fsNormal", "fsStayOnTop"}) {
        SCOPED_TRACE(style);
        // A single hidden group: the manager holds it but no tab is made, and unlike a missing
        // file this brings no warning.
        writeCatalogue(QByteArray("<TManager IsAtTop=\"") + style + "\">"
                       "<TUnitType Name=\"长度\" InternationalUnit=\"米\" Visible=\"UnVisible\" Remark=\"\">"
                       "<TUnit Name=\"米\" Dynameter=\"1\" Remark=\"\"/></TUnitType></TManager>");
        const bool onTop = std::string(style) == "fsStayOnTop";
        EXPECT_EQ(run([&](TfmMain &form) {
                      EXPECT_EQ(form.Manager->UnitTypes.Count(), 1);
                      EXPECT_EQ(form.ConvFamilies->Count(), 0);
                      EXPECT_EQ(form.ConvTypes->count(), 0);
                      EXPECT_EQ(form.ConvResults->count(), 0);
                      EXPECT_EQ(form.lbMainUnit->text(), "千克");
                      EXPECT_EQ(form.StatusBar->PanelText(1), "");
                      EXPECT_EQ(form.FormStyle(), onTop ? fsStayOnTop : fsNormal);
                  }),
                  0);
        EXPECT_TRUE(shown);
        EXPECT_TRUE(modals.Boxes().empty());
        delete fmMain;
        fmMain = nullptr;
        shown = false;
    }
}

TEST_F(MainStartup, UnreadableUnitXmlEndsWithOneErrorBoxAndNoWindow)
{
    struct Row {
        const char *what;
        QByteArray body;
        QString message; // empty: the parser's own wording
    };
    // Three catalogues that fail to load: broken XML, a rate that is not a number, and a group
    // lacking its Remark attribute.
    const Row rows[] = {
        {"not XML", "<TManager><TUnitType", {}},
        {"rate not a number",
         "<TManager><TUnitType Name=\"长度\" InternationalUnit=\"米\" Visible=\"IsVisible\" Remark=\"\">"
         "<TUnit Name=\"米\" Dynameter=\"abc\" Remark=\"\"/></TUnitType></TManager>",
         "'abc' is not a valid floating point value"},
        {"attribute missing",
         "<TManager><TUnitType Name=\"长度\" InternationalUnit=\"米\" Visible=\"IsVisible\"/></TManager>", {}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        writeCatalogue(row.body);
        modals.Reset();
        modals.Expect(okNotingWindow());
        // There is nothing to inspect. The window must never show, so shown stays false.
        const int code = run([](TfmMain &) {});
        EXPECT_EQ(code, 0);
        EXPECT_FALSE(shown);
        EXPECT_FALSE(windowBeforeBox);
        // The routine ends without creating a main form at all. The single error box carries the
        // program title and the critical icon.
        EXPECT_EQ(fmMain, nullptr);
        EXPECT_EQ(vcl::Application->MainForm(), nullptr);
        ASSERT_EQ(modals.Boxes().size(), 1u);
        EXPECT_EQ(modals.Boxes()[0].title, Title);
        EXPECT_EQ(modals.Boxes()[0].icon, QMessageBox::Critical);
        EXPECT_EQ(modals.Boxes()[0].buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
        // Only the rate case has a fixed wording. For the other two, any non-empty text passes.
        if (row.message.isEmpty()) {
            EXPECT_FALSE(modals.Boxes()[0].text.isEmpty());
        } else {
            EXPECT_EQ(modals.Boxes()[0].text, row.message);
        }
    }
}

TEST_F(MainStartup, RateZeroAtStartShowsTheErrorAndTheWindowStillOpens)
{
    // The first unit, 零, has rate 0 and becomes the current unit at start, so the first
    // computation fails.
    writeCatalogue("<TManager><TUnitType Name=\"长度\" InternationalUnit=\"米\" Visible=\"IsVisible\" Remark=\"\">"
                   "<TUnit Name=\"零\" Dynameter=\"0\" Remark=\"\"/>"
                   "<TUnit Name=\"米\" Dynameter=\"1\" Remark=\"\"/></TUnitType></TManager>");
    modals.Expect(okNotingWindow());
    const int code = run([](TfmMain &form) {
        EXPECT_EQ(tabs(form), QStringList({"长度"}));
        EXPECT_EQ(lines(form.ConvTypes), QStringList({"零", "米"}));
        // The error leaves the result list empty, while the panels still show the failing unit and
        // its rate.
        EXPECT_EQ(form.ConvResults->count(), 0);
        EXPECT_EQ(form.StatusBar->PanelText(1), "零");
        EXPECT_EQ(form.StatusBar->PanelText(2), "倍率:0");
        click(form.ConvTypes, 1);
        // With 米 highlighted, the amount 1 converts normally: 1 × 0 gives 0 零.
        EXPECT_EQ(lines(form.ConvResults), QStringList({"0  零", "1  米"}));
    });
    EXPECT_EQ(code, 0);
    EXPECT_TRUE(shown);
    // The error box comes before the main window is shown, and the window still opens after it.
    EXPECT_FALSE(windowBeforeBox);
    ASSERT_EQ(modals.Boxes().size(), 1u);
    EXPECT_EQ(modals.Boxes()[0].text, "Invalid floating point operation");
    EXPECT_EQ(modals.Boxes()[0].title, Title);
}

TEST_F(MainStartup, ExampleCatalogueConvertsWithExactRates)
{
    // The example catalogue shipped with the program, copied into the temporary folder as its
    // Unit.XML.
    ASSERT_TRUE(QFile::copy(QStringLiteral(VELMORIN_EXAMPLES "/Unit.XML"), TempPath("Unit.XML")));
    EXPECT_EQ(run([](TfmMain &form) {
                  EXPECT_EQ(tabs(form), QStringList({"长度", "质量", "压力", "能量", "功率", "流量"}));
                  struct Row {
                      int tab;
                      const char *unit;
                      const char *reference;
                  };
                  const Row rows[] = {
                      {0, "英尺", "0.3048  米"},         {0, "英寸", "0.0254  米"},
                      {1, "磅", "0.45359237  千克"},     {2, "标准大气压", "101325  帕"},
                      {0, "英里", "1609.344  米"},       {3, "卡(国际)", "4.1868  焦耳"},
                      {3, "千瓦时", "3600000  焦耳"},    {4, "英制马力", "745.69987158227  瓦"},
                  };
                  // For each row, the tab is clicked only when it is not already current, then the
                  // unit is found by exact name and clicked. The first result line must read the
                  // exact reference amount; for example, 1 英尺 gives 0.3048 米. Tab 0 comes back
                  // after tabs 1 and 2, so switching in both directions is covered.
                  for (const Row &row : rows) {
                      QTabBar *bar = form.ConvFamilies->Tabs();
                      if (bar->currentIndex() != row.tab)
                          QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(row.tab).center());
                      const auto found = form.ConvTypes->findItems(row.unit, Qt::MatchExactly);
                      ASSERT_EQ(found.size(), 1) << row.unit;
                      click(form.ConvTypes, form.ConvTypes->row(found[0]));
                      EXPECT_EQ(form.ConvResults->item(0)->text(), row.reference);
                  }
              }),
              0);
    EXPECT_TRUE(shown);
}

} // namespace
