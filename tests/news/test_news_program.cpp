// The news program as a whole: start-up, its error path, loading the page from a loopback
// server, a dead server, and the exit code.
#define QTEST_QPA_MOUSE_HANDLING
#include "FTessavin.h"
#include "NewsTest.h"
#include "Tessavin.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTcpSocket>
#include <QTest>
#include <QTimer>
#include <QWebEngineView>
#include <QWindow>
#include <functional>
#include <memory>
#include <unistd.h>

using namespace newstest;
using testsupport::Press;
using testsupport::WaitFor;

namespace {

class NewsProgramTest : public NewsTest {
protected:
    // Runs the entry routine where the form cannot be made: one error box, captioned with the
    // title and with no window beside it; the reference stays null and the exit code is 0.
    template <class T>
    void StartFailing(T *&form)
    {
        const size_t before = modals.Boxes().size();
        bool windowDuringBox = true;
        modals.Expect([&](QWidget *box) {
            windowDuringBox = false;
            for (QWidget *w : QApplication::topLevelWidgets())
                windowDuringBox |= w != box && w->isVisible();
            Press(QMessageBox::Ok)(box);
        });
        EXPECT_EQ(TessavinMain(form), 0);
        EXPECT_EQ(form, nullptr);
        EXPECT_EQ(vcl::Application->MainForm(), nullptr);
        EXPECT_FALSE(windowDuringBox);
        ASSERT_EQ(modals.Boxes().size(), before + 1);
        EXPECT_EQ(modals.Boxes().back().title, QStringLiteral("Torvane新闻系统"));
        EXPECT_EQ(modals.Boxes().back().icon, QMessageBox::Critical);
    }
};

struct FailingForm : QWidget {
    static inline std::function<void()> fail;
    FailingForm() { fail(); }
};

bool AnyWindowVisible()
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->isVisible())
            return true;
    return false;
}

TEST_F(NewsProgramTest, AStartUpFailureShowsOneErrorBoxAndEndsWithZero)
{
    struct Row {
        std::function<void()> fail;
        const char *message;
    };
    const Row rows[] = {
        {[] { throw vcl::Exception("浏览器控件不可用"); }, "浏览器控件不可用"},
        {[] { throw vcl::EConvertError("'x' is not a valid floating point value"); },
         "'x' is not a valid floating point value"},
        {[] { throw 42; }, ""},
        {[] { throw std::runtime_error("not a class library error"); }, ""},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.message);
        FailingForm::fail = row.fail;
        FailingForm *form = reinterpret_cast<FailingForm *>(this);
        StartFailing(form);
        EXPECT_EQ(modals.Boxes().back().text, QString::fromUtf8(row.message));
    }
    EXPECT_FALSE(AnyWindowVisible());
}

// Qt WebEngine ends the process without a word where it cannot start. The rule it follows is
// checked first: as root, Chromium's sandbox has to be turned off explicitly, and the helper
// process has to be where the engine looks for it.
TEST(NewsWebView, TellsWhyItCannotStart)
{
    const QTemporaryDir folder;
    QFile helper(folder.filePath("QtWebEngineProcess"));
    ASSERT_TRUE(helper.open(QIODevice::WriteOnly));
    const QByteArray present = helper.fileName().toLocal8Bit();
    const QByteArray missing = folder.filePath("none/QtWebEngineProcess").toLocal8Bit();
    struct Row {
        const char *disableSandbox; // null: not set
        const char *flags;          // null: not set
        const char *helperPath;     // null: not set
        const char *says;           // empty: the view can start
        bool asRoot;
    };
    const Row rows[] = {
        {"1", nullptr, nullptr, "", false},
        {"1", nullptr, present.constData(), "", false},
        {"1", nullptr, missing.constData(), "QTWEBENGINEPROCESS_PATH", false},
        {"", nullptr, nullptr, "", true},
        {nullptr, nullptr, nullptr, "QTWEBENGINE_DISABLE_SANDBOX=1", true},
        {nullptr, "--no-sandbox", nullptr, "", true},
        {nullptr, "--disable-gpu  -no-sandbox=1", nullptr, "", true},
        {nullptr, "--no-sandboxes no-sandbox ---no-sandbox --NO-SANDBOX", nullptr, "root", true},
        {nullptr, "", missing.constData(), "root", true},
    };
    for (const Row &row : rows) {
        if (row.asRoot && geteuid() != 0)
            continue; // the sandbox rule applies to root only
        SCOPED_TRACE(testing::Message() << (row.disableSandbox ? row.disableSandbox : "(unset)") << " | "
                                        << (row.flags ? row.flags : "(unset)") << " | "
                                        << (row.helperPath ? row.helperPath : "(unset)"));
        const ScopedEnv sandbox("QTWEBENGINE_DISABLE_SANDBOX", row.disableSandbox);
        const ScopedEnv flags("QTWEBENGINE_CHROMIUM_FLAGS", row.flags);
        const ScopedEnv path("QTWEBENGINEPROCESS_PATH", row.helperPath);
        const std::string problem = WebViewStartProblem();
        if (*row.says)
            EXPECT_NE(problem.find(row.says), std::string::npos) << problem;
        else
            EXPECT_EQ(problem, "");
    }
}

