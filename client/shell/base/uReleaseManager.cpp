#include "uReleaseManager.h"

#include <QCoreApplication>
#include <QVariant>

namespace velmor {

TDMReleaseManager::TDMReleaseManager(QObject *parent)
    : QObject(parent)
{
    tmr1.setParent(this);
    tmr1.setInterval(1000);
    connect(&tmr1, &QTimer::timeout, this, &TDMReleaseManager::tmr1Timer);
    tmr1.start();
}

TDMReleaseManager::~TDMReleaseManager()
{
    std::lock_guard lock(m_lock);
    for (qsizetype i = m_components.size() - 1; i >= 0; --i)
        delete m_components[i].data();
    m_components.clear();
}

bool TDMReleaseManager::isDone(const QObject *component)
{
    return component->property("Tag").toInt() == kReleaseTagDone;
}

void TDMReleaseManager::Release(QObject *component)
{
    if (!component)
        return;
    std::lock_guard lock(m_lock);
    m_components.append(component);
}

void TDMReleaseManager::ReleaseByParent(QObject *parent)
{
    std::lock_guard lock(m_lock);
    for (qsizetype i = m_components.size() - 1; i >= 0; --i) {
        QObject *component = m_components[i].data();
        if (!component) {
            m_components.removeAt(i);
        } else if (component->parent() == parent) {
            m_components.removeAt(i);
            delete component;
        }
    }
}

qsizetype TDMReleaseManager::PendingCount() const
{
    std::lock_guard lock(m_lock);
    return m_components.size();
}

void TDMReleaseManager::tmr1Timer()
{
    std::lock_guard lock(m_lock);
    for (qsizetype i = m_components.size() - 1; i >= 0; --i) {
        QObject *component = m_components[i].data();
        if (!component) {
            // Its parent took it down with itself.
            m_components.removeAt(i);
        } else if (isDone(component)) {
            m_components.removeAt(i);
            delete component;
        }
    }
}

TDMReleaseManager &ReleaseManager()
{
    // Created on first use, which program entry makes on the UI thread; a child of the
    // application so that it goes, with every object still listed, when the program ends.
    static QPointer<TDMReleaseManager> manager;
    if (!manager)
        manager = new TDMReleaseManager(QCoreApplication::instance());
    return *manager;
}

} // namespace velmor
