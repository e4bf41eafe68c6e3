#pragma once
// An image that loads its picture from a URL on a worker thread, through the picture cache,
// with retries; it is also an image button with hover and pressed pictures.

#include "KwoEvents.h"
#include "uKwoImageButton.h"

#include <memory>

namespace velmor {

struct TNetImageLoadKey;
struct TNetImageResult;

enum TLoadStatus { lsLoadReady, lsLoading, lsLoadSucc, lsLoadFailed };

class TKwoNetImage : public TKwoImageButton
{
    Q_OBJECT
public:
    static constexpr int kDefaultTryTimes = 3;

    explicit TKwoNetImage(QWidget *parent = nullptr);
    ~TKwoNetImage() override;

    // Starts a load; an empty argument reloads Url. A newer load supersedes an older one:
    // the older one's result is dropped and it fires no LoadComplete.
    void LoadUrl(const QString &url = {});
    TLoadStatus LoadStatus() const { return m_loadStatus; }

    QString Url;
    // The cache file that holds the picture once loaded.
    QString LocalPath;
    int TryTimes = kDefaultTryTimes;
    // Scale the loaded picture smoothly to the control's size.
    bool HightQuality = true;
    // On the UI thread when a load ends, successful or not; after LoadUrl has returned.
    TNotifyEvent LoadComplete;

private:
    void handOff(const TNetImageResult &result);

    TLoadStatus m_loadStatus = lsLoadReady;
    std::shared_ptr<TNetImageLoadKey> m_loadKey; // shared with the download workers
};

} // namespace velmor
