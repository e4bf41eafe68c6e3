#pragma once
// Small helpers every test program may use.

#include <QDeadlineTimer>
#include <QCoreApplication>
#include <QString>
#include <QTcpServer>
#include <functional>

namespace velmor::test {

// Folder of the source tree and of the build tree this test program was built for; the
// environment variables VELMOR_SOURCE_DIR and VELMOR_BINARY_DIR override them.
#ifndef VELMOR_TEST_SOURCE_DIR
#define VELMOR_TEST_SOURCE_DIR ""
#define VELMOR_TEST_BINARY_DIR ""
#endif
inline QString sourceDir() { return qEnvironmentVariable("VELMOR_SOURCE_DIR", QStringLiteral(VELMOR_TEST_SOURCE_DIR)); }
inline QString binaryDir() { return qEnvironmentVariable("VELMOR_BINARY_DIR", QStringLiteral(VELMOR_TEST_BINARY_DIR)); }

// The stack folder of the velmor_stack fixture; its velmorfm.ini names every port.
inline QString stackDir() { return binaryDir() + QStringLiteral("/stack"); }

// A TCP port on 127.0.0.1 that was free a moment ago.
inline quint16 freePort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

// Runs the event loop until the condition holds or the time is up; returns the condition.
// The default deadline is generous for a busy machine: it costs nothing when the condition
// comes true.
inline bool waitUntil(const std::function<bool()> &condition, int timeoutMs = 15000)
{
    QDeadlineTimer deadline(timeoutMs);
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

} // namespace velmor::test
