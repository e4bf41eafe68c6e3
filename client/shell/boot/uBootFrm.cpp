/*
 * Keeps the top-level windows and places them: the home window opens first, and the others are
 * built from their factories when a window sends an order. Adopted windows route their orders
 * through OnOrder to DoOrder, which dispatches on the order type. The QPointer members let a
 * window be freed elsewhere: every check then sees null, and a later order can build that window
 * again.
 */
#include "uBootFrm.h"

#include "uKwoPublicFiles.h"
#include "uKwoPublicInstall.h"
#include "uKwoPublicWindow.h"

#include <QDateTime>
#include <QFile>
#include <QGuiApplication>
#include <QScreen>

namespace velmor {
namespace {

// Milliseconds in a day; the integer division below counts only whole days.
constexpr qint64 kMsPerDay = 24LL * 60 * 60 * 1000;

// The programme window's slide directions: in from the left or from the right.
constexpr int kSlideLeftToRight = 1;
constexpr int kSlideRightToLeft = 2;

// Falls back to the primary screen, and gives 0 with no screen at all, which puts the programme
// window on the left.
int screenWidth(const QWidget *window)
{
    const QScreen *screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    return screen ? screen->geometry().width() : 0;
}

} // namespace

TfrmBoot::TfrmBoot(TBootWindowFactories factories, QObject *parent)
    : TfrmKwoBoot(parent)
    , CacheFolder(GetUserDataPath() + QStringLiteral("cache/"))
    , m_factories(std::move(factories))
{
}

TfrmBoot::~TfrmBoot()
{
    // A window already freed yields null from data(), and deleting null does nothing.
    for (TfrmKwoBase *window : {m_programs.data(), m_mini.data(), m_main.data(), m_home.data()})
        delete window;
}

void TfrmBoot::FormCreate()
{
    if (m_factories.NewHome) {
        m_home = adopt(m_factories.NewHome());
        m_home->show();
    }
    // A user's cache holds thousands of pictures: the old ones go once the home window is
    // on the screen.
    AfterFirstPaint(m_home, [folder = CacheFolder] { ClearCache(folder, kCacheDays); });
}

TfrmKwoBase *TfrmBoot::adopt(TfrmKwoBase *window)
{
    // From here on, the window's orders come back to this boot form.
    window->OnOrder = [this](const TOrderInfo &order) { DoOrder(order); };
    return window;
}

void TfrmBoot::ClearCache(const QString &cacheFolder, int days)
{
    const QDateTime now = QDateTime::currentDateTime();
    for (const QString &file : FindFiles(cacheFolder, QStringLiteral(".*"))) {
        const QDateTime written = GetFileTimeOf(file, 2);
        // With days 3, a file written 2.9 days ago gives 2 and is kept, while one written 3.1 days
        // ago gives 3 and goes; a file with no valid time is always kept.
        if (written.isValid() && written.msecsTo(now) / kMsPerDay >= days)
            QFile::remove(file);
    }
}

void TfrmBoot::DoOrder(const TOrderInfo &order)
{
    switch (order.OrderType) {
    case otOpenMainWindows: CreateMainWindows(); break;
    case otToMini: switchToMini(); break;
    case otToFull: switchToFull(order.Param.toString()); break;
    case otShowPrograms: ShowPrograms(); break;
    default: break;
    }
}

void TfrmBoot::CreateMainWindows()
{
    // Runs once while the main window lives; if it has been freed, the next order builds a new
    // main and mini pair.
    if (!m_factories.NewMain || !m_factories.NewMini || m_main)
        return;
    m_main = adopt(m_factories.NewMain());
    m_main->show();
    m_mini = adopt(m_factories.NewMini());
    // The tag marks which of the pair is the current view; switchToMini and switchToFull move it
    // back and forth.
    m_main->setTag(kCurrentViewTag);
    m_mini->setTag(0);
}

void TfrmBoot::switchToMini()
{
    if (!m_main || !m_mini)
        return;
    m_main->setTag(0);
    m_mini->setTag(kCurrentViewTag);
    m_mini->show();
    m_mini->move(m_main->pos());
}

void TfrmBoot::switchToFull(const QString &page)
{
    if (!m_main || !m_mini)
        return;
    m_main->setTag(kCurrentViewTag);
    m_mini->setTag(0);
    m_main->move(m_mini->pos());
    m_main->animateSlideIn(kFullViewSlideMs, Qt::TopEdge);
    // Called by name, so the main window must expose ShowPage as an invokable method, or the call
    // does nothing.
    QMetaObject::invokeMethod(m_main, "ShowPage", Q_ARG(QString, page));
}

void TfrmBoot::ShowPrograms()
{
    if (!m_main || !m_factories.NewPrograms)
        return;
    if (!m_programs)
        m_programs = m_factories.NewPrograms();
    const QRect main = m_main->frameGeometry();
    const int width = m_programs->width();
    // Screen 1920, main window at left 100 and 800 wide, programme window 400 wide: 1300 fits, so
    // it goes at x 900; with main at left 1300 it needs 2500, so it goes at 900 on the left
    // instead.
    const bool fitsOnTheRight = screenWidth(m_main) >= width + main.width() + main.left();
    m_programs->setProperty("SlideDirection", fitsOnTheRight ? kSlideLeftToRight : kSlideRightToLeft);
    m_programs->move(fitsOnTheRight ? main.left() + main.width() : main.left() - width, main.top());
    m_programs->show();
}

} // namespace velmor
