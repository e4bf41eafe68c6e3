#pragma once
// The first window's pictures decoded on a thread of their own while the UI thread sets up
// the data module and builds the window's controls: on two cores they are ready when the
// window asks for them, instead of being decoded one by one on the way to its first showing.

#include "uPictureDecode.h"

#include <QHash>
#include <QStringList>

#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>

namespace velmor {

class TResPicturePreload
{
public:
    // Starts decoding at once, in the order given. The names are resource names as
    // LoadResImage takes them. Made on the UI thread after QApplication: the screen's pixel
    // ratio picks each picture's size, and Qt's image plugin loader, which the thread's first
    // picture sets up, reads library paths that QCoreApplication is still setting up before
    // then (made earlier, one start in six crashed).
    explicit TResPicturePreload(const QStringList &resNames);
    // Waits for the thread; pictures not taken by then are dropped.
    ~TResPicturePreload();

    TResPicturePreload(const TResPicturePreload &) = delete;
    TResPicturePreload &operator=(const TResPicturePreload &) = delete;

    // The picture for a screen resource name (ScreenResName's), waiting for the thread to
    // reach it; nothing for a name this preload was not given or has handed out already.
    // UI thread only.
    static std::optional<TGraphic> Take(const QString &screenName);

private:
    void decodeAll(const QStringList &screenNames, qint64 maxPixels);

    std::mutex m_lock;
    std::condition_variable m_decoded;
    QHash<QString, std::optional<TGraphic>> m_pictures;  // empty optional: not decoded yet
    std::jthread m_thread;
};

} // namespace velmor
