#pragma once
// Guards that put back what a test changed, however the test ends (a failed ASSERT returns
// early): the settings, an environment variable, a file the test created.

#include "AppSettings.h"

#include <QByteArray>
#include <QFile>
#include <QString>

namespace velmor::test {

// The settings in force when the guard was made come back when it goes.
class ScopedAppSettings
{
public:
    ScopedAppSettings() : m_saved(AppSettings::get()) {}
    ~ScopedAppSettings() { AppSettings::set(m_saved); }
    ScopedAppSettings(const ScopedAppSettings &) = delete;
    ScopedAppSettings &operator=(const ScopedAppSettings &) = delete;

private:
    AppSettings m_saved;
};

// Sets an environment variable for the guard's lifetime; the old value (or its absence)
// comes back afterwards.
class ScopedEnv
{
public:
    ScopedEnv(const char *name, const QByteArray &value)
        : m_name(name), m_wasSet(qEnvironmentVariableIsSet(name)), m_old(qgetenv(name))
    {
        qputenv(name, value);
    }
    ~ScopedEnv()
    {
        if (m_wasSet)
            qputenv(m_name, m_old);
        else
            qunsetenv(m_name);
    }
    ScopedEnv(const ScopedEnv &) = delete;
    ScopedEnv &operator=(const ScopedEnv &) = delete;

private:
    const char *m_name;
    bool m_wasSet;
    QByteArray m_old;
};

// Removes a file when the guard goes.
class ScopedFile
{
public:
    explicit ScopedFile(QString path) : m_path(std::move(path)) {}
    ~ScopedFile() { QFile::remove(m_path); }
    ScopedFile(const ScopedFile &) = delete;
    ScopedFile &operator=(const ScopedFile &) = delete;
    const QString &path() const { return m_path; }

private:
    QString m_path;
};

} // namespace velmor::test
