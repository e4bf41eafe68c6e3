#pragma once
// The province and city table of the profile editor: GBK text "name$city|city#name$…",
// read once from the program's resources and kept for the program's life.

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

namespace velmor {

struct TProvince
{
    QString Name;
    QStringList Cities; // the first is always "不限" ("any")
};

class TProvinceCityTable
{
public:
    // Appends the provinces of the named raw-data resource; a missing or empty resource
    // adds nothing.
    void LoadFromResource(const QString &resName);
    // Appends the provinces of GBK table text.
    void LoadFromBytes(const QByteArray &table);

    int Count() const { return static_cast<int>(m_provinces.size()); }
    const TProvince &Province(int index) const { return m_provinces.at(index); }
    // The position of a province by its exact name, -1 when it is not in the table.
    int IndexOf(const QString &name) const;

private:
    QList<TProvince> m_provinces;
};

// The program's one table, loaded from "city_tb" on first use.
const TProvinceCityTable &ProvinceCityTable();

} // namespace velmor
