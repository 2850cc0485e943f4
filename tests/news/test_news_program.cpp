// The news program as a whole: start-up, its error path, loading the page from a loopback
// server, a dead server, addresses the page cannot hand to other programs, and the exit code.
#define QTEST_QPA_MOUSE_HANDLING
#include "EngineFiles.h"
#include "FTessavin.h"
#include "NewsTest.h"
#include "Tessavin.h"
#include "WebEngineCheck.h"

#include <QApplication>
#include <QDir>
#include <QDesktopServices>
#include <QElapsedTimer>
#include <QFile>
#include <QLibraryInfo>
#include <QProcess>
#include <QTcpSocket>
#include <QTest>
#include <QTimer>
#include <QWebEngineLoadingInfo>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <QWindow>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>
#include <unistd.h>

using namespace newstest;
using testsupport::Press;
using testsupport::WaitFor;
namespace fs = std::filesystem;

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
        // Should the form be made after all, close it so that the test fails, not hangs.
        QTimer watch;
        QObject::connect(&watch, &QTimer::timeout, [] {
            if (QWidget *made = vcl::Application->MainForm(); made && made->isVisible())
                made->close();
        });
        watch.start(20);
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

// Where the web view cannot start, the form is not made: one error box says why and where the
// engine looked, no window shows, and the program ends with 0.
TEST_F(NewsProgramTest, WhereTheWebViewCannotStartOneErrorBoxSaysWhy)
{
    const EngineFiles files(tmp.path());
    struct Row {
        const char *variable;
        QByteArray value;
        QByteArray named; // in the box
    };
    const Row rows[] = {
        {"QTWEBENGINEPROCESS_PATH", files("none/QtWebEngineProcess"), files("none/QtWebEngineProcess")},
        {"QTWEBENGINEPROCESS_PATH", files("plain/QtWebEngineProcess"), files("plain/QtWebEngineProcess")},
        {"QTWEBENGINEPROCESS_PATH", files("folder/QtWebEngineProcess"), files("folder/QtWebEngineProcess")},
        {"QTWEBENGINE_RESOURCES_PATH", files("empty"), files("empty/qtwebengine_resources.pak")},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.value.constData());
        const ScopedEnv setting(row.variable, row.value.constData());
        StartFailing(fmTessavin);
        EXPECT_EQ(modals.Boxes().back().text.toStdString(), WebViewStartProblem());
        EXPECT_TRUE(modals.Boxes().back().text.contains(QString::fromLocal8Bit(row.named)));
    }
    EXPECT_EQ(modals.Boxes().size(), std::size(rows));
}

