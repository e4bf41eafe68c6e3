// The province and city table: the resource read as GBK into 35 provinces in table order,
// each city found in its province by exact text, and nothing from an empty table.

#include "uKwoPublicText.h"
#include "uProvinceCityTb.h"

#include <gtest/gtest.h>

#include <ostream>

using namespace Qt::StringLiterals;
using namespace velmor;

namespace {

TEST(ProvinceCityTable, TheResourceHolds35ProvincesAnd425Cities)
{
    const TProvinceCityTable &table = ProvinceCityTable();
    ASSERT_EQ(table.Count(), 35);
    qsizetype cities = 0;
    for (int i = 0; i < table.Count(); ++i) {
        cities += table.Province(i).Cities.size();
        EXPECT_EQ(table.Province(i).Cities.value(0), u"不限"_s) << qPrintable(table.Province(i).Name);
    }
    EXPECT_EQ(cities, 425);
    EXPECT_EQ(table.Province(0).Name, u"北京市"_s);
    EXPECT_EQ(table.Province(0).Cities, QStringList({u"不限"_s, u"北京"_s}));
    EXPECT_EQ(table.Province(34).Name, u"海外"_s);
    EXPECT_EQ(table.Province(34).Cities.size(), 18);
    EXPECT_EQ(table.Province(34).Cities.constLast(), u"其他"_s);
}

struct CityCase
{
    const char *name;
    QString province;
    int index;       // the province's place in the table
    QString city;
    int cityIndex;   // the city's place in its province
};

void PrintTo(const CityCase &c, std::ostream *out) { *out << c.name; }

class CityLookup : public ::testing::TestWithParam<CityCase>
{
};

TEST_P(CityLookup, FindsTheCityInItsProvinceByExactText)
{
    const TProvinceCityTable &table = ProvinceCityTable();
    const int index = table.IndexOf(GetParam().province);
    ASSERT_EQ(index, GetParam().index);
    if (index < 0)
        return;
    EXPECT_EQ(table.Province(index).Cities.indexOf(GetParam().city), GetParam().cityIndex);
}

// The table's own spellings (河北市, 新疆省, 绵羊, 防城巷, 毫州) are kept as they are.
INSTANTIATE_TEST_SUITE_P(
    Cases, CityLookup,
    ::testing::Values(CityCase{"Hangzhou", u"浙江省"_s, 16, u"杭州"_s, 1},
                      CityCase{"Hebei", u"河北市"_s, 4, u"张北"_s, 16},
                      CityCase{"Mianyang", u"四川省"_s, 21, u"绵羊"_s, 12},
                      CityCase{"Fangchenggang", u"广西省"_s, 27, u"防城巷"_s, 3},
                      CityCase{"Bozhou", u"安徽省"_s, 12, u"毫州"_s, 3},
                      CityCase{"Urumqi", u"新疆省"_s, 23, u"乌鲁木齐"_s, 15},
                      CityCase{"Macau", u"澳门"_s, 32, u"澳门"_s, 1},
                      CityCase{"ShortNameIsNoProvince", u"浙江"_s, -1, {}, -1}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(ProvinceCityTable, ReadsGbkBytesAndIgnoresNoiseAndEmptyInput)
{
    TProvinceCityTable table;
    table.LoadFromBytes({});
    table.LoadFromResource(u"no_such_table"_s);
    EXPECT_EQ(table.Count(), 0);
    table.LoadFromBytes(GbkEncode(u"浙江省$不限|杭州 |宁波#海外$不限|\"其他\""_s));
    ASSERT_EQ(table.Count(), 2);
    EXPECT_EQ(table.Province(0).Cities, QStringList({u"不限"_s, u"杭州"_s, u"宁波"_s}));
    EXPECT_EQ(table.Province(1).Name, u"海外"_s);
    EXPECT_EQ(table.Province(1).Cities, QStringList({u"不限"_s, u"其他"_s}));
}

} // namespace
