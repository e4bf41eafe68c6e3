#pragma once
// The two parts the client cannot run without: GIF animation (the emoticons) and the media
// backend (libVLC, loaded by name so that its absence can be told to the user instead of
// stopping the launcher at load time). The launcher checks both before anything else and,
// when one is missing, says so in the box the user knows and does not start the client.

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

namespace velmor {

enum class ControlFault {
    None,
    GifMissing,        // the GIF image format is not available
    MediaNotInstalled, // the libVLC library cannot be loaded
    MediaUnusable,     // libVLC loads but refuses to create an instance
};

struct ControlCheck
{
    QList<QByteArray> imageFormats;  // what the image readers support
    QString vlcLibrary;              // library name or path, as QLibrary takes it
    QStringList vlcArguments;
};

// What this installation has: Qt's image readers and the system's libVLC.
ControlCheck InstalledControls();

ControlFault CheckControls(const ControlCheck &check);

// The caption and text of the box that reports a fault (empty for None).
struct ControlFaultBox
{
    QString caption;
    QString text;
};
ControlFaultBox FaultBox(ControlFault fault);

} // namespace velmor
