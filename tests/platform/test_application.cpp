/*
 * Checks the application layer over Qt. Handlers connected through vcl::Connect report exceptions
 * in a critical box under the application title and keep running. Message boxes map their buttons
 * to ID results and show their text as plain text. A nested application object owns its forms and
 * restores the global one it found. The command line and the locale reach Qt only as intended.
 * Most tests use the GuiTest fixture, whose modals object is given one answer per expected box
 * before the code that shows it runs; the boxes it answered are read back through Boxes()
 * afterwards.
 */
#include "Application.h"
#include "Exceptions.h"
#include "Form.h"
#include "GuiTest.h"
#include "MessageBox.h"
#include "NumText.h"
#include "ScopedEnv.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QTest>

#include <cstdio>
#include <cstdlib>
#include <string>

using namespace testsupport;

namespace {

// Gives every test a known application title, so box titles and the title restored after a nested
// application can be checked against it.
class ApplicationTest : public GuiTest {
protected:
    void SetUp() override
    {
        GuiTest::SetUp();
        // Boxes raised by handler errors carry this title, as the first test checks.
        vcl::Application->SetTitle("测试程序");
    }
};

// Three triggers: the first throws an EConvertError, the second a bare int and the third returns
// normally. Only two boxes are answered, so a third call that still counts proves the handler
// stays connected after errors.
TEST_F(ApplicationTest, HandlerErrorsAreShownAndTheProgramGoesOn)
{
    QAction action;
    int calls = 0;
    // The lambda takes no arguments although triggered carries a bool; trigger() is called bare
    // below, so Connect has to catch what the lambda throws for the test to reach its checks.
    vcl::Connect(&action, &QAction::triggered, &action, [&] {
        ++calls;
        if (calls == 1)
            throw vcl::EConvertError("'x' is not a valid floating point value");
        if (calls == 2)
            throw 42; // not an Exception: shown with an empty message
    });
    // One OK press for each of calls 1 and 2.
    modals.Expect(Press(QMessageBox::Ok));
    modals.Expect(Press(QMessageBox::Ok));
    action.trigger();
    action.trigger();
    action.trigger();
    EXPECT_EQ(calls, 3);
    ASSERT_EQ(modals.Boxes().size(), 2u);
    EXPECT_EQ(modals.Boxes()[0].title, QStringLiteral("测试程序"));
    EXPECT_EQ(modals.Boxes()[0].text, QStringLiteral("'x' is not a valid floating point value"));
    EXPECT_EQ(modals.Boxes()[0].icon, QMessageBox::Critical);
    EXPECT_EQ(modals.Boxes()[0].buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
    // The int leaves no text to show, so the box is still shown but with an empty message.
    EXPECT_EQ(modals.Boxes()[1].text, QString());
}

// Here the handler takes the QString that textChanged carries, where the handler above took
// nothing from triggered.
TEST_F(ApplicationTest, ConnectPassesSignalArgumentsWhenTheHandlerTakesThem)
{
    QLineEdit edit;
    QString seen;
    vcl::Connect(&edit, &QLineEdit::textChanged, &edit, [&](const QString &text) { seen = text; });
    edit.setText("12");
    EXPECT_EQ(seen, QStringLiteral("12"));
}

TEST_F(ApplicationTest, MessageBoxYesNoDefaultsToYesAndEscDoesNothing)
{
    struct Row {
        QMessageBox::StandardButton press;
        int result;
    };
    // Each row presses Esc first, which must leave the box open, then the row's button, whose ID
    // MessageBox must return.
    for (const Row &row : {Row{QMessageBox::Yes, vcl::IDYES}, Row{QMessageBox::No, vcl::IDNO}}) {
        modals.Expect([&row](QWidget *box) {
            // The key goes to the focused child when there is one, since that is where a real
            // keypress lands.
            QTest::keyClick(box->focusWidget() ? box->focusWidget() : box, Qt::Key_Escape);
            EXPECT_TRUE(box->isVisible()) << "Esc closed a Yes/No box";
            Press(row.press)(box);
        });
        EXPECT_EQ(vcl::MessageBox(nullptr, "确实要删除吗", "警告", vcl::MsgButtons::YesNo,
                                  vcl::MsgIcon::Question),
                  row.result);
    }
    ASSERT_EQ(modals.Boxes().size(), 2u);
    // Only the first box is checked for default, icon and title; both rows make the same call.
    EXPECT_EQ(modals.Boxes()[0].defaultButton, QMessageBox::Yes);
    EXPECT_EQ(modals.Boxes()[0].icon, QMessageBox::Question);
    EXPECT_EQ(modals.Boxes()[0].title, QStringLiteral("警告"));

    // With OK as its only button the box takes Esc as that answer, so the key that did nothing
    // above closes this one.
    modals.Expect([](QWidget *box) { QTest::keyClick(box->focusWidget() ? box->focusWidget() : box, Qt::Key_Escape); });
    EXPECT_EQ(vcl::MessageBox(nullptr, "单位文件丢失,请您检查！", "警告", vcl::MsgButtons::Ok, vcl::MsgIcon::None),
              vcl::IDOK)
        << "Esc answers a box with OK alone";
}

// A text that names a file or that the user typed is shown as given, never read as markup.
TEST_F(ApplicationTest, EveryBoxShowsItsTextAsPlainText)
{
    // Tag-like text, an entity, a quote, a newline and CJK characters; read as rich text the label
    // would no longer equal the string.
    const std::string text = "Cannot save \"/opt/<i>Tools/Unit.XML\"\n<b>&amp;</b> 单位";
    std::vector<std::pair<Qt::TextFormat, QString>> shown;
    auto read = [&](QWidget *box) {
        // The label is looked up by the object name QMessageBox gives its text label.
        auto *label = box->findChild<QLabel *>(QStringLiteral("qt_msgbox_label"));
        ASSERT_NE(label, nullptr);
        shown.emplace_back(label->textFormat(), label->text());
        auto *messageBox = static_cast<QMessageBox *>(box);
        // Ok for the one-button boxes, No for the Yes/No box, which has no Ok button.
        messageBox->button(messageBox->button(QMessageBox::Ok) ? QMessageBox::Ok : QMessageBox::No)->click();
    };
    for (vcl::MsgIcon icon : {vcl::MsgIcon::None, vcl::MsgIcon::Warning, vcl::MsgIcon::Information}) {
        modals.Expect(read);
        vcl::MessageBox(nullptr, text, "警告", vcl::MsgButtons::Ok, icon);
    }
    modals.Expect(read);
    vcl::MessageBox(nullptr, text, "警告", vcl::MsgButtons::YesNo, vcl::MsgIcon::Question);
    modals.Expect(read);
    // The exception box is the fifth and must follow the same plain-text rule.
    vcl::Application->ShowException(vcl::Exception(text));
    ASSERT_EQ(shown.size(), 5u);
    for (const auto &[format, label] : shown) {
        EXPECT_EQ(format, Qt::PlainText);
        EXPECT_EQ(label, QString::fromStdString(text));
    }
}

// The application object owns the forms it creates; a destroyed main form gives way to the
// next. One made while another exists stands in for it and, once destroyed, leaves the one
// it found as it was.
TEST_F(ApplicationTest, AnApplicationObjectOwnsItsFormsAndHandsBackTheOneItFound)
{
    // outer is the fixture's application; inner takes over the global pointer for the block's
    // lifetime.
    vcl::TApplication *outer = vcl::Application;
    QPointer<QWidget> first;
    QPointer<QWidget> second;
    QPointer<QWidget> third;
    {
        vcl::TApplication inner;
        ASSERT_EQ(vcl::Application, &inner);
        QWidget *form = nullptr;
        inner.CreateForm(form);
        first = form;
        // The second form does not become main: the first one made stays main.
        inner.CreateForm(form);
        second = form;
        EXPECT_EQ(inner.MainForm(), first);
        // Deleting the main form leaves MainForm null instead of promoting second; the next form
        // created then becomes main.
        delete first;
        EXPECT_EQ(inner.MainForm(), nullptr);
        inner.CreateForm(form);
        third = form;
        EXPECT_EQ(inner.MainForm(), third);
        // A title set on inner must not survive it, as the check on outer shows.
        inner.SetTitle("另一个程序");
    }
    EXPECT_EQ(vcl::Application, outer);
    // second and third, still alive at the end of the block, are destroyed with inner; first was
    // deleted by hand.
    EXPECT_TRUE(second.isNull());
    EXPECT_TRUE(third.isNull());
    EXPECT_EQ(outer->MainForm(), nullptr);
    EXPECT_EQ(outer->Title(), "测试程序");
}

// Arguments that Qt or its web engine would act on have no effect: the form keeps its
// caption, size and place, and Qt is handed the program's name alone.
TEST(ApplicationCommandLine, NoArgumentHasAnyEffect)
{
    // APP_PROBE is the probe program's path; the single line it prints holds the form title, the
    // native window title, the geometry and Qt's argument list.
    auto run = [](const QStringList &arguments) {
        QProcess probe;
        probe.start(QStringLiteral(APP_PROBE), arguments);
        EXPECT_TRUE(probe.waitForFinished(60000));
        EXPECT_EQ(probe.exitCode(), 0);
        return QString::fromUtf8(probe.readAllStandardOutput());
    };
    const QString plain = run({});
    // With no arguments the probe reports its own title twice, the 40,50 320x240 it set, and its
    // path alone.
    EXPECT_EQ(plain, QStringLiteral("窗体|窗体|40,50 320x240|" APP_PROBE "\n"));
    // Qt's title and geometry options, their X11 forms and web engine flags must all give the same
    // line as the plain run.
    EXPECT_EQ(run({"-qwindowtitle", "XYZ", "-qwindowgeometry", "300x200+10+20", "-geometry",
                   "300x200+10+20", "-title", "XYZ", "--webEngineArgs", "--remote-debugging-port=18299",
                   "--disable-web-security"}),
              plain);
}

// A form whose constructor always throws, for CreateForm's failure path.
struct ThrowingForm : QWidget {
    ThrowingForm() { throw vcl::Exception("no form"); }
};

TEST_F(ApplicationTest, CreateFormResetsTheReferenceWhenConstructionFails)
{
    // The reference starts non-null, so the check below shows CreateForm writes null rather than
    // leaving it as it was.
    ThrowingForm *form = reinterpret_cast<ThrowingForm *>(this);
    EXPECT_THROW(vcl::Application->CreateForm(form), vcl::Exception);
    EXPECT_EQ(form, nullptr);
    // A failed construction leaves no main form behind.
    EXPECT_EQ(vcl::Application->MainForm(), nullptr);
}

class Dialog : public vcl::TDialogForm {
public:
    Dialog()
    {
        ok = new QPushButton("确定", this);
        ok->setObjectName("btnOk");
        edit = new QLineEdit(this);
        edit->move(0, 30);
        // Clicking ok ends ShowModal with mrOk.
        SetModalResult(ok, vcl::mrOk);
        resize(200, 80);
    }
    QPushButton *ok;
    QLineEdit *edit;
};

TEST_F(ApplicationTest, DialogEnterActsOnlyOnAFocusedButtonAndEscDoesNothing)
{
    Dialog dialog;
    modals.Expect([](QWidget *modal) {
        auto *d = static_cast<Dialog *>(modal);
        d->edit->setFocus();
        // Return in the edit and Esc must both leave the dialog open; only Return on the focused
        // OK button closes it.
        QTest::keyClick(d->edit, Qt::Key_Return);
        QTest::keyClick(d->edit, Qt::Key_Escape);
        EXPECT_TRUE(d->isVisible()) << "Enter in a field or Esc closed the dialog";
        d->ok->setFocus();
        QTest::keyClick(d->ok, Qt::Key_Return);
    });
    EXPECT_EQ(dialog.ShowModal(), vcl::mrOk);

    // The same dialog is shown again, this time closed without pressing a button.
    modals.Expect([](QWidget *modal) { modal->close(); });
    EXPECT_EQ(dialog.ShowModal(), vcl::mrCancel) << "the close box counts as Cancel";
}

// QLocale::system() reads LC_ALL, LC_NUMERIC and LANG once per process, so a child run of
// this test under fa_IR reports the separator that Initialize hands over.
TEST(ApplicationLocaleTest, InitializeHandsOverTheWholeDecimalSeparator)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe"); // a fresh process, not a fork of this one
    // Set before EXPECT_EXIT starts the child, which reads the locale once.
    const ScopedEnv locale("LC_ALL", "fa_IR.UTF-8");
    // The child prints the separator on stderr and exits 0; the pattern needs the whole U+066B
    // between the brackets, so a single byte of it would not match.
    EXPECT_EXIT(
        {
            vcl::Application->Initialize();
            std::fprintf(stderr, "separator [%s]\n", vcl::DecimalSeparator().c_str());
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "separator \\[٫\\]");
}

} // namespace
