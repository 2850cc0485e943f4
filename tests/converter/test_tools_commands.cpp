// Copying a result line, the help document, the About box and Exit.
#include "Application.h"
#include "GuiTest.h"
#include "Main.h"
#include "MainFixture.h"
#include "Maker.h"
#include "Shell.h"
#include "Unitmanager.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QMimeData>
#include <QTest>
#include <QTimer>

#include <functional>
#include <string>
#include <vector>

using namespace testsupport;

namespace {

// Returns the application's clipboard. Every check below reads that one shared clipboard, so
// whatever one case leaves there carries into the next until fillClipboard replaces it.
QClipboard *clipboard()
{
    return QGuiApplication::clipboard();
}

// Text and HTML from "another program".
void fillClipboard()
{
    // The clipboard takes ownership of the QMimeData, so it is not deleted here. Setting both text
    // and HTML lets a copy that only writes plain text be told apart from one that leaves the old
    // content in place.
    auto *data = new QMimeData;
    data->setText(QStringLiteral("别的程序的内容"));
    data->setHtml(QStringLiteral("<b>别的程序的内容</b>"));
    clipboard()->setMimeData(data);
    // Guards the later emptiness checks: if filling had failed, an empty clipboard afterwards
    // would prove nothing.
    ASSERT_FALSE(clipboard()->text().isEmpty());
}

// Passes only when the copy cleared the clipboard completely, with no text and no formats, so
// leftover HTML from fillClipboard also fails.
void expectClipboardEmpty()
{
    EXPECT_EQ(clipboard()->text(), QString());
    const QMimeData *data = clipboard()->mimeData();
    EXPECT_TRUE(!data || data->formats().isEmpty()) << data->formats().join(' ').toStdString();
}

class ToolsCommands : public MainView {
protected:
    void SetUp() override
    {
        MainView::SetUp();
        // Routes every shell open into the opened list instead of launching anything, so the Help
        // tests can compare the requested paths.
        vcl::SetShellOpener([this](const std::string &path) { opened.push_back(path); });
    }
    void TearDown() override
    {
        // The opener lambda captures this, so it is cleared before the fixture goes away.
        // Otherwise a later call would reach a destroyed test object.
        vcl::SetShellOpener({});
        MainView::TearDown();
    }

    void clickResult(int row, Qt::KeyboardModifiers modifiers = {})
    {
        QListWidget *list = form->ConvResults;
        // Clicks the centre of the row's rectangle on the viewport, where item views receive mouse
        // events. The modifiers let a caller Ctrl-click a row that is already selected.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, modifiers, list->visualItemRect(list->item(row)).center());
        ASSERT_TRUE(list->item(row)->isSelected());
    }

