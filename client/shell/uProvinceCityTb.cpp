/*
 * Builds the province and city table from GBK text whose records are separated by "#", each a
 * province name optionally followed by "$" and cities separated by "|". Every piece loses its
 * whitespace, control characters and double quotes, and pieces left empty are dropped.
 * ProvinceCityTable loads the "city_tb" resource into a static on its first call, and later calls
 * return that same table.
 */
#include "uProvinceCityTb.h"

#include "uKwoPublicRes.h"
#include "uKwoPublicText.h"

#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace velmor {
namespace {

// Spaces, control characters and double quotes never belong to a name.
QStringList splitClean(const QString &text, QChar separator)
{
    // Static, so the pattern is compiled once for all calls.
    static const QRegularExpression noise(u"[\\s\\x00-\\x1f\"]"_s);
    QStringList parts;
    for (QString part : text.split(separator)) {
        part.remove(noise);
        if (!part.isEmpty())
            parts << part;
    }
    return parts;
}

} // namespace

void TProvinceCityTable::LoadFromResource(const QString &resName)
{
    QByteArray table;
    if (LoadResStream(resName, table))
        LoadFromBytes(table);
}

void TProvinceCityTable::LoadFromBytes(const QByteArray &table)
{
    for (const QString &record : splitClean(GbkDecode(table), u'#')) {
        // Example: "A$x|y" gives province "A" with cities x and y, while a record without "$"
        // gives a province with no cities.
        const qsizetype dollar = record.indexOf(u'$');
        TProvince province;
        province.Name = record.left(dollar < 0 ? record.size() : dollar);
        if (dollar >= 0)
            province.Cities = splitClean(record.mid(dollar + 1), u'|');
        m_provinces << province;
    }
}

int TProvinceCityTable::IndexOf(const QString &name) const
{
    // Linear search: with duplicate names the first one wins.
    for (int i = 0; i < Count(); ++i) {
        if (m_provinces.at(i).Name == name)
            return i;
    }
    return -1;
}

const TProvinceCityTable &ProvinceCityTable()
{
    static const TProvinceCityTable table = [] {
        TProvinceCityTable loaded;
        loaded.LoadFromResource(u"city_tb"_s);
        return loaded;
    }();
    return table;
}

} // namespace velmor
