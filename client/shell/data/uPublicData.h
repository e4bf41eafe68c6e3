#pragma once
// What the whole client shares: the logged-in user, the programme on air, the windows the
// boss key hides, users with unread private messages, the request registry, the tray icon
// with its menu and flashing, and the boss key itself.

#include "GetItemInfoVo.h"
#include "UserLoginVo.h"

#include <QIcon>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QTimer>
#include <QVariant>

#include <functional>
#include <memory>

class QAction;
class QMenu;
class QSystemTrayIcon;
class QWidget;

namespace velmor {

class TAbortableClient;
namespace platform { class HotKeyGrabber; }

class TDataModule1 : public QObject
{
    Q_OBJECT
public:
    explicit TDataModule1(QObject *parent = nullptr);
    ~TDataModule1() override;

    // Replaced as a whole by the home window after a login, by the main window when a newer
    // programme item arrives.
    std::unique_ptr<TUserLoginResponse> LoginResponse;
    std::unique_ptr<TGetItemInfoResponse> CurrentItemInfo;

    // The logged-in user's id; empty before a login.
    QString OwnUserId() const;

    QPointer<QWidget> MainFormRef;
    QPointer<QWidget> MiniFormRef;
    bool BossKeyShown = true;
    quint16 CurrentBossKey = 0;

    // The in-flight request registry (shared with the service calls).
    void RegisterNetRequest(const QString &requestId, TAbortableClient *client);
    void UnregisterNetRequest(const QString &requestId);
    void AbortNetRequest(const QString &requestId);

    void AddBossKeyWindow(QWidget *window);
    void RemoveBossKeyWindow(QWidget *window);
    bool HasBossKeyWindow(const QWidget *window) const;
    bool RegisterBossKey(quint16 code);
    void UnregisterBossKey(quint16 code);

    void AddUnreadPmUser(const QString &userId);
    void RemoveUnreadPmUser(const QString &userId);
    bool HasUnreadPmUser(const QString &userId) const;

    // The tray: created hidden-safe (no tray on the desktop means no icon and no message).
    // The icon itself is made by ShowTrayIcon or on first use.
    QSystemTrayIcon *CoolTrayIcon1 = nullptr;
    QMenu *TrayMenu = nullptr;
    QAction *N4 = nullptr; // 打开主面板
    QAction *N5 = nullptr; // 关闭信息提示音
    QAction *N2 = nullptr; // 置顶显示
    QAction *N3 = nullptr; // separator
    QAction *N1 = nullptr; // 退出
    QTimer tmrFlash;

    // Making the icon connects to the session bus and asks it for a tray host: the client
    // calls this once its home window is painted, which that wait must not hold up.
    void ShowTrayIcon() { trayIcon(); }
    void StartFlash(bool on);
    bool IsFlashing() const { return tmrFlash.isActive(); }
    bool IsBlankShowing() const { return tmrFlash.property("Tag").toInt() == 1; }
    // The first three tray items, enabled once a login is accepted.
    void EnableLoggedInItems();

    // The notice-sound player's mute switch, set by whoever owns the player.
    std::function<void(bool muted)> MuteNotices;

    void N4Click();
    void N5Click();
    void N2Click();
    void N1Click();
    void HotKeyManager1HotKeyPressed();

Q_SIGNALS:
    // A new programme on air was stored in CurrentItemInfo, or its picture is now cached.
    void CurrentItemShown();

private:
    void createTrayMenu();
    // The tray icon, made on first use.
    QSystemTrayIcon *trayIcon();
    void tmrFlashTimer();
    void bringToFront(QWidget *window);
    static bool isCurrentView(const QWidget *window);

    QList<QPointer<QWidget>> m_bossKeyWindows;
    QSet<QString> m_unreadPmUsers;
    std::unique_ptr<platform::HotKeyGrabber> m_hotKeys;
    QIcon m_normalIcon;
    QIcon m_blankIcon;
};

// The program's one data module; program entry creates it first.
TDataModule1 &DataModule1();

} // namespace velmor
