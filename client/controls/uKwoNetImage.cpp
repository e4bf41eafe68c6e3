#include "uKwoNetImage.h"

#include "RunCall.h"
#include "VelmorLog.h"
#include "uKwoPublicNet.h"
#include "uKwoPublicText.h"

#include <QFile>
#include <QTimer>
#include <QUrl>

#include <mutex>

namespace velmor {

// The key of the newest load, read by workers to notice that they were superseded. A
// standard mutex: its hand-over is visible to the thread sanitizer, QMutex's contended path
// is not.
struct TNetImageLoadKey
{
    QString current() const
    {
        std::lock_guard lock(m_lock);
        return m_key;
    }
    void set(const QString &key)
    {
        std::lock_guard lock(m_lock);
        m_key = key;
    }

private:
    mutable std::mutex m_lock;
    QString m_key;
};

namespace {

// A picture address as logged: without a query or user part, which may carry a signature.
QString addressForLog(const QString &url)
{
    return QUrl(url).toString(QUrl::RemoveQuery | QUrl::RemoveUserInfo | QUrl::RemoveFragment);
}

} // namespace

// What a load hands to the UI thread: the picture (null after a cache hit or a failure).
struct TNetImageResult
{
    QString LoadKey;
    TGraphic Graphic;
    bool FromCache = false;
};

TKwoNetImage::TKwoNetImage(QWidget *parent)
    : TKwoImageButton(parent, /*pollOnlyWithMoveRes=*/false, /*stopOnlyWithDownRes=*/false)
    , m_loadKey(std::make_shared<TNetImageLoadKey>())
{
}

TKwoNetImage::~TKwoNetImage() = default;

void TKwoNetImage::LoadUrl(const QString &url)
{
    LocalPath.clear();
    if (!url.isEmpty())
        Url = url;
    else if (Url.isEmpty()) {
        m_loadStatus = lsLoadFailed;
        return;
    }
    // Every load gets its own key, a cache hit too: a download still running for an older
    // URL must not replace the picture that the cache just gave.
    const QString key = NewGuidName();
    m_loadKey->set(key);

    const QString cacheFile = PictureCachePath(Url);
    if (QFile::exists(cacheFile)) {
        LocalPath = cacheFile;
        QFile file(cacheFile);
        const TGraphic cached = file.open(QIODevice::ReadOnly) ? LoadGraphicFromData(file.readAll()) : TGraphic();
        if (!cached.isNull()) {
            setGraphic(cached);
            if (HightQuality)
                ShrinkPictureToClient(*this);
        } else {
            qCWarning(lcControls) << "cached picture not shown, unreadable or not decoded:" << cacheFile;
        }
        m_loadStatus = lsLoadSucc;
        // LoadComplete comes after LoadUrl has returned, as after a download.
        QTimer::singleShot(1, this, [this, key] { handOff(TNetImageResult{key, {}, /*FromCache=*/true}); });
        return;
    }

    m_loadStatus = lsLoading;
    // A superseded result is still handed back, and dropped there.
    RunWork(
        this,
        [state = m_loadKey, url = Url, tries = TryTimes, key] {
            for (int attempt = 0; attempt < tries; ++attempt) {
                TGraphic graphic = LoadNetGraphic(url, false);
                if (state->current() != key || !graphic.isNull())
                    return TNetImageResult{key, std::move(graphic), false};
            }
            return TNetImageResult{key, {}, false};
        },
        [this](const TNetImageResult &result) { handOff(result); });
}

void TKwoNetImage::handOff(const TNetImageResult &result)
{
    if (result.LoadKey != m_loadKey->current())
        return;
    if (!result.FromCache) {
        if (result.Graphic.isNull()) {
            qCWarning(lcControls) << "picture not loaded:" << addressForLog(Url);
            m_loadStatus = lsLoadFailed;
        } else {
            setGraphic(result.Graphic);
            if (HightQuality)
                ShrinkPictureToClient(*this);
            const QString fileName = PictureCacheFileName(Url);
            if (SaveGraphicToFile(result.Graphic, PictureCacheFolder(), fileName) == 0)
                LocalPath = PictureCacheFolder() + fileName;
            else
                qCWarning(lcControls) << "picture not kept in the cache:" << PictureCacheFolder() + fileName;
            m_loadStatus = lsLoadSucc;
        }
    }
    if (LoadComplete)
        LoadComplete(this);
}

} // namespace velmor
