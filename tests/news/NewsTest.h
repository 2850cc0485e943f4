#pragma once
// Fixture of the news tests: the news page address points at a loopback port where
// nothing listens, so no test ever reaches out of the machine.
#include "FTessavin.h"
#include "GuiTest.h"
#include "ScopedEnv.h"

#include <QByteArray>
#include <QTcpServer>
#include <QTcpSocket>

namespace newstest {

// A loopback port that was free when asked for; it is let go, so any program may take it.
inline quint16 FreePort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

// A loopback port where nobody listens while this lives: it is bound here and never listened
// on, without sharing the address, so a connection is refused and no other program can bind it.
class HeldClosedPort {
public:
    HeldClosedPort() { socket.bind(QHostAddress::LocalHost, 0, QAbstractSocket::DontShareAddress); }
    quint16 Port() const { return socket.localPort(); }

private:
    QTcpSocket socket;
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