// Where the web view cannot start, the form is not made: one error box says why, no window
// shows, and the program ends with 0.
TEST_F(NewsProgramTest, WhereTheWebViewCannotStartOneErrorBoxSaysWhy)
{
    const QByteArray missing = TempPath("none/QtWebEngineProcess").toLocal8Bit();
    const ScopedEnv path("QTWEBENGINEPROCESS_PATH", missing.constData());
    StartFailing(fmTessavin);
    ASSERT_EQ(modals.Boxes().size(), 1u);
    EXPECT_EQ(modals.Boxes()[0].text.toStdString(), WebViewStartProblem());
    EXPECT_TRUE(modals.Boxes()[0].text.contains(QString::fromLocal8Bit(missing)));
}

// The whole road with nothing listening at the news server: the window opens, the failed
// load says nothing, and the close picture ends the program with 0.
TEST_F(NewsProgramTest, WithTheServerDownTheWindowOpensQuietlyAndClosingEndsTheProgramWithZero)
{
    bool watching = false;
    bool loaded = false;
    bool loadOk = true;
    bool shown = false;
    bool forcedQuit = false;
    QElapsedTimer clock;
    clock.start();
    QTimer poll;
    poll.setInterval(20);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (!fmTessavin)
            return;
        if (!watching) {
            watching = true;
            QObject::connect(fmTessavin->WebBrowser, &QWebEngineView::loadFinished, [&](bool ok) {
                loaded = true;
                loadOk = ok;
            });
        }
        // Wait for the failed load (at most a minute, so a broken view cannot hang the run).
        if (!fmTessavin->isVisible() || (!loaded && clock.elapsed() < 60000))
            return;
        poll.stop();
        shown = true;
        EXPECT_TRUE(modals.Boxes().empty());
        QTest::mouseClick(fmTessavin->windowHandle(), Qt::LeftButton, {},
                          fmTessavin->CloseImage->geometry().center());
        // Should the close picture not end the loop, end it here so the test fails, not hangs.
        QTimer::singleShot(20000, &poll, [&] {
            forcedQuit = true;
            QCoreApplication::quit();
        });
    });
    poll.start();

    EXPECT_EQ(TessavinMain(fmTessavin), 0);
    EXPECT_FALSE(forcedQuit) << "the close picture did not end the program";
    EXPECT_TRUE(shown);
    EXPECT_TRUE(loaded);
    EXPECT_FALSE(loadOk);
    ASSERT_NE(fmTessavin, nullptr);
    EXPECT_FALSE(fmTessavin->isVisible());
    EXPECT_EQ(QApplication::applicationName(), QStringLiteral("Torvane新闻系统"));
    EXPECT_TRUE(modals.Boxes().empty());
}

// The news page as the news server sends it: GB2312 ("Torvane新闻", "今日新闻").
const QByteArray NewsPage = "<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=gb2312\">"
                            "<title>Torvane\xD0\xC2\xCE\xC5</title></head>"
                            "<body>\xBD\xF1\xC8\xD5\xD0\xC2\xCE\xC5</body></html>";