    // Paths handed to the shell opener, in call order.
    std::vector<std::string> opened;
};

TEST_F(ToolsCommands, CopyWithoutASelectedLineLeavesTheClipboardEmpty)
{
    {
        SCOPED_TRACE("empty result list");
        ASSERT_EQ(form->ConvResults->count(), 0);
        fillClipboard();
        form->C1->trigger();
        expectClipboardEmpty();
    }
    // Three lengths with rates relative to 米. Each result line is the amount expressed in that
    // unit.
    group("长度", "米", {{"米", 1}, {"厘米", 100}, {"千米", 0.001}});
    form->FillConvFamilies(0, 0);
    {
        SCOPED_TRACE("results, none selected");
        ASSERT_EQ(form->ConvResults->count(), 3);
        fillClipboard();
        form->C1->trigger();
        expectClipboardEmpty();
    }
    {
        SCOPED_TRACE("selection dropped by a refill");
        // highlight(1) makes 厘米 current, so the amount 5 gives 5/100 × 0.001 = 5E-5 千米 on row 2.
        // The refill caused by setText then drops the click on row 2.
        highlight(1);
        clickResult(2);
        form->ConvValue->setText("5"); // recomputes the results
        ASSERT_EQ(results().value(2), "5E-5  千米");
        fillClipboard();
        form->C1->trigger();
        expectClipboardEmpty();
    }
    {
        SCOPED_TRACE("after a copy, a later copy without a selection");
        // With 厘米 still current and the amount 5, row 0 reads 5/100 = 0.05 米. The refill by
        // FillConvFamilies then removes the selection, so the second copy must clear the clipboard
        // rather than repeat the earlier line.
        clickResult(0);
        form->C1->trigger();
        ASSERT_EQ(clipboard()->text(), "0.05  米");
        form->FillConvFamilies(0, 0);
        form->C1->trigger();
        expectClipboardEmpty();
    }
    // None of these copies may raise a message box.
    EXPECT_TRUE(modals.Boxes().empty());
}

TEST_F(ToolsCommands, CopyPutsExactlyTheSelectedLineOnTheClipboard)
{
    // Names with an inner or a trailing blank check that the copied line keeps the unit name
    // exactly, blanks included.
    group("长度", "米", {{"米", 1}, {"英尺 ", 3.28083989501312}, {"千米", 0.001}, {"光 年", 1.05700083402462E-16}});
    form->FillConvFamilies(0, 0);
    highlight(0);
    form->ConvValue->setText("-2.5");
    // With 米 highlighted and the amount -2.5: -2.5 × 3.28083989501312 = -8.2020997375328 英尺. Very
    // small values come out in E notation.
    const QStringList expected = {"-2.5  米", "-8.2020997375328  英尺 ", "-0.0025  千米", "-2.64250208506155E-16  光 年"};
    ASSERT_EQ(results(), expected);
    // The second click on a line holds Ctrl, which leaves the line selected.
    for (int row : {1, 1, 3, 0, 2}) {
        // The order 1, 1 copies the same line twice, then 3, 0, 2 moves the selection both down
        // and up.
        SCOPED_TRACE(expected[row].toStdString());
        fillClipboard();
        clickResult(row, form->ConvResults->item(row)->isSelected() ? Qt::ControlModifier : Qt::NoModifier);
        form->C1->trigger();
        // Compared as UTF-8 bytes, so a difference in the Chinese text or in the double blank
        // shows up in the failure.
        EXPECT_EQ(clipboard()->text().toUtf8(), expected[row].toUtf8());
        // Plain text only: the HTML that fillClipboard put there must be gone.
        EXPECT_EQ(clipboard()->mimeData()->formats(), QStringList{"text/plain"});
    }
    EXPECT_TRUE(modals.Boxes().empty());
}

TEST_F(ToolsCommands, HelpOpensHelpChmElseHelpVelmorinChm)
{
    // Each row lays out one program folder (a file help.chm, a folder help.chm, and
    // help/Velmorin.chm) and names the path Help must open, relative to that folder.
    struct Row {
        const char *name;
        bool chmFile;
        bool chmFolder;
        bool subFile;
        const char *opened;
    };
    // help.chm is chosen only when it exists as a file. A folder of that name is passed over, and
    // help/Velmorin.chm is opened even when it does not exist.
    const Row rows[] = {
        {"help.chm and help/Velmorin.chm", true, false, true, "help.chm"},
        {"help.chm only", true, false, false, "help.chm"},
        {"help/Velmorin.chm only", false, false, true, "help/Velmorin.chm"},
        {"neither", false, false, false, "help/Velmorin.chm"},
        {"a folder named help.chm", false, true, true, "help/Velmorin.chm"},
        {"a folder named help.chm, no help/Velmorin.chm", false, true, false, "help/Velmorin.chm"},
    };
    int n = 0;
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // A fresh numbered folder per row, so files made for one row cannot affect the next.
        const QString folder = TempPath(QString::number(n++));
        QDir dir;
        ASSERT_TRUE(dir.mkpath(folder));
        // Opening for writing creates an empty file, and the QFile destructor closes it. An ASSERT
        // inside the lambda returns only from the lambda.
        const auto touch = [](const QString &path) {
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        };
        if (row.chmFile)
            touch(folder + "/help.chm");
        if (row.chmFolder) {
            ASSERT_TRUE(dir.mkpath(folder + "/help.chm"));
        }
        if (row.subFile) {
            ASSERT_TRUE(dir.mkpath(folder + "/help"));
            touch(folder + "/help/Velmorin.chm");
        }
        // Points the program folder at this row's folder before Help is triggered.
        SetProgramFolder(folder.toStdString());
        opened.clear();
        form->Help->trigger();
        // Exactly one open call, with the full path under the row's folder.
        EXPECT_EQ(opened, std::vector<std::string>{(folder + "/" + row.opened).toStdString()});
    }
    EXPECT_TRUE(modals.Boxes().empty());
}

TEST_F(ToolsCommands, HelpPathComesFromTheProgramFileFolder)
{
    // With an empty program folder, Help is expected to fall back to the application's own
    // directory.
    SetProgramFolder("");
    // Precondition: there is no help.chm beside the executable, so the expected path is the
    // help/Velmorin.chm branch.
    ASSERT_FALSE(QFile::exists(QCoreApplication::applicationDirPath() + "/help.chm"));
    form->Help->trigger();
    EXPECT_EQ(opened,
              std::vector<std::string>{(QCoreApplication::applicationDirPath() + "/help/Velmorin.chm").toStdString()});
}

