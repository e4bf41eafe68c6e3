// Feeds arbitrary bytes to the readers of the two per-user records, as a damaged or crafted
// file in ccfs/ would. Beyond not crashing, it checks that a record always writes back as
// its fixed size, that reading what was written is stable, and that text fields never
// exceed their capacity.

#include "uClientConfig.h"
#include "uConfigFile.h"
#include "uKwoPublicText.h"
#include "uSysConfig.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdlib>

using namespace velmor;

namespace {

void check(bool condition)
{
    if (!condition)
        std::abort();
}

template <class Rec>
void checkRecord(const QByteArray &bytes)
{
    const Rec read = Rec::fromBytes(bytes);
    const QByteArray written = read.toBytes();
    check(written.size() == Rec::kSize);
    // Undecodable bytes read as replacement characters and write back as something else;
    // from the second reading on the record is fixed.
    const Rec again = Rec::fromBytes(written);
    check(again.toBytes().size() == Rec::kSize);
    check(Rec::fromBytes(again.toBytes()) == again);
}

QTemporaryDir &folder()
{
    static QTemporaryDir dir;
    return dir;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    new QCoreApplication(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    checkRecord<TClientConfigRec>(bytes);
    checkRecord<TSysConfigRec>(bytes);
    check(GbkByteLength(TClientConfigRec::fromBytes(bytes).LoginName) <= TClientConfigRec::kLoginNameCapacity);

    // The file readers: whole records only, the last one wins. (A file without a whole
    // record is rewritten with the default record, which syncs to disk: not worth a run.)
    if (bytes.size() < TSysConfigRec::kSize)
        return 0;
    TSysConfigOpt opt(folder().path());
    QFile file(opt.FilePath());
    check(file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size());
    file.close();
    TSysConfigRec rec;
    const bool read = opt.ReadConfig(rec);
    check(read);
    check(rec == TSysConfigRec::fromBytes(bytes.mid((bytes.size() / TSysConfigRec::kSize - 1) * TSysConfigRec::kSize)));
    return 0;
}
