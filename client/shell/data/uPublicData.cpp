/*
 * Holds the client's shared state and its tray. The constructor builds the tray menu, starts
 * listening for the hot key and records the module for DataModule1. The tray icon itself is
 * created only on first use. The flash timer and the hot key both use that icon, and they show or
 * hide the boss-key windows. Its "Tag" property holds which picture is showing. The request calls
 * hand on to the global registry.
 */
#include "uPublicData.h"

#include "PlatformHotKey.h"
#include "uKwoBaseFrm.h"
#include "uKwoPublicRes.h"
#include "uNetRequests.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QPixmap>
#include <QSystemTrayIcon>
#include <QWidget>

namespace velmor {
namespace {

// Set by the constructor; the QPointer clears itself when the module is destroyed.
QPointer<TDataModule1> g_dataModule;

const QString kTrayHint = QStringLiteral("Velmor社交电台");
const QString kMenuStyle = QStringLiteral("QMenu::item:selected { background: rgb(176,176,255); color: black; }");

// Both sizes: the tray picks the one that suits its screen.
QIcon iconFromResource(const QString &name)
{
    QIcon icon;
    // A size whose resource is missing or unreadable is skipped; if neither loads, the icon stays
    // null.
    for (const QString &each : {name, name + QStringLiteral("@2x")}) {
        QByteArray bytes;
        QPixmap pixmap;
        // Named, the ICO reader is the one plugin loaded: probing would load them all.
        if (LoadResStream(each, bytes) && pixmap.loadFromData(bytes, "ICO"))
            icon.addPixmap(pixmap);
    }
    return icon;
}

} // namespace

TDataModule1::TDataModule1(QObject *parent)
    : QObject(parent)
    , LoginResponse(std::make_unique<TUserLoginResponse>())
    , CurrentItemInfo(std::make_unique<TGetItemInfoResponse>())
    , m_hotKeys(std::make_unique<platform::HotKeyGrabber>())
{
    // The most recently constructed module is the one DataModule1 returns.
    g_dataModule = this;
    tmrFlash.setInterval(500);
    // 0 means the normal picture is showing, 1 the blank one.
    tmrFlash.setProperty("Tag", 0);
    connect(&tmrFlash, &QTimer::timeout, this, &TDataModule1::tmrFlashTimer);
    connect(m_hotKeys.get(), &platform::HotKeyGrabber::hotKeyPressed, this,
            &TDataModule1::HotKeyManager1HotKeyPressed);
    createTrayMenu();
}

TDataModule1::~TDataModule1()
{
    // The menu has no parent, so nothing else frees it.
    delete TrayMenu;
}

void TDataModule1::createTrayMenu()
{
    TrayMenu = new QMenu;
    N4 = TrayMenu->addAction(QStringLiteral("打开主面板"), this, &TDataModule1::N4Click);
    N5 = TrayMenu->addAction(QStringLiteral("关闭信息提示音"), this, &TDataModule1::N5Click);
    N2 = TrayMenu->addAction(QStringLiteral("置顶显示"), this, &TDataModule1::N2Click);
    N3 = TrayMenu->addSeparator();
    N1 = TrayMenu->addAction(QStringLiteral("退出"), this, &TDataModule1::N1Click);
    // Only the quit item works before a login; EnableLoggedInItems turns these three on.
    for (QAction *item : {N4, N5, N2})
        item->setEnabled(false);
    N5->setCheckable(true);
    N2->setCheckable(true);
}

QSystemTrayIcon *TDataModule1::trayIcon()
{
    if (CoolTrayIcon1)
        return CoolTrayIcon1;
    m_normalIcon = iconFromResource(QStringLiteral("16x16"));
    m_blankIcon = iconFromResource(QStringLiteral("16x16_blank"));
    CoolTrayIcon1 = new QSystemTrayIcon(m_normalIcon, this);
    CoolTrayIcon1->setToolTip(kTrayHint);
    // Styled with its icon: the first style sheet costs the home window's start a parse and
    // a style of its own, and the menu is seen only through the icon.
    TrayMenu->setStyleSheet(kMenuStyle);
    CoolTrayIcon1->setContextMenu(TrayMenu);
    // A single or double click does what the menu's first item does.
    connect(CoolTrayIcon1, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        if (reason == QSystemTrayIcon::Trigger || reason == QSystemTrayIcon::DoubleClick)
            N4Click();
    });
    // Follows the boss-key state, so a tray made while the windows are hidden stays hidden.
    if (QSystemTrayIcon::isSystemTrayAvailable())
        CoolTrayIcon1->setVisible(BossKeyShown);
    return CoolTrayIcon1;
}

void TDataModule1::RegisterNetRequest(const QString &requestId, TAbortableClient *client)
{
    NetRequests().RegisterNetRequest(requestId, client);
}

void TDataModule1::UnregisterNetRequest(const QString &requestId)
{
    NetRequests().UnregisterNetRequest(requestId);
}

void TDataModule1::AbortNetRequest(const QString &requestId)
{
    NetRequests().AbortNetRequest(requestId);
}

QString TDataModule1::OwnUserId() const
{
    return LoginResponse ? LoginResponse->data.ui_id : QString();
}

