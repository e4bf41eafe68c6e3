#include "uKwoNetImage.h"

#include "KwoTimer.h"
#include "MyBaseVo.h"
#include "uKwoPublicNet.h"
#include "uKwoPublicText.h"
#include "uKwoThreadObj.h"
#include "uReleaseManager.h"

#include <QFile>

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

// What a load hands to the UI thread: the picture (null after a cache hit or a failure).
class TNetImageResult : public TRecord
{
public:
    TNetImageResult(QString loadKey, TGraphic graphic, bool fromCache)
        : LoadKey(std::move(loadKey)), Graphic(std::move(graphic)), FromCache(fromCache)
    {
    }
    QString LoadKey;
    TGraphic Graphic;
    bool FromCache;
};

} // namespace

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
    TKwoTimer *handBack = NewKwoTimer(this);
    ReleaseManager().Release(handBack);
    auto handler = [this](TRecord *result) { handOff(result); };

    const QString cacheFile = PictureCachePath(Url);
    if (QFile::exists(cacheFile)) {
        LocalPath = cacheFile;
        QFile file(cacheFile);
        const TGraphic cached = file.open(QIODevice::ReadOnly) ? LoadGraphicFromData(file.readAll()) : TGraphic();
        if (!cached.isNull()) {
            setGraphic(cached);
            if (HightQuality)
                ShrinkPictureToClient(*this);
        }
        m_loadStatus = lsLoadSucc;
        handBack->Start(new TNetImageResult(key, {}, /*fromCache=*/true), 1, handler);
        return;
    }

    m_loadStatus = lsLoading;
    StartWorker(key, [state = m_loadKey, url = Url, tries = TryTimes, timer = handBack->Ref(),
                      handler](const QString &Text) {
        for (int attempt = 0; attempt < tries; ++attempt) {
            TGraphic graphic = LoadNetGraphic(url, false);
            if (state->current() != Text || !graphic.isNull()) {
                // A superseded result is still handed back (and dropped there) so that
                // its hand-back timer fires and is released.
                timer.Start(new TNetImageResult(Text, std::move(graphic), false), 1, handler);
                return;
            }
        }
        timer.Start(new TNetImageResult(Text, {}, false), 1, handler);
    });
}

void TKwoNetImage::handOff(TRecord *record)
{
    const std::unique_ptr<TNetImageResult> result(static_cast<TNetImageResult *>(record));
    if (result->LoadKey != m_loadKey->current())
        return;
    if (!result->FromCache) {
        if (result->Graphic.isNull()) {
            m_loadStatus = lsLoadFailed;
        } else {
            setGraphic(result->Graphic);
            if (HightQuality)
                ShrinkPictureToClient(*this);
            const QString fileName = PictureCacheFileName(Url);
            if (SaveGraphicToFile(result->Graphic, PictureCacheFolder(), fileName) == 0)
                LocalPath = PictureCacheFolder() + fileName;
            m_loadStatus = lsLoadSucc;
        }
    }
    if (LoadComplete)
        LoadComplete(this);
}

} // namespace velmor