// The engine's resource file missing where Qt looks for it (a qt.conf beside the program sends
// Qt's data folder to an empty one): the engine would abort the program; instead one box shows,
// alone, and the program ends with 0.
TEST_F(NewsProgramTest, WithoutTheEngineResourcesTheProgramShowsOneBoxAndEndsWithZero)
{
    QDir folder(tmp.path());
    ASSERT_TRUE(folder.mkpath("bin") && folder.mkpath("data") && folder.mkpath("home"));
    const QString program = TempPath("bin/Tessavin");
    ASSERT_TRUE(QFile::copy(TESSAVIN_PROBE, program));
    QFile conf(TempPath("bin/qt.conf"));
    ASSERT_TRUE(conf.open(QIODevice::WriteOnly));
    // Qt's own folders, but for the data folder.
    conf.write(("[Paths]\nPrefix=" + QLibraryInfo::path(QLibraryInfo::PrefixPath) +
                "\nPlugins=" + QLibraryInfo::path(QLibraryInfo::PluginsPath) +
                "\nLibraryExecutables=" + QLibraryInfo::path(QLibraryInfo::LibraryExecutablesPath) +
                "\nTranslations=" + QLibraryInfo::path(QLibraryInfo::TranslationsPath) +
                "\nData=" + TempPath("data") + "\n")
                   .toUtf8());
    conf.close();
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove("QTWEBENGINE_RESOURCES_PATH");
    environment.remove("QTWEBENGINEPROCESS_PATH");
    environment.insert("HOME", TempPath("home"));
    environment.insert("XDG_RUNTIME_DIR", tmp.path());
    environment.insert("XDG_CACHE_HOME", tmp.path());
    QProcess started;
    started.setProcessEnvironment(environment);
    started.start(program, {});
    ASSERT_TRUE(started.waitForStarted());
    if (!started.waitForFinished(60000)) {
        started.kill();
        started.waitForFinished();
        FAIL() << "the program did not end";
    }
    const QString out = QString::fromUtf8(started.readAllStandardOutput());
    EXPECT_EQ(started.exitStatus(), QProcess::NormalExit)
        << started.readAllStandardError().right(2000).toStdString();
    EXPECT_EQ(started.exitCode(), 0);
    EXPECT_EQ(out.count(QStringLiteral("box: ")), 1) << out.toStdString();
    EXPECT_TRUE(out.startsWith(QStringLiteral("box: Torvane新闻系统\n网页浏览器控件无法启动：找不到它的资源文件")))
        << out.toStdString();
    EXPECT_TRUE(out.contains(TempPath("data/resources/qtwebengine_resources.pak"))) << out.toStdString();
    EXPECT_TRUE(out.endsWith(QStringLiteral("\nalone\n"))) << out.toStdString();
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

// The page's own links and scripts: a click on an ssh: or mailto: link, and a click after which
// the page sends itself to vnc:. Clicks are counted by the page.
const QByteArray LinkPage =
    "<html><head><style>a, div { position: absolute; left: 0; width: 200px; height: 50px }</style></head>"
    "<body style=\"margin:0\">"
    "<a href=\"ssh://host/x\" style=\"top:0\">ssh</a>"
    "<a href=\"mailto:news@example.com\" style=\"top:60px\">mail</a>"
    "<div id=\"plain\" style=\"top:120px\">text</div>"
    "<script>var clicks = 0;"
    "document.addEventListener('click', function () { ++clicks; });"
    "document.getElementById('plain').addEventListener('click', function () {"
    " setTimeout(function () { location = 'vnc://host:5900'; }, 0); });"
    "</script></body></html>";

// Stands in for the desktop's opener (xdg-open) for some schemes while it lives: Qt hands
// QDesktopServices::openUrl's addresses of those schemes to it, and it only records them.
class Opener : public QObject {
    Q_OBJECT
public:
    explicit Opener(QStringList schemes) : schemes(std::move(schemes))
    {
        for (const QString &scheme : this->schemes)
            QDesktopServices::setUrlHandler(scheme, this, "open");
    }
    ~Opener() override
    {
        for (const QString &scheme : schemes)
            QDesktopServices::unsetUrlHandler(scheme);
    }
    Q_INVOKABLE void open(const QUrl &url) { opened << url.toString(); }
    QStringList opened;

private:
    QStringList schemes;
};

// A click on a link, or a script right after a click, never hands an address to another
// program: the view refuses what it cannot show itself.
TEST_F(NewsProgramTest, ThePageCannotStartOtherPrograms)
{
    const Opener opener({"ssh", "mailto", "vnc"}); // before anything loads: nothing is ever launched
    struct FormGoesFirst {
        ~FormGoesFirst()
        {
            delete fmTessavin;
            fmTessavin = nullptr;
        }
    } formGoesFirst; // the page goes while the stand-in opener is still there
    PageServer server(LinkPage);
    qputenv("TESSAVIN_NEWS_SERVER", server.Address());
    vcl::Application->CreateForm(fmTessavin);
    fmTessavin->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(fmTessavin));
    QWebEnginePage *page = fmTessavin->WebBrowser->page();
    bool loaded = false;
    QStringList refused;
    const QObject watch;
    QObject::connect(page, &QWebEnginePage::loadingChanged, &watch, [&](const QWebEngineLoadingInfo &info) {
        if (info.status() == QWebEngineLoadingInfo::LoadSucceededStatus)
            loaded = true;
        else if (info.status() != QWebEngineLoadingInfo::LoadStartedStatus)
            refused << info.url().toString();
    });
    ASSERT_TRUE(WaitFor([&] { return loaded; }, 60000)) << "the page never finished loading";
    auto clicks = [page] {
        auto count = std::make_shared<int>(-1);
        page->runJavaScript(QStringLiteral("clicks"), [count](const QVariant &v) { *count = v.toInt(); });
        WaitFor([&] { return *count >= 0; });
        return *count;
    };
    // A click that comes before the page takes input is lost; it is given again until the page
    // counts it.
    auto click = [&](QPoint at) {
        const int before = clicks();
        for (int i = 0; i < 50 && clicks() <= before; ++i) {
            QTest::mouseClick(fmTessavin->WebBrowser->focusProxy(), Qt::LeftButton, {}, at);
            WaitFor([&] { return clicks() > before; }, 200);
        }
        return clicks() > before;
    };

    struct Row {
        const char *element;
        QPoint at;
        const char *address;
    };
    const Row rows[] = {
        {"ssh link", {100, 25}, "ssh://host/x"},
        {"mailto link", {100, 85}, "mailto:news@example.com"},
        {"script after a click", {100, 145}, "vnc://host:5900"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.element);
        EXPECT_TRUE(click(row.at)) << "the click never reached the page";
        EXPECT_TRUE(WaitFor([&] { return refused.contains(row.address) || opener.opened.contains(row.address); },
                            20000))
            << "the address was neither refused nor handed over";
        EXPECT_TRUE(opener.opened.isEmpty()) << "handed to another program: "
                                             << opener.opened.join(' ').toStdString();
    }
    EXPECT_EQ(fmTessavin->WebBrowser->url().toString(),
              QString::fromLatin1(server.Address() + "/Tessavin/Vorn_Pop.htm"));
    EXPECT_TRUE(modals.Boxes().empty());
}

