/*
 * Decodes a list of resource pictures on a thread of its own and hands each one out by screen
 * name. The constructor removes duplicate names, gives each name an empty slot, starts the thread
 * and publishes itself through g_current. Take waits until a slot is filled, then removes it. The
 * destructor clears g_current and joins the thread before the hash goes away.
 */
#include "uResPicturePreload.h"

#include "AppSettings.h"
#include "uKwoPublicRes.h"

namespace velmor {

namespace {

// The one preload in progress; set and read on the UI thread only.
TResPicturePreload *g_current = nullptr;

} // namespace

TResPicturePreload::TResPicturePreload(const QStringList &resNames)
{
    Q_ASSERT(!g_current);
    QStringList screenNames;
    for (const QString &name : resNames) {
        const QString screenName = ScreenResName(name);
        if (m_pictures.contains(screenName))
            continue;
        screenNames.append(screenName);
        // Every slot exists before the thread starts, so the thread only fills values and never
        // inserts into the hash.
        m_pictures.insert(screenName, std::nullopt);
    }
    m_thread = std::jthread([this, screenNames, maxPixels = AppSettings::get().MaxPicturePixels] {
        decodeAll(screenNames, maxPixels);
    });
    g_current = this;
}

TResPicturePreload::~TResPicturePreload()
{
    // Cleared first, so a later Take finds nothing rather than an object being destroyed.
    g_current = nullptr;
    m_thread.join();
}

void TResPicturePreload::decodeAll(const QStringList &screenNames, qint64 maxPixels)
{
    for (const QString &name : screenNames) {
        QByteArray data;
        TGraphic graphic;
        if (LoadResStream(name, data))
            graphic = DecodeGraphic(data, maxPixels);
        const std::lock_guard lock(m_lock);
        // Only ever filled in: the UI thread may be waiting on its own entry meanwhile.
        m_pictures.find(name)->emplace(std::move(graphic));
        m_decoded.notify_all();
    }
}

std::optional<TGraphic> TResPicturePreload::Take(const QString &screenName)
{
    if (!g_current)
        return std::nullopt;
    TResPicturePreload &preload = *g_current;
    std::unique_lock lock(preload.m_lock);
    const auto found = preload.m_pictures.find(screenName);
    if (found == preload.m_pictures.end())
        return std::nullopt;
    // The lock is released while waiting. A picture that failed to load or decode still arrives as
    // a null TGraphic, so the wait ends once the thread reaches this name.
    preload.m_decoded.wait(lock, [&] { return found->has_value(); });
    std::optional<TGraphic> graphic = std::move(*found);
    preload.m_pictures.erase(found);
    return graphic;
}

} // namespace velmor
