// Feeds arbitrary bytes to the PE and ELF version readers. Beyond not crashing (they must read
// only inside the image), it checks that a version found has the "a.b.c.d" form and that
// the combined reader agrees with the one that applies.

#include "uKwoPublicExeVersion.h"

#include <QRegularExpression>

#include <cstdint>
#include <cstdlib>

using namespace velmor;

namespace {

void check(bool condition)
{
    if (!condition)
        std::abort();
}

bool fourNumbers(const QString &version)
{
    static const QRegularExpression form(QStringLiteral("^\\d+\\.\\d+\\.\\d+\\.\\d+$"));
    return form.match(version).hasMatch();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArrayView image(reinterpret_cast<const char *>(data), qsizetype(size));
    const QString pe = PeFileVersion(image);
    const QString elf = ElfPackageVersion(image);
    const QString any = ExecutableVersion(image);
    check(pe.isEmpty() || elf.isEmpty()); // "MZ" and "\x7fELF" cannot both start it
    check(pe.isEmpty() || fourNumbers(pe));
    check(elf.isEmpty() || fourNumbers(elf));
    check(any == (pe.isEmpty() ? elf : pe));
    return 0;
}
