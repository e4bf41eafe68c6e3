#pragma once
// Resource routines: the program's pictures, sounds and tables are compiled-in Qt resources
// under ":/res/", found by name without regard to case ("BT_TOP4_2" finds "bt_top4_2").
// Nothing here knows which resources exist: a program links velmor_resources (or its own
// resources) to fill ":/res/".

#include <QByteArray>
#include <QString>

class QBuffer;

namespace velmor {

// The resource path of a name (":/res/…"), or empty text when there is no such resource.
QString ResourcePath(const QString &name);

// Every picture also exists drawn at twice the size as "<name>@2x". The name to load for the
// screens in use: the 2x one when a screen has a device pixel ratio above 1 and it exists,
// else the name itself.
QString ScreenResName(const QString &name);
// The device pixel ratio a picture of that name is drawn for: 2 for "…@2x", else 1.
qreal ResNamePixelRatio(const QString &name);

// Copies the resource into the stream. False when the resource is missing. A name of one
// character or less is accepted without loading anything (true, stream untouched).
bool LoadResStream(const QString &name, QByteArray &stream);
// The same into a memory stream: its content is replaced and it is rewound (opened for
// reading and writing when it was closed).
bool LoadResStream(const QString &name, QBuffer &stream);

// folder + name + ext. An existing file is returned as it is; otherwise the folder is created
// and the resource written there. Empty text when the resource is missing or empty, when the
// file cannot be written, or when the name is not a plain file name.
QString ExtractResToFile(const QString &name, const QString &ext, const QString &folder);

} // namespace velmor
