/*
 * Wires the bus to the notifier and, from the first attached main window on, to the MPRIS service.
 * A notification click goes through open, which always runs the tray's open action first. The
 * window is held by a guarded pointer, so a click after the window is gone stops after that
 * action.
 */
#include "DesktopIntegration.h"

#include "MprisService.h"
#include "uMainFrm.h"
#include "uMainFrmLinks.h"
#include "uPublicData.h"

namespace velmor {

TDesktopIntegration::TDesktopIntegration(const TClientContext &context, const QDBusConnection &bus, QObject *parent)
    : QObject(parent)
    , m_context(context)
    , m_bus(bus)
    , m_notifier(context, bus)
{
    // The notifier is a member of this object, so the captured this stays valid for as long as the
    // notifier can call back.
    m_notifier.Open = [this](TPushNotice kind) { open(kind); };
}

TDesktopIntegration::~TDesktopIntegration() = default;

void TDesktopIntegration::AttachMainWindow(TfrmMain *window)
{
    m_main = window;
    connect(window, &TfrmMain::IMDataHandled, &m_notifier, &TDesktopNotifier::PushHandled);
    // Every attach feeds the notifier, but only the first attach with a connected bus creates and
    // registers the MPRIS service.
    if (m_mpris || !m_bus.isConnected())
        return;
    m_mpris = new TMprisService(m_context, m_bus, this);
    m_mpris->Register();
}

// The tray's "open the main panel" first, then the view of what the notification said.
void TDesktopIntegration::open(TPushNotice kind)
{
    m_context.DataModule.N4Click();
    if (!m_main)
        return;
    switch (kind) {
    case TPushNotice::PrivateMessage:
        m_main->imgLetterClick();
        break;
    case TPushNotice::Mention:
        m_main->imgMentionClick();
        break;
    case TPushNotice::NoteReply:
        m_main->ExpandNoteStrip();
        break;
    case TPushNotice::NewFan:
        if (MainWindowLinks().OpenPersonalInfo) {
            const QString ownId = m_context.DataModule.OwnUserId();
            MainWindowLinks().OpenPersonalInfo(ownId, ownId);
        }
        break;
    }
}

std::jthread ConnectSessionBusAhead()
{
    return std::jthread([] { QDBusConnection::sessionBus(); });
}

} // namespace velmor
