#pragma once
// The client as an MPRIS 2 media player on the session bus, so that the desktop's media
// keys and sound menu drive the live stream and show the programme on air. Play and Stop do
// what the stream button does (the stream is never paused: Pause stops it too); Volume is
// the volume bar's; Metadata is the programme of the context's data module; Raise opens the
// main panel as the tray does. Without a session bus nothing is registered and nothing is said.

#include "ClientContext.h"

#include <QDBusConnection>
#include <QObject>
#include <QString>
#include <QVariantMap>

namespace velmor {

class TMprisService : public QObject
{
    Q_OBJECT
public:
    static inline const QString kServiceName = QStringLiteral("org.mpris.MediaPlayer2.velmorfm");
    static inline const QString kObjectPath = QStringLiteral("/org/mpris/MediaPlayer2");
    static inline const QString kRootInterface = QStringLiteral("org.mpris.MediaPlayer2");
    static inline const QString kPlayerInterface = QStringLiteral("org.mpris.MediaPlayer2.Player");

    // Makes the context's player if it does not exist yet.
    TMprisService(const TClientContext &context, const QDBusConnection &bus, QObject *parent = nullptr);
    ~TMprisService() override;

    // Claims the player's name on the bus; false (silently) without a bus or when another
    // client holds the name.
    bool Register();

    // What the bus reads and calls.
    QString PlaybackStatus() const;
    QVariantMap Metadata() const;
    double Volume() const;
    void SetVolume(double volume);
    void Play();
    void Stop();
    void PlayPause();
    void Raise();
    void Quit();

private:
    void playStateChanged();
    void announce(const QString &interface, const QVariantMap &changed);

    const TClientContext m_context;
    QDBusConnection m_bus;
    QString m_serviceName; // empty until registered
    QString m_lastStatus;
};

} // namespace velmor
