#pragma once
// Answers as the service writes them, for the decoding tests and the benchmark.

#include <QByteArray>
#include <QString>

namespace velmor::test {

// The 14 user members, with `ui_sign` as given (raw JSON, or nothing).
inline QByteArray userJson(const QByteArray &id, const QByteArray &sign = R"({"city":"杭州","province":"浙江"})")
{
    QByteArray json = R"("ui_id":)" + id + R"(,"ui_nickname":"小明","ui_loginname":"ming@example.com",)"
                      R"("ui_avatar":"http://img/a.png","ui_mood":"","ui_sex":1,"ui_description":"爱听广播",)"
                      R"("ui_birthday":"1990-01-02","ui_constellation":"摩羯","ui_createtime":1700000000123,)"
                      R"("ui_updatetime":1700000000456,"ui_online_time":3600,"ui_leval":5,"ui_type":0)";
    if (!sign.isEmpty())
        json += R"(,"ui_sign":)" + sign;
    return "{" + json + "}";
}

// One message as lists carry it; `gis` and `info` raw JSON.
inline QByteArray messageJson(const QByteArray &id, const QByteArray &gis, const QByteArray &info)
{
    return R"({"mi_id":)" + id + R"(,"mi_content":"今天的节目真好听 [face_1] @小红 http://velmor.fm/x",)"
           R"("mi_type":1,"mi_image_b":"http://img/b.jpg","mi_image_s":"http://img/s.jpg",)"
           R"("mi_image_m":"http://img/m.jpg","mi_voice":"http://img/v.mp3","mi_createtime":1733990400123,)"
           R"("ui_id":7,"mi_zb_count":3,"mi_pl_count":12,"mi_link":"","mi_map":"","mi_latlng":"30.2,120.1",)"
           R"("mi_flag":3,"mi_content_blag":"<m><t>今天的节目真好听</t><f n=\"1\"/><a u=\"8\">@小红</a></m>",)"
           R"("mi_gis":)" + gis + R"(,"mi_duration":42,"info":)" + info + "}";
}

inline QByteArray gisJson(const QByteArray &city)
{
    return R"({"address":"西湖路1号","province":"浙江","country":"中国","city":")" + city + R"("})";
}

// A list element: a message and the message it refers to.
inline QByteArray listItemJson(int id, bool withComment = true)
{
    const QByteArray mid = QByteArray::number(1000000000000LL + id);
    const QByteArray comment = withComment ? messageJson(mid + "0", gisJson("上海"), userJson("8")) : "{}";
    return R"({"message":)" + messageJson(mid, gisJson("杭州"), userJson("7")) + R"(,"comment":)" + comment + "}";
}

// A "/load" answer with `count` rich messages.
inline QByteArray loadNewAnswer(int count)
{
    QByteArray items;
    for (int i = 0; i < count; ++i)
        items += (i ? "," : "") + listItemJson(i, i % 2 == 0);
    return R"({"status":0,"error":"","make":"1","data":[)" + items + "]}";
}

} // namespace velmor::test
