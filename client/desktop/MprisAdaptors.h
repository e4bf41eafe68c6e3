/*
 * Declares the org.mpris.MediaPlayer2 root and Player interfaces of a live stream. Qt exports each
 * Q_PROPERTY and public slot under the Q_CLASSINFO interface name once the service registers its
 * object with ExportAdaptors. Fixed answers describe a player with no track list, no seeking, no
 * skipping and no rate change. Only the playback status, metadata and volume come from the
 * service, and the controls call back into it.
 */
#pragma once
// The two MPRIS interfaces as the bus sees them; each forwards to TMprisService.

#include <QDBusAbstractAdaptor>
#include <QDBusObjectPath>
#include <QStringList>
#include <QVariantMap>

namespace velmor {

class TMprisService;

class TMprisRootAdaptor : public QDBusAbstractAdaptor
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.mpris.MediaPlayer2")
    Q_PROPERTY(bool CanQuit READ CanQuit)
    Q_PROPERTY(bool CanRaise READ CanRaise)
    Q_PROPERTY(bool HasTrackList READ HasTrackList)
    Q_PROPERTY(QString Identity READ Identity)
    Q_PROPERTY(QString DesktopEntry READ DesktopEntry)
    Q_PROPERTY(QStringList SupportedUriSchemes READ SupportedUriSchemes)
    Q_PROPERTY(QStringList SupportedMimeTypes READ SupportedMimeTypes)
public:
    explicit TMprisRootAdaptor(TMprisService *service);

    // Raise and Quit are always advertised, and both forward to the service.
    bool CanQuit() const { return true; }
    bool CanRaise() const { return true; }
    bool HasTrackList() const { return false; }
    QString Identity() const;
    QString DesktopEntry() const;
    QStringList SupportedUriSchemes() const { return {}; }
    QStringList SupportedMimeTypes() const { return {}; }

public Q_SLOTS:
    void Raise();
    void Quit();

private:
    TMprisService *m_service;
};

class TMprisPlayerAdaptor : public QDBusAbstractAdaptor
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.mpris.MediaPlayer2.Player")
    Q_PROPERTY(QString PlaybackStatus READ PlaybackStatus)
    Q_PROPERTY(double Rate READ Rate WRITE setRate)
    Q_PROPERTY(double MinimumRate READ Rate)
    Q_PROPERTY(double MaximumRate READ Rate)
    Q_PROPERTY(QVariantMap Metadata READ Metadata)
    Q_PROPERTY(double Volume READ Volume WRITE setVolume)
    Q_PROPERTY(qlonglong Position READ Position)
    Q_PROPERTY(bool CanGoNext READ Never)
    Q_PROPERTY(bool CanGoPrevious READ Never)
    Q_PROPERTY(bool CanPlay READ Always)
    Q_PROPERTY(bool CanPause READ Always)
    Q_PROPERTY(bool CanSeek READ Never)
    Q_PROPERTY(bool CanControl READ Always)
public:
    explicit TMprisPlayerAdaptor(TMprisService *service);

    QString PlaybackStatus() const;
    // A live stream plays at its own pace.
    double Rate() const { return 1.0; }
    void setRate(double) {}
    QVariantMap Metadata() const;
    double Volume() const;
    void setVolume(double volume);
    // Position is always 0 because a live stream has no place to report.
    qlonglong Position() const { return 0; }
    // These shared getters back the fixed capability flags: play, pause and control are always
    // offered, while next, previous and seek never are.
    bool Always() const { return true; }
    bool Never() const { return false; }

public Q_SLOTS:
    void Play();
    // Pause is advertised through CanPause, but the implementation stops the stream instead.
    void Pause();
    void PlayPause();
    void Stop();
    // Nothing to skip to or seek in on a live stream.
    void Next() {}
    void Previous() {}
    void Seek(qlonglong) {}
    void SetPosition(const QDBusObjectPath &, qlonglong) {}
    void OpenUri(const QString &) {}

Q_SIGNALS:
    void Seeked(qlonglong position);

private:
    TMprisService *m_service;
};

} // namespace velmor
