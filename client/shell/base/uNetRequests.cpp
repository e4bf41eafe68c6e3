/*
 * Keeps a list of in-flight requests by ID with their clients, guarded by m_lock, so any thread
 * may register, unregister or abort a request. indexOf searches linearly and takes no lock, so
 * each caller takes m_lock first.
 */
#include "uNetRequests.h"

namespace velmor {

qsizetype TNetRequestRegistry::indexOf(const QString &requestId) const
{
    for (qsizetype i = 0; i < m_entries.size(); ++i) {
        if (m_entries[i].RequestID == requestId)
            return i;
    }
    return -1;
}

void TNetRequestRegistry::RegisterNetRequest(const QString &requestId, TAbortableClient *client)
{
    std::lock_guard lock(m_lock);
    // A second registration of the same ID is ignored and keeps the first client.
    if (indexOf(requestId) < 0)
        m_entries.append({requestId, client});
}

void TNetRequestRegistry::UnregisterNetRequest(const QString &requestId)
{
    std::lock_guard lock(m_lock);
    const qsizetype i = indexOf(requestId);
    if (i >= 0)
        m_entries.removeAt(i);
}

void TNetRequestRegistry::AbortNetRequest(const QString &requestId)
{
    std::lock_guard lock(m_lock);
    const qsizetype i = indexOf(requestId);
    if (i < 0)
        return;
    // A null client is allowed; its entry is then only removed.
    if (m_entries[i].Client)
        m_entries[i].Client->Disconnect();
    m_entries.removeAt(i);
}

bool TNetRequestRegistry::IsRegistered(const QString &requestId) const
{
    std::lock_guard lock(m_lock);
    return indexOf(requestId) >= 0;
}

TNetRequestRegistry &NetRequests()
{
    // Created on first use; C++ makes this initialization thread-safe.
    static TNetRequestRegistry registry;
    return registry;
}

} // namespace velmor
