#pragma once
// Fixture of the news tests: the news page address points at a loopback port where
// nothing listens, so no test ever reaches out of the machine.
#include "FTessavin.h"
#include "GuiTest.h"
#include "ScopedEnv.h"

#include <QByteArray>
#include <QTcpServer>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace newstest {

// A loopback port that was free when asked for; it is let go, so any program may take it.
inline quint16 FreePort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

// A loopback port where nobody listens while this lives: it is bound here and never listened
// on, without SO_REUSEADDR, so a connection is refused and no other program can bind it.
class HeldClosedPort {
public:
    HeldClosedPort() : fd(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0))
    {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (fd >= 0 && ::bind(fd, reinterpret_cast<sockaddr *>(&address), length) == 0 &&
            ::getsockname(fd, reinterpret_cast<sockaddr *>(&address), &length) == 0)
            port = ntohs(address.sin_port);
    }
    ~HeldClosedPort()
    {
        if (fd >= 0)
            ::close(fd);
    }
    HeldClosedPort(const HeldClosedPort &) = delete;
    HeldClosedPort &operator=(const HeldClosedPort &) = delete;
    quint16 Port() const { return port; }

private:
    int fd;
    quint16 port = 0;
};

class NewsTest : public testsupport::GuiTest {
protected:
    void SetUp() override
    {
        GuiTest::SetUp();
        ASSERT_NE(closedPort.Port(), 0);
        qputenv("TESSAVIN_NEWS_SERVER", "http://127.0.0.1:" + QByteArray::number(closedPort.Port()));
    }
    void TearDown() override
    {
        fmTessavin = nullptr; // the form goes with the test's application object
        GuiTest::TearDown();
    }

private:
    HeldClosedPort closedPort;
};

using testsupport::ScopedEnv;

} // namespace newstest
