#include "Application.h"
#include "Exceptions.h"
#include "Form.h"
#include "GuiTest.h"
#include "MessageBox.h"
#include "NumText.h"

#include <QAction>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <cstdio>
#include <cstdlib>
#include <string>

using namespace testsupport;

namespace {

class ApplicationTest : public GuiTest {
protected:
    void SetUp() override
    {
        GuiTest::SetUp();
        vcl::Application->SetTitle("测试程序");
    }
};

TEST_F(ApplicationTest, HandlerErrorsAreShownAndTheProgramGoesOn)
{
    QAction action;
    int calls = 0;
    vcl::Connect(&action, &QAction::triggered, &action, [&] {
        ++calls;
        if (calls == 1)
            throw vcl::EConvertError("'x' is not a valid floating point value");
        if (calls == 2)
            throw 42; // not an Exception: shown with an empty message
    });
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
    EXPECT_EQ(modals.Boxes()[1].text, QString());
}

TEST_F(ApplicationTest, ConnectPassesSignalArgumentsWhenTheHandlerTakesThem)
{
    QLineEdit edit;
    QString seen;
    vcl::Connect(&edit, &QLineEdit::textChanged, &edit, [&](const QString &text) { seen = text; });
    edit.setText("12");
    EXPECT_EQ(seen, QStringLiteral("12"));
}

TEST_F(ApplicationTest, MessageBoxYesNoDefaultsToYes)
{
    struct Row {
        QMessageBox::StandardButton press;
        int result;
    };
    for (const Row &row : {Row{QMessageBox::Yes, vcl::IDYES}, Row{QMessageBox::No, vcl::IDNO}}) {
        modals.Expect(Press(row.press));
        EXPECT_EQ(vcl::MessageBox(nullptr, "确实要删除吗", "警告", vcl::MsgButtons::YesNo,
                                  vcl::MsgIcon::Question),
                  row.result);
    }
    ASSERT_EQ(modals.Boxes().size(), 2u);
    EXPECT_EQ(modals.Boxes()[0].defaultButton, QMessageBox::Yes);
    EXPECT_EQ(modals.Boxes()[0].icon, QMessageBox::Question);
    EXPECT_EQ(modals.Boxes()[0].title, QStringLiteral("警告"));
}

struct ThrowingForm : QWidget {
    ThrowingForm() { throw vcl::Exception("no form"); }
};

TEST_F(ApplicationTest, CreateFormResetsTheReferenceWhenConstructionFails)
{
    ThrowingForm *form = reinterpret_cast<ThrowingForm *>(this);
    EXPECT_THROW(vcl::Application->CreateForm(form), vcl::Exception);
    EXPECT_EQ(form, nullptr);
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
        QTest::keyClick(d->edit, Qt::Key_Return);
        QTest::keyClick(d->edit, Qt::Key_Escape);
        EXPECT_TRUE(d->isVisible()) << "Enter in a field or Esc closed the dialog";
        d->ok->setFocus();
        QTest::keyClick(d->ok, Qt::Key_Return);
    });
    EXPECT_EQ(dialog.ShowModal(), vcl::mrOk);

    modals.Expect([](QWidget *modal) { modal->close(); });
    EXPECT_EQ(dialog.ShowModal(), vcl::mrCancel) << "the close box counts as Cancel";
}

// QLocale::system() reads LC_ALL, LC_NUMERIC and LANG once per process, so a child run of
// this test under fa_IR reports the separator that Initialize hands over.
TEST(ApplicationLocaleTest, InitializeHandsOverTheWholeDecimalSeparator)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe"); // a fresh process, not a fork of this one
    const char *old = std::getenv("LC_ALL");
    const bool had = old != nullptr;
    const std::string previous = had ? old : "";
    setenv("LC_ALL", "fa_IR.UTF-8", 1);
    EXPECT_EXIT(
        {
            vcl::Application->Initialize();
            std::fprintf(stderr, "separator [%s]\n", vcl::DecimalSeparator().c_str());
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "separator \\[٫\\]");
    if (had)
        setenv("LC_ALL", previous.c_str(), 1);
    else
        unsetenv("LC_ALL");
}

} // namespace