// A one-page web server on a free loopback port; it records the paths asked for.
class PageServer : public QObject {
public:
    explicit PageServer(QByteArray page) : page(std::move(page))
    {
        server.listen(QHostAddress::LocalHost, 0);
        connect(&server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *socket = server.nextPendingConnection()) {
                auto request = std::make_shared<QByteArray>();
                connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
                connect(socket, &QTcpSocket::readyRead, socket, [this, socket, request] {
                    *request += socket->readAll();
                    if (!request->contains("\r\n\r\n"))
                        return;
                    const QList<QByteArray> line = request->left(request->indexOf("\r\n")).split(' ');
                    const QByteArray path = line.value(1);
                    paths << QString::fromLatin1(path);
                    const bool found = line.value(0) == "GET" && path == "/Tessavin/Vorn_Pop.htm";
                    const QByteArray body = found ? this->page : QByteArray("not here");
                    socket->write((found ? "HTTP/1.1 200 OK\r\n" : "HTTP/1.1 404 Not Found\r\n") +
                                  QByteArray("Content-Type: text/html; charset=gb2312\r\n") +
                                  "Content-Length: " + QByteArray::number(body.size()) +
                                  "\r\nConnection: close\r\n\r\n" + body);
                    socket->disconnectFromHost();
                });
            }
        });
    }
    QByteArray Address() const { return "http://127.0.0.1:" + QByteArray::number(server.serverPort()); }
    QStringList paths;

private:
    QTcpServer server;
    QByteArray page;
};

TEST_F(NewsProgramTest, TheWindowLoadsTheNewsPageFromTheConfiguredServer)
{
    PageServer server(NewsPage);
    qputenv("TESSAVIN_NEWS_SERVER", server.Address());
    vcl::Application->CreateForm(fmTessavin);
    fmTessavin->show();
    bool loaded = false;
    bool ok = false;
    QObject::connect(fmTessavin->WebBrowser, &QWebEngineView::loadFinished, [&](bool result) {
        loaded = true;
        ok = result;
    });
    ASSERT_TRUE(WaitFor([&] { return loaded; }, 60000)) << "the page never finished loading";
    EXPECT_TRUE(ok);
    EXPECT_TRUE(server.paths.contains(QStringLiteral("/Tessavin/Vorn_Pop.htm")))
        << server.paths.join(' ').toStdString();
    EXPECT_EQ(fmTessavin->WebBrowser->url().toString(),
              QString::fromLatin1(server.Address() + "/Tessavin/Vorn_Pop.htm"));
    EXPECT_EQ(fmTessavin->WebBrowser->title(), QStringLiteral("Torvane新闻"));
    EXPECT_TRUE(modals.Boxes().empty());
}

// Arguments that Qt or the web engine would act on have no effect on the program: asked for
// a debugging port, it loads the news page and opens no port.
TEST_F(NewsProgramTest, TheCommandLineOpensNoDebuggingPort)
{
    PageServer server(NewsPage);
    const quint16 port = ClosedPort();
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("TESSAVIN_NEWS_SERVER", QString::fromLatin1(server.Address()));
    environment.insert("XDG_RUNTIME_DIR", tmp.path());
    environment.insert("XDG_CACHE_HOME", tmp.path());
    QProcess program;
    program.setProcessEnvironment(environment);
    program.start(TESSAVIN_PROGRAM, {"--webEngineArgs", "--remote-debugging-port=" + QString::number(port),
                                     "--disable-web-security"});
    ASSERT_TRUE(program.waitForStarted());
    WaitFor([&] { return !server.paths.isEmpty() || program.state() == QProcess::NotRunning; }, 60000);
    EXPECT_TRUE(server.paths.contains(QStringLiteral("/Tessavin/Vorn_Pop.htm")))
        << "the program never asked for the news page";
    bool open = false;
    WaitFor([&] {
        QTcpSocket probe;
        probe.connectToHost(QHostAddress::LocalHost, port);
        open = probe.waitForConnected(200);
        return open;
    }, 2000);
    EXPECT_FALSE(open) << "a debugging port is open";
    program.terminate();
    if (!program.waitForFinished(10000)) {
        program.kill();
        program.waitForFinished();
    }
}

TEST(NewsAddress, TheServerIsASettingAndThePathIsFixed)
{
    struct Row {
        const char *setting; // null: not set
        const char *address;
    };
    const Row rows[] = {
        {nullptr, TESSAVIN_DEFAULT_NEWS_SERVER "/Tessavin/Vorn_Pop.htm"},
        {"", TESSAVIN_DEFAULT_NEWS_SERVER "/Tessavin/Vorn_Pop.htm"},
        {"http://127.0.0.1:8080", "http://127.0.0.1:8080/Tessavin/Vorn_Pop.htm"},
        {"https://localhost/", "https://localhost/Tessavin/Vorn_Pop.htm"},
    };
    for (const Row &row : rows) {
        if (row.setting)
            qputenv("TESSAVIN_NEWS_SERVER", row.setting);
        else
            qunsetenv("TESSAVIN_NEWS_SERVER");
        EXPECT_EQ(NewsPageAddress(), row.address) << (row.setting ? row.setting : "(unset)");
    }
}

} // namespace
