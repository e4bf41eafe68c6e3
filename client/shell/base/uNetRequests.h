#pragma once
// The in-flight request registry: workers register the HTTP client of an abortable call,
// the UI thread aborts it by request id. Every access holds the registry's lock, and a
// call unregisters before its client is freed, so an abort never reaches a freed client.

#include <QList>
#include <QString>

#include <mutex>

namespace velmor {

// What the registry can abort: an HTTP client whose blocked call must return at once.
class TAbortableClient
{
public:
    virtual ~TAbortableClient() = default;
    virtual void Disconnect() = 0;
};

struct TNetObjInfo
{
    QString RequestID;
    TAbortableClient *Client = nullptr; // not owned: the service operation frees it
};

class TNetRequestRegistry
{
public:
    // An existing entry with the same id wins; the second call cannot then be aborted.
    void RegisterNetRequest(const QString &requestId, TAbortableClient *client);
    void UnregisterNetRequest(const QString &requestId);
    // Disconnects the first entry's client and removes the entry; unknown ids do nothing.
    void AbortNetRequest(const QString &requestId);
    bool IsRegistered(const QString &requestId) const;

private:
    qsizetype indexOf(const QString &requestId) const;

    mutable std::mutex m_lock;
    QList<TNetObjInfo> m_entries;
};

// The program's one registry.
TNetRequestRegistry &NetRequests();

} // namespace velmor
