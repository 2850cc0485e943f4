#pragma once
// Fixture of the news tests: the news page address points at a loopback port where
// nothing listens, so no test ever reaches out of the machine.
#include "FTessavin.h"
#include "GuiTest.h"
#include "ScopedEnv.h"

#include <QByteArray>
#include <QTcpServer>

namespace newstest {

// A free loopback port with nobody listening on it.
inline quint16 ClosedPort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

class NewsTest : public testsupport::GuiTest {
protected:
    void SetUp() override
    {
        GuiTest::SetUp();
        qputenv("TESSAVIN_NEWS_SERVER", "http://127.0.0.1:" + QByteArray::number(ClosedPort()));
    }
    void TearDown() override
    {
        fmTessavin = nullptr; // the form goes with the test's application object
        GuiTest::TearDown();
    }
};

using testsupport::ScopedEnv;

} // namespace newstest