void TDataModule1::AddBossKeyWindow(QWidget *window)
{
    if (window && !HasBossKeyWindow(window))
        m_bossKeyWindows.append(window);
}

void TDataModule1::RemoveBossKeyWindow(QWidget *window)
{
    m_bossKeyWindows.removeAll(window);
}

bool TDataModule1::HasBossKeyWindow(const QWidget *window) const
{
    return std::any_of(m_bossKeyWindows.cbegin(), m_bossKeyWindows.cend(),
                       [window](const QPointer<QWidget> &w) { return w == window; });
}

bool TDataModule1::RegisterBossKey(quint16 code)
{
    // The new key is grabbed before the old one is released, so a failed grab leaves the old key
    // working; passing the key already in use returns false and changes nothing.
    if (code == CurrentBossKey || !m_hotKeys->registerHotKey(code))
        return false;
    if (CurrentBossKey != 0)
        m_hotKeys->unregisterHotKey(CurrentBossKey);
    CurrentBossKey = code;
    return true;
}

void TDataModule1::UnregisterBossKey(quint16 code)
{
    m_hotKeys->unregisterHotKey(code);
    // Releasing any other code leaves the current key as it is.
    if (code == CurrentBossKey)
        CurrentBossKey = 0;
}

void TDataModule1::AddUnreadPmUser(const QString &userId)
{
    m_unreadPmUsers.insert(userId);
}

void TDataModule1::RemoveUnreadPmUser(const QString &userId)
{
    m_unreadPmUsers.remove(userId);
}

bool TDataModule1::HasUnreadPmUser(const QString &userId) const
{
    return m_unreadPmUsers.contains(userId);
}

void TDataModule1::StartFlash(bool on)
{
    if (on) {
        tmrFlash.start();
        return;
    }
    tmrFlash.stop();
    // Without this tick, stopping on the blank phase would leave the icon blank.
    if (IsBlankShowing())
        tmrFlashTimer(); // one more tick brings the normal picture back
}

void TDataModule1::tmrFlashTimer()
{
    QSystemTrayIcon *tray = trayIcon();
    // Alternates every 500 ms: tag 0 shows blank, tag 1 shows normal, so one full blink takes a
    // second.
    const bool showBlank = !IsBlankShowing();
    const QIcon &icon = showBlank ? m_blankIcon : m_normalIcon;
    // A null picture is skipped, but the tag still flips.
    if (!icon.isNull())
        tray->setIcon(icon);
    tmrFlash.setProperty("Tag", showBlank ? 1 : 0);
}

void TDataModule1::EnableLoggedInItems()
{
    for (QAction *item : {N4, N5, N2})
        item->setEnabled(true);
}

bool TDataModule1::isCurrentView(const QWidget *window)
{
    // Null gives false.
    return window && window->property("Tag").toInt() == kCurrentViewTag;
}

void TDataModule1::bringToFront(QWidget *window)
{
    window->show();
    window->raise();
    window->activateWindow();
}

void TDataModule1::N4Click()
{
    StartFlash(false);
    // Before the main windows exist, this only stops the flashing.
    if (!MainFormRef)
        return;
    for (QWidget *view : {MainFormRef.data(), MiniFormRef.data()}) {
        // Only the current view of the pair is brought forward, and only if it is in the boss-key
        // list.
        if (HasBossKeyWindow(view) && isCurrentView(view)) {
            bringToFront(view);
            return;
        }
    }
}

void TDataModule1::N5Click()
{
    // Without a player hooked up, only the check mark changes.
    if (MuteNotices)
        MuteNotices(N5->isChecked());
}

void TDataModule1::N2Click()
{
    const bool onTop = N2->isChecked();
    for (QWidget *view : {MainFormRef.data(), MiniFormRef.data()}) {
        if (!view)
            continue;
        const bool visible = view->isVisible();
        view->setWindowFlag(Qt::WindowStaysOnTopHint, onTop);
        // Windows that were hidden stay hidden.
        if (visible)
            view->show(); // changing a window flag hides the window
    }
}

void TDataModule1::N1Click()
{
    QApplication::quit();
}

void TDataModule1::HotKeyManager1HotKeyPressed()
{
    // Each press flips the state: it hides everything, then shows it again.
    BossKeyShown = !BossKeyShown;
    if (QSystemTrayIcon::isSystemTrayAvailable())
        trayIcon()->setVisible(BossKeyShown);
    // A copy: a window may leave the list while it is hidden, which would make the loop
    // step over the window after it.
    const QList<QPointer<QWidget>> windows = m_bossKeyWindows;
    for (const QPointer<QWidget> &window : windows) {
        if (!window)
            continue;
        const bool isView = window == MainFormRef || window == MiniFormRef;
        // The view that is not current stays hidden when the others come back.
        if (isView && !isCurrentView(window))
            continue;
        window->setVisible(BossKeyShown);
    }
}

TDataModule1 &DataModule1()
{
    // Requires a live data module; main constructs one before any window.
    Q_ASSERT(g_dataModule);
    return *g_dataModule;
}

} // namespace velmor
