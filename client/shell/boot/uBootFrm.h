#pragma once
// The invisible switchboard: creates, shows and places the top-level windows on the orders
// they send, so that no window creates or positions another.

#include "uKwoBaseFrm.h"

#include <QPointer>
#include <QString>

#include <functional>

namespace velmor {

// How the boot form makes the windows that sit above it. A window kind that is not built
// yet has no factory, and its order then opens nothing.
struct TBootWindowFactories
{
    std::function<TfrmKwoBase *()> NewHome;
    std::function<TfrmKwoBase *()> NewMain;
    std::function<TfrmKwoBase *()> NewMini;
    std::function<TfrmKwoBase *()> NewPrograms;
};

class TfrmBoot : public TfrmKwoBoot
{
    Q_OBJECT
public:
    static constexpr int kCacheDays = 3;
    static constexpr int kFullViewSlideMs = 200;

    explicit TfrmBoot(TBootWindowFactories factories, QObject *parent = nullptr);
    ~TfrmBoot() override;

    // Opens the home window; old cache files are cleared once it is painted.
    void FormCreate();
    void DoOrder(const TOrderInfo &order);

    // Deletes files below cacheFolder whose last write is `days` whole days old or older.
    static void ClearCache(const QString &cacheFolder, int days);

    // The folder whose old files go once the home window is painted: the user's picture cache.
    QString CacheFolder;

    TfrmKwoBase *Home() const { return m_home; }
    TfrmKwoBase *Main() const { return m_main; }
    TfrmKwoBase *Mini() const { return m_mini; }
    TfrmKwoBase *Programs() const { return m_programs; }

private:
    void CreateMainWindows();
    void switchToMini();
    void switchToFull(const QString &page);
    void ShowPrograms();
    TfrmKwoBase *adopt(TfrmKwoBase *window);

    TBootWindowFactories m_factories;
    QPointer<TfrmKwoBase> m_home;
    QPointer<TfrmKwoBase> m_main;
    QPointer<TfrmKwoBase> m_mini;
    QPointer<TfrmKwoBase> m_programs;
};

} // namespace velmor