TEST_F(ToolsCommands, F1InTheMainWindowOpensHelp)
{
    // Creates an empty help.chm in the temp folder. The expected path below requires the fixture's
    // program folder to be that temp folder.
    QFile file(TempPath("help.chm"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    // The main window must be active with focus in the amount field, so that F1 is handled as it
    // would be for a user.
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    form->ConvValue->setFocus();
    QTest::keyClick(form->ConvValue, Qt::Key_F1);
    EXPECT_EQ(opened, std::vector<std::string>{TempPath("help.chm").toStdString()});
}

TEST_F(ToolsCommands, AboutShowsFiveLinesInAnInformationBoxWithOk)
{
    QWidget *owner = nullptr;
    // Records the box's parent, then closes the box with Ok so that trigger returns.
    modals.Expect([&owner](QWidget *modal) {
        owner = modal->parentWidget();
        Press(QMessageBox::Ok)(modal);
    });
    form->About->trigger();
    ASSERT_EQ(modals.Boxes().size(), 1u);
    const SeenBox &box = modals.Boxes()[0];
    const QByteArray expected = QByteArray(Maker::CopyrightLine) + "\n" +
                                "    \xE7\x89\x88\xE6\x9C\xAC\xEF\xBC\x9A" "1.0.0.0" + "\n" + // 版本, U+FF1A
                                Maker::WebSiteLine + "\n" + Maker::EmailLine + "\n" + Maker::TelephoneLine;
    EXPECT_EQ(box.text.toUtf8(), expected);
    // Getting exactly five parts after the split proves that no maker line itself holds a line
    // break.
    EXPECT_EQ(box.text.split('\n').size(), 5) << "a maker line holds a line break";
    for (const char *line : {Maker::CopyrightLine, Maker::WebSiteLine, Maker::EmailLine, Maker::TelephoneLine})
        EXPECT_FALSE(std::string(line).empty());
    EXPECT_EQ(box.title, "关于单位换算器");
    EXPECT_EQ(box.icon, QMessageBox::Information);
    EXPECT_EQ(box.buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
    // The box is parented on the main form.
    EXPECT_EQ(owner, form.get());
}

// Exit through the entry routine: the loop ends at once and Unit.XML stays as saved.
using ExitCommand = ProgramFolderTest;

TEST_F(ExitCommand, ExitEndsTheLoopWithoutAskingOrSaving)
{
    // A saved catalogue with one length group. These exact bytes are compared again at the end.
    const QByteArray saved = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                             "<TManager IsAtTop=\"fsNormal\">"
                             "<TUnitType Name=\"长度\" InternationalUnit=\"米\" Visible=\"IsVisible\" Remark=\"\">"
                             "<TUnit Name=\"米\" Dynameter=\"1\" Remark=\"\"/>"
                             "<TUnit Name=\"厘米\" Dynameter=\"100\" Remark=\"\"/></TUnitType></TManager>";
    {
        QFile file(TempPath("Unit.XML"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(saved);
    }

    bool exited = false;
    bool stuck = false;
    QTimer guard; // only against a hang if the loop does not end
    guard.setSingleShot(true);
    // If the loop is still running five seconds after Exit, the guard marks the test stuck and
    // quits the loop itself, so RunVelmorin returns.
    QObject::connect(&guard, &QTimer::timeout, [&] {
        stuck = true;
        QCoreApplication::quit();
    });
    QTimer poll;
    // Polls every 10 ms until the main window made by the entry routine is visible, then acts
    // once; the exited flag stops any repeat.
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (exited || !fmMain || !fmMain->isVisible())
            return;
        exited = true;
        // Makes an unsaved change in memory. Had Exit saved, Unit.XML would no longer match the
        // bytes written above.
        fmMain->Manager->UnitTypes[0]->Name = "未保存的修改";
        fmMain->Exit->trigger();
        guard.start(5000);
    });
    poll.start(10);
    // Runs the real entry routine and its event loop, which must return 0 after Exit.
    EXPECT_EQ(RunVelmorin(), 0);
    // Both timers are stopped once the loop has ended, so neither fires into a later test.
    poll.stop();
    guard.stop();

    EXPECT_TRUE(exited);
    EXPECT_FALSE(stuck) << "Exit did not end the message loop";
    ASSERT_NE(fmMain, nullptr);
    EXPECT_FALSE(fmMain->isVisible());
    QFile file(TempPath("Unit.XML"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), saved);
    // Unit.XML is the only entry left in the temp folder.
    EXPECT_EQ(QDir(tmp.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{"Unit.XML"});
}

} // namespace