// The processes of a tree: the one with the given id and all it started.
std::set<std::string> ProcessTree(qint64 root)
{
    std::multimap<std::string, std::string> children; // by parent
    for (const auto &entry : fs::directory_iterator("/proc", fs::directory_options::skip_permission_denied)) {
        const std::string pid = entry.path().filename().string();
        if (pid.find_first_not_of("0123456789") != std::string::npos)
            continue;
        std::ifstream statFile(entry.path() / "stat");
        std::string stat;
        std::getline(statFile, stat);
        // "pid (name) state ppid ...": the name may hold anything but ends at the last ')'.
        std::istringstream rest(stat.substr(std::min(stat.rfind(')') + 1, stat.size())));
        std::string state, parent;
        if (rest >> state >> parent)
            children.emplace(parent, pid);
    }
    std::set<std::string> tree;
    std::vector<std::string> next = {std::to_string(root)};
    while (!next.empty()) {
        const std::string pid = next.back();
        next.pop_back();
        if (!tree.insert(pid).second)
            continue;
        for (auto [at, end] = children.equal_range(pid); at != end; ++at)
            next.push_back(at->second);
    }
    return tree;
}

// The TCP ports (local address:port, in the kernel's hex) that the processes of the tree
// listen on: the listening sockets of this network namespace whose inodes the tree holds open.
QStringList ListeningPortsOf(qint64 root)
{
    std::set<std::string> held; // "socket:[inode]"
    for (const std::string &pid : ProcessTree(root)) {
        std::error_code error;
        for (fs::directory_iterator fd("/proc/" + pid + "/fd", error), end; !error && fd != end; fd.increment(error)) {
            std::error_code unreadable;
            const std::string target = fs::read_symlink(fd->path(), unreadable).string();
            if (!unreadable && target.rfind("socket:[", 0) == 0)
                held.insert(target);
        }
    }
    QStringList ports;
    for (const char *table : {"/proc/net/tcp", "/proc/net/tcp6"}) {
        std::ifstream lines(table);
        std::string line;
        std::getline(lines, line); // the heading
        while (std::getline(lines, line)) {
            // sl local_address rem_address st tx:rx tr:when retrnsmt uid timeout inode
            std::istringstream fields(line);
            std::string slot, local, remote, state, queues, timer, retransmits, uid, timeout, inode;
            if (fields >> slot >> local >> remote >> state >> queues >> timer >> retransmits >> uid >> timeout >> inode &&
                state == "0A" && held.count("socket:[" + inode + "]"))
                ports << QString::fromStdString(local);
        }
    }
    return ports;
}

// Arguments that Qt or the web engine would act on have no effect on the program: asked for
// a debugging port, it loads the news page and neither it nor a process it started listens on
// any port. Whatever else on the machine listens, on that port too, does not count.
TEST_F(NewsProgramTest, TheCommandLineOpensNoDebuggingPort)
{
    PageServer server(NewsPage);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("TESSAVIN_NEWS_SERVER", QString::fromLatin1(server.Address()));
    environment.insert("XDG_RUNTIME_DIR", tmp.path());
    environment.insert("XDG_CACHE_HOME", tmp.path());
    QProcess program;
    program.setProcessEnvironment(environment);
    program.start(TESSAVIN_PROGRAM, {"--webEngineArgs", "--remote-debugging-port=" + QString::number(FreePort()),
                                     "--disable-web-security"});
    ASSERT_TRUE(program.waitForStarted());
    const qint64 pid = program.processId();
    WaitFor([&] { return !server.paths.isEmpty() || program.state() == QProcess::NotRunning; }, 60000);
    EXPECT_TRUE(server.paths.contains(QStringLiteral("/Tessavin/Vorn_Pop.htm")))
        << "the program never asked for the news page";
    QStringList listening;
    WaitFor([&] {
        listening = ListeningPortsOf(pid);
        return !listening.isEmpty();
    }, 2000);
    EXPECT_TRUE(listening.isEmpty()) << "the program listens on " << listening.join(' ').toStdString();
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

#include "test_news_program.moc"
