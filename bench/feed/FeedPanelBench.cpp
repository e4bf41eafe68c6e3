// Building and laying out a page of 15 realistic messages as message panels, against showing
// the same messages as rich-text QLabels.
//
//   FeedPanelBench                         Google Benchmark timings (offscreen)
//   valgrind --tool=callgrind --instr-atstart=no FeedPanelBench --callgrind=blog|label [--pages=N]
//                                          instructions of N pages only (divide Ir by 15 N)

#include "AppSettings.h"
#include "LoadNewVo.h"
#include "VelmorFonts.h"
#include "uBlogA.h"
#include "uKwoPublicNet.h"

#include <benchmark/benchmark.h>
#include <valgrind/callgrind.h>

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QLabel>

#include <memory>
#include <vector>

using namespace Qt::StringLiterals;
using namespace velmor;

namespace {

// Messages per page: us_per_panel divides by it, and callgrind's Ir must be divided by 15 times
// the page count.
constexpr int kPage = 15;
// Width of the owner widget. Labels are fixed to it, and their height is derived from it.
constexpr int kWidth = 330;

// The same 15 messages in two forms: Messages[i] feeds a panel, and Html[i] is the matching rich
// text for a label.
struct TSample
{
    std::vector<std::unique_ptr<TLoadNewData>> Messages;
    QStringList Html;
};

// The content markup of a message is a <r> element that concatenates one of these <b> elements per
// tagged span.
QString token(const QString &text, int type, const QString &id)
{
    return u"<b><text>%1</text><type>%2</type><parms><id>%3</id></parms></b>"_s.arg(text).arg(type).arg(id);
}

// A picture in the cache, as a list re-creating its panels finds it.
QString cachedPicture(const QString &url, QSize size, QColor colour)
{
    // The directory is created first so that save can write the file. A file that already exists
    // is kept, so later runs reuse it; a new size or colour only takes effect once the file is
    // deleted.
    const QString path = PictureCachePath(url);
    QDir().mkpath(QFileInfo(path).absolutePath());
    if (!QFileInfo::exists(path)) {
        QImage image(size, QImage::Format_RGB32);
        image.fill(colour);
        image.save(path, "PNG");
    }
    return path;
}

// The label form of a face: a 20 by 20 resource image whose name is built from n.
QString faceHtml(int n) { return u"<img src=':/res/face_%1_1' width=20 height=20>"_s.arg(n); }

// Author fields repeat every four messages. For example, i = 5 gives mi_id "1005", flag "0", ui_id
// "3", names[1] and type "0"; only i % 4 == 0 gives type "1". Each of the four avatars is cached
// too.
void fillInfo(TLoadNewInfo &m, int i, const QString &ago)
{
    static const QStringList names{u"小明"_s, u"小红"_s, u"阿强"_s, u"林小夕"_s};
    m.mi_id = QString::number(1000 + i);
    m.mi_createtime = ago;
    m.mi_flag = QString::number(i % 5);
    m.info.ui_id = QString::number(2 + i % 4);
    m.ui_id = m.info.ui_id;
    m.info.ui_nickname = names.at(i % 4);
    m.info.ui_loginname = u"user%1"_s.arg(i % 4);
    m.info.ui_type = i % 4 == 0 ? u"1"_s : u"0"_s;
    m.info.ui_avatar = u"http://localhost/pic/bench_avatar_%1.png"_s.arg(i % 4);
    cachedPicture(m.info.ui_avatar, {36, 36}, QColor::fromHsv(i % 4 * 80, 160, 220));
}

// Every message has the same text, with a channel, a mention, two faces and a link. Messages 2, 7
// and 12 add a picture, and messages 4, 9 and 14 add a forwarded comment with a picture. All
// creation times are one hour (3,600,000 ms) before the call.
TSample makeSample()
{
    TSample sample;
    const QString ago = QString::number(QDateTime::currentMSecsSinceEpoch() - 3'600'000);
    // Put in the cache like the other pictures, before any panel is built.
    cachedPicture(AppSettings::get().UserWriteHost + u"/userlevel/t_1.png"_s, {15, 16}, Qt::darkYellow);
    const QString picture = u"http://localhost/pic/bench_sunset.png"_s;
    const QString picturePath = cachedPicture(picture, {240, 160}, QColor(250, 170, 90));
    for (int i = 0; i < kPage; ++i) {
        auto data = std::make_unique<TLoadNewData>();
        TLoadNewInfo &m = data->message;
        fillInfo(m, i, ago);
        const QString at = u"@小红"_s;
        const QString channel = u"#音乐之声#"_s;
        const QString url = u"https://velmor.example/s/%1"_s.arg(i);
        m.mi_content = u"%1 今天的歌单太棒了[大笑]，%2 你听了吗？第三首特别好听，推荐给大家[爱心] 详情见 %3"_s.arg(channel, at, url);
        // The same content as mi_content, as tokens in the order they appear. The labels get
        // equivalent HTML in body instead.
        m.mi_content_blag = u"<r>"_s + token(channel, 2, u"1"_s) + token(at, 1, u"3"_s) + token(u"[大笑]"_s, 4, u"2"_s)
            + token(u"[爱心]"_s, 4, u"7"_s) + token(url, 3, QString()) + u"</r>"_s;
        QString body = u"<a href='c:1' style='color:#4dc8ee;text-decoration:none'>%1</a> 今天的歌单太棒了%2，"
                       "<a href='u:3' style='color:#4dc8ee;text-decoration:none'>%3</a> 你听了吗？第三首特别好听，推荐给大家%4 详情见 "
                       "<a href='%5' style='color:#4dc8ee;text-decoration:none'>%5</a>"_s
                           .arg(channel, faceHtml(2), at, faceHtml(7), url);
        if (i % 5 == 2) {
            m.mi_image_b = picture;
            body += u"<br><img src='%1' width=120 height=80>"_s.arg(picturePath);
        }
        if (i % 5 == 4) {
            TLoadNewInfo &f = data->comment;
            // The comment is built with i + 1, so its author differs from the message's author:
            // for i = 4 it is id 1005 with ui_id "3".
            fillInfo(f, i + 1, ago);
            f.mi_content = u"随手拍的晚霞[太阳]"_s;
            f.mi_content_blag = u"<r>"_s + token(u"[太阳]"_s, 4, u"12"_s) + u"</r>"_s;
            f.mi_image_b = picture;
            body += u"<table width='240' bgcolor='#f6f6f6' cellpadding='8'><tr><td>"
                    "<a href='u:%1' style='color:#4dc8ee;text-decoration:none'>%2</a>"
                    "<span style='color:#a0adb9'> 1小时前</span><br>随手拍的晚霞%3<br><img src='%4' width=120 height=80>"
                    "</td></tr></table>"_s.arg(f.info.ui_id, f.info.ui_nickname, faceHtml(12), picturePath);
        }
        // One label row holds the same fields a panel reads from the record: avatar, name link,
        // time, body and source text.
        sample.Html << u"<table width='100%'><tr><td width='45'><img src='%1' width=36 height=36></td><td>"
                       "<a href='u:%2' style='color:#4dc8ee;text-decoration:none'>%3</a>"
                       "<span style='color:#a0adb9'> 1小时前</span><br><span style='color:#434343'>%4</span><br>"
                       "<span style='color:#a0adb9'>%5</span></td></tr></table>"_s
                           .arg(PictureCachePath(m.info.ui_avatar), m.info.ui_id, m.info.ui_nickname, body,
                                BlogSourceText(m.mi_flag));
        sample.Messages.push_back(std::move(data));
    }
    return sample;
}

TSample &sample()
{
    // Built on the first call, which happens in the warm-up, so string building and picture
    // writing are never timed. All benchmarks and callgrind runs share it.
    static TSample shared = makeSample();
    return shared;
}

void buildBlogPage(QWidget &owner)
{
    for (auto &data : sample().Messages) {
        // Each panel is a child of owner, so freeing owner frees the whole page.
        TBlogA *panel = CreateBlogA(&owner, data.get(), 2);
        panel->UserID = u"2"_s;
        panel->SetMenuItems(mbCollect);
    }
}

void buildLabelPage(QWidget &owner)
{
    for (const QString &html : std::as_const(sample().Html)) {
        auto *label = new QLabel(html, &owner);
        label->setFont(TBlogLook::TextFont());
        label->setWordWrap(true);
        label->setTextFormat(Qt::RichText);
        label->setFixedWidth(owner.width());
        // The height comes from heightForWidth, so the rich-text layout is done while building, as
        // it is for the panels.
        label->setFixedHeight(label->heightForWidth(owner.width()));
        label->show();
    }
}

// A warm-up page is built and freed before timing starts, so first-use costs stay out of the
// figures. In each iteration only Build and the events it causes are timed; making and freeing
// owner are paused.
template <void (*Build)(QWidget &)>
void page(benchmark::State &state)
{
    std::unique_ptr<QWidget> warm = std::make_unique<QWidget>();
    warm->resize(kWidth, 800);
    Build(*warm);
    warm.reset();
    for (auto _ : state) {
        state.PauseTiming();
        auto owner = std::make_unique<QWidget>();
        owner->resize(kWidth, 800);
        state.ResumeTiming();
        Build(*owner);
        // Runs inside the timed part, so work posted while building counts.
        QApplication::processEvents();
        state.PauseTiming();
        owner.reset();
        // Deleting the page and handling the events it posts stay outside the timing.
        QApplication::processEvents();
        state.ResumeTiming();
    }
    // kIsRate divides the count by the time, and kInvert turns that into time per panel. Example:
    // 100 iterations in 0.3 s make 1500 panels, so 0.3 / 1500 = 200 µs.
    state.counters[u"us_per_panel"_s.toStdString()] =
        benchmark::Counter(double(state.iterations()) * kPage, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_BlogAPage(benchmark::State &state) { page<buildBlogPage>(state); }
void BM_RichLabelPage(benchmark::State &state) { page<buildLabelPage>(state); }
BENCHMARK(BM_BlogAPage)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RichLabelPage)->Unit(benchmark::kMillisecond);

// Round i = -1 is an unmeasured warm-up. Instrumentation starts at i = 0 and stops after i = pages
// - 1, so exactly `pages` pages are counted, each including its events; teardown is never counted.
// With pages = 3, rounds -1, 0, 1 and 2 run. With pages = 0, nothing is measured.
int callgrindRun(const QString &which, int pages)
{
    // Any value other than "label" selects the panels.
    const auto build = which == u"label"_s ? &buildLabelPage : &buildBlogPage;
    for (int i = -1; i < pages; ++i) {
        auto owner = std::make_unique<QWidget>();
        owner->resize(kWidth, 800);
        if (i == 0)
            CALLGRIND_START_INSTRUMENTATION;
        build(*owner);
        QApplication::processEvents();
        if (i == pages - 1)
            CALLGRIND_STOP_INSTRUMENTATION;
        owner.reset();
        QApplication::processEvents();
    }
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    RegisterVelmorFonts();
    QString callgrind;
    int pages = 3;
    // mid(12) and mid(8) skip the lengths of "--callgrind=" and "--pages=". A pages value that is
    // not a number becomes 0, so nothing is measured.
    for (const QString &arg : QCoreApplication::arguments()) {
        if (arg.startsWith(u"--callgrind="_s))
            callgrind = arg.mid(12);
        else if (arg.startsWith(u"--pages="_s))
            pages = arg.mid(8).toInt();
    }
    // With --callgrind, the Google Benchmark run is skipped entirely.
    if (!callgrind.isEmpty())
        return callgrindRun(callgrind, pages);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
