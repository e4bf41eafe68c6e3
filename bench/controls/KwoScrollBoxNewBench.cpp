// A paging list fed 10,000 data objects page by page, then scrolled back to the top and
// down to the end again: the views alive must stay within MaxNum (plus the ones waiting for
// the release sweep) and memory must not grow from one sweep through the list to the next.
// Run: build-xxx/bench/controls/KwoScrollBoxNewBench (offscreen by default).

#include "KwoScrollBoxNew.h"
#include "uReleaseManager.h"

#include <QApplication>
#include <QFile>
#include <QScrollBar>
#include <benchmark/benchmark.h>

#include <unistd.h>

using namespace velmor;

namespace {

constexpr int kDataCount = 10000;
constexpr int kPage = 10;
constexpr int kViewHeight = 60;

int g_viewsAlive = 0;
int g_dataAlive = 0;

struct Record
{
    explicit Record(int id) : Id(id), Text(QString::number(id).repeated(20)) { ++g_dataAlive; }
    ~Record() { --g_dataAlive; }
    int Id;
    QString Text;
};

class ItemView : public QWidget
{
public:
    explicit ItemView(const Record &record)
    {
        ++g_viewsAlive;
        resize(300, kViewHeight);
        setProperty("Hint", QString::number(record.Id));
    }
    ~ItemView() override { --g_viewsAlive; }
};

long residentKb()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return -1;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields[1].toLong() * (sysconf(_SC_PAGESIZE) / 1024) : -1;
}


struct Peaks
{
    int listViews = 0;
    int liveViews = 0;
    void sample(const TKwoScrollBoxNew &box)
    {
        listViews = std::max(listViews, box.GetCount(1));
        liveViews = std::max(liveViews, g_viewsAlive);
    }
};

void setUpBox(TKwoScrollBoxNew &box, bool &askedForMore)
{
    box.resize(300, 500);
    box.SettleMs = 0; // no hand on the scroll bar: every step counts at once
    box.ItemCreateEvent = [](QObject *, const TKwoDataList &list) {
        QList<QWidget *> views;
        for (const TKwoData &data : list)
            views << new ItemView(*std::static_pointer_cast<Record>(data));
        return views;
    };
    box.GetItemIndexEvent = [](QObject *, const TKwoDataList &list, QWidget *item) {
        // The view's id is its data position here, as a feed would keep it in the view.
        const int id = item->property("Hint").toInt();
        return id < list.size() ? id : -1;
    };
    box.LoadMoreEvent = [&askedForMore](QObject *) { askedForMore = true; };
}

// One step of the release sweep, as its 1000 ms timer would run between scroll steps of a
// user; the peak of live views is taken just before it.
void sweep(const TKwoScrollBoxNew &box, Peaks &peaks)
{
    peaks.sample(box);
    ReleaseManager().tmr1Timer();
}

void scrollToTop(TKwoScrollBoxNew &box, Peaks &peaks)
{
    while (!box.PrevExhausted()) {
        box.verticalScrollBar()->setValue(0);
        box.CheckScrollEnd();
        sweep(box, peaks);
    }
}

void scrollToEnd(TKwoScrollBoxNew &box, bool &askedForMore, Peaks &peaks)
{
    askedForMore = false;
    while (!askedForMore) {
        box.verticalScrollBar()->setValue(box.verticalScrollBar()->maximum());
        box.CheckScrollEnd();
        sweep(box, peaks);
    }
    box.CanLoadMore = true;
}

void BM_AppendThenScrollBackAndForth(benchmark::State &state)
{
    for (auto _ : state) {
        TKwoScrollBoxNew box;
        bool askedForMore = false;
        setUpBox(box, askedForMore);
        Peaks peaks;
        for (int from = 0; from < kDataCount; from += kPage) {
            TKwoDataList page;
            for (int id = from; id < from + kPage; ++id)
                page << std::make_shared<Record>(id);
            box.AddData(page, amAppend);
            sweep(box, peaks);
        }
        scrollToTop(box, peaks);
        scrollToEnd(box, askedForMore, peaks);
        const long afterFirstSweep = residentKb();
        scrollToTop(box, peaks);
        scrollToEnd(box, askedForMore, peaks);
        scrollToTop(box, peaks);
        scrollToEnd(box, askedForMore, peaks);
        const long afterThirdSweep = residentKb();

        state.counters["data"] = box.GetCount(0);
        state.counters["list_views_peak"] = peaks.listViews;
        state.counters["live_views_peak"] = peaks.liveViews;
        state.counters["rss_kb_after_1st"] = double(afterFirstSweep);
        state.counters["rss_kb_after_3rd"] = double(afterThirdSweep);
        state.counters["rss_growth_kb"] = double(afterThirdSweep - afterFirstSweep);
        if (peaks.listViews > box.MaxNum)
            state.SkipWithError("more than MaxNum views in the list");
    }
    ReleaseManager().tmr1Timer();
    state.counters["views_left_after_free"] = g_viewsAlive;
    state.counters["data_left_after_free"] = g_dataAlive;
}
BENCHMARK(BM_AppendThenScrollBackAndForth)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
