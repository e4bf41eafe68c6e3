#pragma once
// Readers of the version an executable image carries: the VS_VERSIONINFO resource of a PE
// file and the JSON package note of an ELF file. Both read only within the given bytes.

#include <QByteArrayView>
#include <QString>

namespace velmor {

// "a.b.c.d" from the image's version resource or package note; empty when it has none or
// the image is malformed.
QString ExecutableVersion(QByteArrayView image);

// The two readers on their own (empty when the image is not of that kind).
QString PeFileVersion(QByteArrayView image);
QString ElfPackageVersion(QByteArrayView image);

} // namespace velmor
