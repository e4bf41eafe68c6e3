#pragma once
// Runs velmor-devservice as a child process on a free loopback port with a fresh data
// folder, and points the client's service calls at it.

#include "ScopedState.h"

#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

namespace velmor::test {

// The build folder: as ctest passes it, else two levels above this test program
// (tests/devservice/<program>), for runs where the environment did not come through.
QString buildDir();
// The stack folder of the velmor_stack fixture.
QString stackFolder();

class DevServiceProcess
{
public:
    explicit DevServiceProcess(const QStringList &extraArgs = {});
    ~DevServiceProcess();

    bool isRunning() const;
    qint64 pid() const { return m_process.processId(); }
    quint16 port() const { return m_port; }
    QString baseUrl() const;
    QString dataDir() const { return m_data.path(); }

    // Runs an operator command against this service's data; returns its standard output.
    QString command(const QStringList &args) const;

    static QString executable();

private:
    const ScopedAppSettings m_restoreSettings; // this service's addresses last as long as it
    QTemporaryDir m_data;
    QProcess m_process;
    quint16 m_port = 0;
};

} // namespace velmor::test
