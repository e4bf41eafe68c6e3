/*
 * Forwards each bus call and property read of the two MPRIS adaptors to the TMprisService they
 * were built for. The adaptors keep no state beyond that pointer.
 */
#include "MprisAdaptors.h"

#include "MprisService.h"

#include <QGuiApplication>

namespace velmor {

// The service becomes the adaptor's Qt parent, so the adaptor is destroyed with it and m_service
// stays valid for the adaptor's whole life.
TMprisRootAdaptor::TMprisRootAdaptor(TMprisService *service)
    : QDBusAbstractAdaptor(service)
    , m_service(service)
{
}

QString TMprisRootAdaptor::Identity() const
{
    return QGuiApplication::applicationDisplayName();
}

QString TMprisRootAdaptor::DesktopEntry() const
{
    return QStringLiteral("velmorfm");
}

void TMprisRootAdaptor::Raise()
{
    m_service->Raise();
}

void TMprisRootAdaptor::Quit()
{
    m_service->Quit();
}

TMprisPlayerAdaptor::TMprisPlayerAdaptor(TMprisService *service)
    : QDBusAbstractAdaptor(service)
    , m_service(service)
{
}

QString TMprisPlayerAdaptor::PlaybackStatus() const
{
    return m_service->PlaybackStatus();
}

QVariantMap TMprisPlayerAdaptor::Metadata() const
{
    return m_service->Metadata();
}

double TMprisPlayerAdaptor::Volume() const
{
    return m_service->Volume();
}

// The value from the bus is passed on unclamped; SetVolume scales it and bounds it to 0..100.
void TMprisPlayerAdaptor::setVolume(double volume)
{
    m_service->SetVolume(volume);
}

void TMprisPlayerAdaptor::Play()
{
    m_service->Play();
}

// The stream is stopped, never paused, as the stream button does it.
void TMprisPlayerAdaptor::Pause()
{
    m_service->Stop();
}

void TMprisPlayerAdaptor::PlayPause()
{
    m_service->PlayPause();
}

void TMprisPlayerAdaptor::Stop()
{
    m_service->Stop();
}

} // namespace velmor
