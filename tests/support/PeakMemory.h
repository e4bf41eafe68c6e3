#pragma once
// The peak resident memory of this process, for tests that must show a hostile input stays
// within bounds: reset the peak, run the call, read how far it rose. Linux only.

#include <QByteArray>
#include <QFile>

namespace velmor::test {

// A "kB" field of /proc/self/status ("VmHWM:", "VmRSS:") in bytes; -1 when it cannot be read.
inline qint64 statusBytes(const QByteArray &field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(field))
            return line.mid(field.size()).trimmed().split(' ').first().toLongLong() * 1024;
    }
    return -1;
}

inline qint64 peakResidentBytes() { return statusBytes("VmHWM:"); }
inline qint64 residentBytes() { return statusBytes("VmRSS:"); }

// Lowers the high-water mark to the present resident memory; false when the kernel refused.
inline bool resetPeakResident()
{
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    return clear.open(QIODevice::WriteOnly) && clear.write("5") == 1;
}

// Resident bytes per byte the program itself touches: a thread-sanitizer build keeps two
// bytes of shadow and up to half a byte of metadata beside each, all resident.
#if defined(__SANITIZE_THREAD__)
inline constexpr double kResidentPerProgramByte = 3.5;
#else
inline constexpr double kResidentPerProgramByte = 1;
#endif

// How far the program's own memory rose above its level at construction, at its peak.
class PeakGrowth
{
public:
    PeakGrowth() : m_ok(resetPeakResident()), m_base(residentBytes()) {}
    bool valid() const { return m_ok && m_base >= 0; }
    qint64 bytes() const { return qint64((peakResidentBytes() - m_base) / kResidentPerProgramByte); }

private:
    bool m_ok;
    qint64 m_base;
};

} // namespace velmor::test
