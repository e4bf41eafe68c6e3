#pragma once
// Deferred release: hand-back timers after they fired and list views after they left their
// list are freed by a later sweep, never while they may still be on the call stack.

#include <QList>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include <mutex>

namespace velmor {

// The "Tag" property of released objects: 1 means the owner is done with it.
inline constexpr int kReleaseTagDone = 1;

class TDMReleaseManager : public QObject
{
    Q_OBJECT
public:
    explicit TDMReleaseManager(QObject *parent = nullptr);
    ~TDMReleaseManager() override;

    // Takes ownership; the object is freed by a sweep once its "Tag" property is 1.
    // Safe from any thread.
    void Release(QObject *component);
    // Frees at once every listed object whose parent is the given one (a window or list
    // container about to be freed).
    void ReleaseByParent(QObject *parent);
    qsizetype PendingCount() const;

    // The sweep of tmr1, every 1000 ms on the owning (UI) thread.
    void tmr1Timer();

private:
    static bool isDone(const QObject *component);

    mutable std::recursive_mutex m_lock;
    QList<QPointer<QObject>> m_components;
    QTimer tmr1;
};

// The program's one release manager; created on first use on the UI thread.
TDMReleaseManager &ReleaseManager();

} // namespace velmor
