#pragma once
// Versions and archives of uKwoPublic (shared with the launcher).

#include <QString>

#include <stdexcept>

namespace velmor {

// The file version of an executable as "a.b.c.d": from the VS_VERSIONINFO resource of a
// PE file (on any OS), or from the "version" of the JSON package note (.note.package) of
// an ELF file. "0.0.0.0" when the file does not exist, carries no version or anything
// fails.
QString GetFileVersionStr(const QString &path);

// Raised by CompareVersion for a part that is not a whole number, or when B runs out of
// parts before A does.
class EVersionFormatError : public std::invalid_argument
{
public:
    using std::invalid_argument::invalid_argument;
};

// -1, 0 or 1. Compares part by part, as numbers, for every part of A in order, and stops
// at the first difference (parts are converted only when they are reached); extra parts of
// B are not looked at, so CompareVersion("1.0", "1.0.5") is 0.
int CompareVersion(const QString &a, const QString &b);

// Extracts every file of the archive straight into `destFolder` (created when missing),
// without the archive's sub-folders, overwriting existing files and keeping permission
// bits and modification times. An entry's name is its last path component; directories,
// symbolic links and names that are empty, "." or ".." are skipped, so nothing can land
// outside the folder. True when every file was written.
bool UnZipFile(const QString &zipPath, const QString &destFolder);

} // namespace velmor
