// The two scroll lists: windowing, paging steps, the settle rule, layout, release of views.

#include "KwoScrollBox.h"
#include "KwoScrollBoxNew.h"
#include "TestEnv.h"
#include "uReleaseManager.h"

#include <QPointer>
#include <QScrollBar>
#include <QTest>
#include <QWheelEvent>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace velmor;

namespace {

// Height of every view makeView builds unless told otherwise; the layout checks below are
// multiples of it, so 25 stacked views reach 25 * 50 = 1250.
constexpr int kViewHeight = 50;
// With 50-high views, a 200-high box shows four views, so a window of twenty views leaves the
// vertical bar a real range to page through.
constexpr int kBoxHeight = 200;

// The id is stored as text in the "Hint" property, which is the text the tests later match through
// itemHint, FindItem and the box's index lookup.
QWidget *makeView(QWidget *parent, int id, int height = kViewHeight)
{
    auto *view = new QWidget(parent);
    view->resize(100, height);
    view->setProperty("Hint", QString::number(id));
    return view;
}

// Keeps list order, so a window can be compared entry by entry against idRange.
QStringList hintsOf(const QList<QWidget *> &views)
{
    QStringList hints;
    for (const QWidget *view : views)
        hints << itemHint(view);
    return hints;
}

// Both ends are included: idRange(20, 39) has 20 entries, and from > to gives an empty list.
QStringList idRange(int from, int to)
{
    QStringList ids;
    for (int i = from; i <= to; ++i)
        ids << QString::number(i);
    return ids;
}

// Each data entry is a shared int, and each view carries that int as its hint. The counters record
// how many views the box asked for and how often it asked the owner for more data.
class ScrollBoxNewTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        box.resize(300, kBoxHeight);
        // One view per data entry, parented to the box; created accumulates across calls so a test
        // can check that a step built nothing.
        box.ItemCreateEvent = [this](QObject *, const TKwoDataList &list) {
            QList<QWidget *> views;
            for (const TKwoData &data : list)
                views << makeView(&box, *std::static_pointer_cast<int>(data));
            created += int(views.size());
            return views;
        };
        // A linear search maps a view back to its data position by comparing the hint with each
        // int's text; -1 when no entry matches.
        box.GetItemIndexEvent = [](QObject *, const TKwoDataList &list, QWidget *item) {
            for (int i = 0; i < list.size(); ++i) {
                if (QString::number(*std::static_pointer_cast<int>(list[i])) == itemHint(item))
                    return i;
            }
            return -1;
        };
        box.LoadMoreEvent = [this](QObject *) { ++loadMore; };
        // Shown so the viewport has its real size and the scroll bar a maximum to reach.
        box.show();
    }

    static TKwoDataList makeData(int from, int to)
    {
        TKwoDataList list;
        for (int id = from; id <= to; ++id)
            list << std::make_shared<int>(id);
        return list;
    }
    QStringList shown() const { return hintsOf(box.items()); }
    QScrollBar *bar() { return box.verticalScrollBar(); }
    // Calling CheckScrollEnd directly makes the end handling run at once, inside the test, instead
    // of waiting for the box to react to the bar on its own.
    void scrollTo(int position)
    {
        bar()->setValue(position);
        box.CheckScrollEnd();
    }
    // End-of-scroll messages within 1000 ms of a page step are ignored: wait that out.
    static void settle() { QTest::qWait(1000 + 50); }

    TKwoScrollBoxNew box;
    // Counts every view ItemCreateEvent has built since SetUp.
    int created = 0;
    // Counts LoadMoreEvent calls.
    int loadMore = 0;
};

// MaxNum views are kept: appending 20 to 20 trims the front 20 views, while all 40 data entries
// stay; GetCount(0) counts data.
TEST_F(ScrollBoxNewTest, AppendTrimsFromTheFrontAndBringsTheFirstNewViewToTheTop)
{
    box.AddData(makeData(0, 19), amReplace);
    // A QPointer becomes null when the widget is destroyed, so the test can watch the trimmed view
    // without holding a dangling pointer.
    QPointer<QWidget> first = box.items().first();
    box.AddData(makeData(20, 39), amAppend);
    EXPECT_EQ(shown(), idRange(20, 39));
    EXPECT_EQ(box.GetCount(0), 40);
    EXPECT_EQ(box.viewTop(box.items().first()), 0);

    // The trimmed view is hidden and marked, but never freed inside the list operation.
    ASSERT_TRUE(first);
    EXPECT_FALSE(first->isVisible());
    EXPECT_EQ(first->property("Tag").toInt(), kReleaseTagDone);
    // The release happens later from the event loop, so the test polls for up to 3000 ms.
    EXPECT_TRUE(test::waitUntil([&] { return first.isNull(); }, 3000));
}

TEST_F(ScrollBoxNewTest, PageStepsRecreateReleasedViewsAndKeepTheWindowAtMaxNum)
{
    box.AddData(makeData(0, 19), amReplace);
    box.AddData(makeData(20, 39), amAppend);
    // The append counts as a page step, so without this wait the next end of scroll would be
    // ignored.
    settle();

    // Going back from window 20..39 brings ten earlier entries: 10..29, with 19 at the top so the
    // old first view sits just below it.
    scrollTo(0); // previous page: data 10..19 come back, 30..39 go
    EXPECT_EQ(shown(), idRange(10, 29));
    EXPECT_EQ(box.viewTop(box.FindItem(u"19"_s)), 0);
    settle();

    // The step itself only moves the window; it asks the owner for nothing while the last view is
    // not on the last data.
    scrollTo(bar()->maximum()); // next page of 20 views: the first 10 go
    EXPECT_EQ(shown(), idRange(20, 39));
    EXPECT_EQ(box.viewTop(box.FindItem(u"30"_s)), 0);
    EXPECT_TRUE(box.CanLoadMore);
    EXPECT_EQ(loadMore, 0);
}

// Twenty data fill the window exactly, so at the bottom the last view already shows the last
// entry: the box asks for more instead of building views.
TEST_F(ScrollBoxNewTest, LastViewOnLastDataAsksForMoreAndCreatesNothing)
{
    box.AddData(makeData(0, 19), amReplace);
    const int before = created;
    scrollTo(bar()->maximum());
    EXPECT_EQ(loadMore, 1);
    EXPECT_EQ(created, before);
    EXPECT_FALSE(box.CanLoadMore);
    scrollTo(bar()->maximum());
    EXPECT_EQ(loadMore, 1) << "the bottom stays inert until the owner's request ends";

    // The owner answers with ten entries and reopens the bottom; LoadMoreStop set to true then
    // keeps the next bottom from asking again.
    box.AddData(makeData(20, 29), amAppend);
    box.CanLoadMore = true;
    box.LoadMoreStop = true;
    settle();
    scrollTo(bar()->maximum());
    EXPECT_EQ(loadMore, 1) << "no further page exists";
}

// The append is a page step, so the first end of scroll is swallowed; after the quiet period the
// same bottom asks for more.
TEST_F(ScrollBoxNewTest, EndOfScrollRightAfterAPageStepDoesNothing)
{
    box.AddData(makeData(0, 19), amReplace);
    box.AddData(makeData(20, 29), amAppend);
    scrollTo(bar()->maximum());
    EXPECT_EQ(loadMore, 0);
    settle();
    scrollTo(bar()->maximum());
    EXPECT_EQ(loadMore, 1);
}

TEST_F(ScrollBoxNewTest, PreviousPageFromPositionThreeThenFromZero)
{
    box.AddData(makeData(0, 2), amReplace);
    // 23 entries against a window of 20 trims the first three views away.
    box.AddData(makeData(3, 22), amAppend); // 23 views, trimmed to data 3..22
    ASSERT_EQ(shown(), idRange(3, 22));
    box.LoadMoreStop = true;
    settle();

    // Only three entries lie above the window, so the step brings just those: window 0..19 with 2
    // at the top. The step also clears LoadMoreStop and reopens the bottom, since data now lies
    // after the window.
    scrollTo(0);
    EXPECT_EQ(shown(), idRange(0, 19));
    EXPECT_EQ(box.viewTop(box.FindItem(u"2"_s)), 0);
    EXPECT_FALSE(box.LoadMoreStop);
    EXPECT_TRUE(box.CanLoadMore);
    EXPECT_FALSE(box.PrevExhausted());
    settle();

    const int before = created;
    // At data 0 nothing lies above, so the top creates nothing and marks the previous side
    // exhausted; a further top stays inert.
    scrollTo(0);
    EXPECT_EQ(created, before);
    EXPECT_TRUE(box.PrevExhausted());
    EXPECT_TRUE(box.CanLoadPrev());
    settle();
    scrollTo(0);
    EXPECT_EQ(created, before);
}

// A replace builds one view per entry with no MaxNum window; GetCount(1) counts views, and the
// last view sits at 24 * 50 = 1200.
TEST_F(ScrollBoxNewTest, ReplaceCreatesEveryViewWithoutTrimming)
{
    box.AddData(makeData(0, 24), amReplace);
    EXPECT_EQ(box.GetCount(1), 25);
    EXPECT_EQ(box.ContentHeight(), 25 * kViewHeight);
    EXPECT_EQ(box.content()->height(), 25 * kViewHeight);
    EXPECT_EQ(box.LastItem()->y(), 24 * kViewHeight);

    // An empty replace leaves the existing views in place.
    box.AddData({}, amReplace);
    EXPECT_EQ(box.GetCount(1), 25);
}

// Three entries prepended at the top push the window to 7..26, trimming 27..29, with the last new
// one, 9, at the top.
TEST_F(ScrollBoxNewTest, PrependAtTheTopPutsTheLastNewViewAtTheTop)
{
    box.AddData(makeData(10, 29), amReplace);
    box.AddData(makeData(7, 9), amPrepend);
    EXPECT_EQ(shown(), idRange(7, 26));
    EXPECT_EQ(box.GetCount(0), 23);
    EXPECT_EQ(box.viewTop(box.FindItem(u"9"_s)), 0);
}

// Only the first MaxNum of the 300 prepended entries get views, so a large prepend costs MaxNum
// creations, not 300.
TEST_F(ScrollBoxNewTest, LargePrependBuildsOnlyTheViewsItKeeps)
{
    box.AddData(makeData(0, 9), amReplace);
    const int before = created;
    box.AddData(makeData(-300, -1), amPrepend);
    EXPECT_EQ(created - before, box.MaxNum);
    EXPECT_EQ(shown(), idRange(-300, -300 + box.MaxNum - 1));
    EXPECT_EQ(box.GetCount(0), 310);
}

// TrimData keeps the first n entries; BeforeFreeEvent is told of the dropped data and their views
// before they are released.
TEST_F(ScrollBoxNewTest, TrimDataFreesTheOldestAndReleasesTheirViews)
{
    box.AddData(makeData(0, 29), amReplace); // 30 views: a replace is not trimmed
    QList<QWidget *> announced;
    int announcedData = 0;
    box.BeforeFreeEvent = [&](QObject *, const TKwoDataList &data, const QList<QWidget *> &views) {
        announcedData = int(data.size());
        announced = views;
    };
    QPointer<QWidget> dropped = box.FindItem(u"27"_s);
    box.TrimData(25);
    EXPECT_EQ(box.GetCount(0), 25);
    EXPECT_EQ(shown(), idRange(0, 24));
    EXPECT_EQ(announcedData, 5);
    EXPECT_EQ(hintsOf(announced), idRange(25, 29));
    ASSERT_TRUE(dropped);
    EXPECT_FALSE(dropped->isVisible());
    EXPECT_EQ(dropped->property("Tag").toInt(), kReleaseTagDone);

    // A bound at or beyond the count leaves everything as it is.
    box.TrimData(40);
    EXPECT_EQ(box.GetCount(0), 25) << "nothing beyond the bound";
}

// Trimming to 10 removes every entry the window showed, so the window is rebuilt from the first
// entry and the bar goes back to 0.
TEST_F(ScrollBoxNewTest, TrimDataBelowTheWindowStartsAgainAtTheTop)
{
    box.AddData(makeData(0, 19), amReplace);
    box.AddData(makeData(20, 39), amAppend); // views show 20..39
    box.TrimData(10);
    EXPECT_EQ(shown(), idRange(0, 9));
    EXPECT_EQ(bar()->value(), 0);
}

// With the window away from the top, a prepend only adds data: no views are built and the window
// keeps its entries. The previous page afterwards takes the ten entries just above it, 10..19,
// keeping data and window contiguous.
TEST_F(ScrollBoxNewTest, PrependBelowTheTopKeepsTheWindowContiguous)
{
    box.AddData(makeData(0, 19), amReplace);
    box.AddData(makeData(20, 39), amAppend); // views show 20..39
    const int before = created;
    box.AddData(makeData(-3, -1), amPrepend);
    EXPECT_EQ(created, before);
    EXPECT_EQ(shown(), idRange(20, 39));
    EXPECT_EQ(box.GetCount(0), 43);
    settle();
    scrollTo(0); // the previous page brings the data just above the window
    EXPECT_EQ(shown(), idRange(10, 29));
}

TEST_F(ScrollBoxNewTest, RemoveItemsByIdReleasesViewsKeepsDataAndClosesTheGap)
{
    box.AddData(makeData(0, 4), amReplace);
    // An empty id list is rejected with -1 and changes nothing.
    EXPECT_EQ(box.RemoveItemsByID({}), -1);
    EXPECT_EQ(box.GetCount(1), 5);

    QPointer<QWidget> removed = box.FindItem(u"1"_s);
    // The return value is the new content height: three remaining 50-high views give 150. The data
    // list keeps all five entries.
    EXPECT_EQ(box.RemoveItemsByID({u"1"_s, u"3"_s}), 3 * kViewHeight);
    EXPECT_EQ(shown(), (QStringList{u"0"_s, u"2"_s, u"4"_s}));
    EXPECT_EQ(box.FindItem(u"2"_s)->y(), kViewHeight);
    EXPECT_EQ(box.GetCount(0), 5);
    EXPECT_TRUE(removed && removed->isHidden());
}

// IfOtherType lays views out two to a row: columns at x 10 and 135, a 20 top margin and a row
// pitch of view height plus 20, so five views take three rows and 20 + 3 * 70 = 230. ContentHeight
// still sums the view heights, 5 * 50.
TEST_F(ScrollBoxNewTest, TwoColumnGridPositions)
{
    box.IfOtherType = true;
    box.AddData(makeData(0, 4), amReplace);
    const QList<QWidget *> &views = box.items();
    EXPECT_EQ(views[0]->pos(), QPoint(10, 20));
    EXPECT_EQ(views[1]->pos(), QPoint(135, 20));
    EXPECT_EQ(views[2]->pos(), QPoint(10, 20 + kViewHeight + 20));
    EXPECT_EQ(views[4]->pos(), QPoint(10, 20 + 2 * (kViewHeight + 20)));
    EXPECT_EQ(box.content()->height(), 20 + 3 * (kViewHeight + 20));
    EXPECT_EQ(box.ContentHeight(), 5 * kViewHeight);
}

TEST_F(ScrollBoxNewTest, ClearAnnouncesReleasesFreesDataAndResets)
{
    TKwoDataList data = makeData(0, 4);
    std::weak_ptr<void> watched = data.first();
    box.AddData(data, amReplace);
    // Dropping the test's own references leaves the box as the only owner, so the weak pointer
    // expiring shows that Clear let go of the data.
    data.clear();
    box.LoadMoreStop = true;
    box.IfOtherType = true;
    int announcedData = 0;
    int announcedViews = 0;
    box.BeforeFreeEvent = [&](QObject *, const TKwoDataList &d, const QList<QWidget *> &v) {
        announcedData = int(d.size());
        announcedViews = int(v.size());
    };
    QPointer<QWidget> view = box.items().first();
    box.Clear();
    // Clear announces all five entries and views, and also resets LoadMoreStop and IfOtherType.
    EXPECT_EQ(announcedData, 5);
    EXPECT_EQ(announcedViews, 5);
    EXPECT_TRUE(watched.expired());
    EXPECT_EQ(box.GetCount(0), 0);
    EXPECT_EQ(box.GetCount(1), 0);
    EXPECT_FALSE(box.LoadMoreStop);
    EXPECT_FALSE(box.IfOtherType);
    EXPECT_TRUE(view && view->isHidden());
    EXPECT_TRUE(test::waitUntil([&] { return view.isNull(); }, 3000));
}

TEST_F(ScrollBoxNewTest, UserScrollToTheEndTriggersTheNextPage)
{
    box.AddData(makeData(0, 19), amReplace);
    // A bar action, unlike scrollTo, reaches the end check through the box's own handling, which
    // runs later, hence the wait.
    bar()->triggerAction(QAbstractSlider::SliderToMaximum);
    EXPECT_TRUE(test::waitUntil([&] { return loadMore == 1; }, 1000));
}

TEST_F(ScrollBoxNewTest, WheelToTheEndTriggersTheNextPage)
{
    box.AddData(makeData(0, 19), amReplace);
    bar()->setValue(bar()->maximum() - 10);
    const QPointF inside(50, 50);
    // A -120 delta is one wheel notch downwards; starting 10 px above the maximum, it lands on the
    // maximum.
    QWheelEvent wheel(inside, box.viewport()->mapToGlobal(inside), QPoint(), QPoint(0, -120),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(box.viewport(), &wheel);
    EXPECT_EQ(bar()->value(), bar()->maximum());
    EXPECT_TRUE(test::waitUntil([&] { return loadMore == 1; }, 1000));
}

TEST_F(ScrollBoxNewTest, ShowLastItemBringsTheLastViewIntoSightAndReopensTheEnd)
{
    box.AddData(makeData(0, 19), amReplace);
    // Reaching the bottom on the last data closes CanLoadMore.
    scrollTo(bar()->maximum());
    ASSERT_FALSE(box.CanLoadMore);
    bar()->setValue(0);
    // The last view must end up wholly inside the viewport, and showing it reopens the bottom.
    box.ShowLastItem();
    const int top = box.viewTop(box.LastItem());
    EXPECT_GE(top, 0);
    EXPECT_LE(top + kViewHeight, box.viewport()->height());
    EXPECT_TRUE(box.CanLoadMore);
}

// The older box is used without callbacks or show: views are inserted directly and laid out by
// their heights.
class ScrollBoxTest : public ::testing::Test
{
protected:
    TKwoScrollBox box;
};

TEST_F(ScrollBoxTest, InsertLaysOutWithTheGapFromThePosition)
{
    // Intervar is added after each view: two 50-high views return 2 * 55 = 110, a 30-high view
    // adds 35 to reach 145, and the clamped insert at 99 adds 55 to reach 200.
    box.Intervar = 5;
    EXPECT_EQ(box.InsertItems({}, 0), -1);
    EXPECT_EQ(box.InsertItems({makeView(nullptr, 1), makeView(nullptr, 2)}, 0), 2 * (kViewHeight + 5));
    // Position 1: after the first view; positions beyond the end are clamped.
    EXPECT_EQ(box.InsertItems({makeView(nullptr, 3, 30)}, 1), 2 * (kViewHeight + 5) + 35);
    EXPECT_EQ(box.InsertItems({makeView(nullptr, 4)}, 99), 3 * (kViewHeight + 5) + 35);
    EXPECT_EQ(box.FindItem(u"3"_s)->y(), kViewHeight + 5);
    EXPECT_EQ(box.FindItem(u"2"_s)->y(), kViewHeight + 5 + 35);
    EXPECT_EQ(box.FindItem(u"4"_s)->y(), 2 * (kViewHeight + 5) + 35);
    // Inserted views are moved into the box's content widget, whatever parent they had.
    EXPECT_EQ(box.FindItem(u"3"_s)->parentWidget(), box.content());
}

// A removed view leaves the list and the screen at once and is freed when control is back in
// the event loop, not inside the call: a view may ask for its own removal from one of its own
// handlers, which must not return into a freed object.
TEST_F(ScrollBoxTest, RemoveTakesTheViewsOutAtOnceFreesThemFromTheEventLoopAndClosesTheGap)
{
    box.InsertItems({makeView(nullptr, 1), makeView(nullptr, 2), makeView(nullptr, 3)}, 0);
    EXPECT_EQ(box.RemoveItemsByID({}), -1);
    QPointer<QWidget> removed = box.FindItem(u"2"_s);
    // With the default gap the two remaining views give 2 * 50, and view 3 moves up to where view
    // 2 was.
    EXPECT_EQ(box.RemoveItemsByID({u"2"_s}), 2 * kViewHeight);
    EXPECT_EQ(box.FindItem(u"2"_s), nullptr);
    EXPECT_EQ(box.FindItem(u"3"_s)->y(), kViewHeight);
    ASSERT_TRUE(removed);
    EXPECT_TRUE(removed->isHidden());
    // Flushing the posted deferred deletions runs the pending free, after which the QPointer is
    // null.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(removed.isNull());
    EXPECT_EQ(box.ItemCount(), 2);
}

TEST_F(ScrollBoxTest, ScrollStepsFireTheEndEvent)
{
    // A 100-high box holding 150 of views gives the bar a range, so a page step moves it.
    box.resize(200, 100);
    box.show();
    box.InsertItems({makeView(nullptr, 1), makeView(nullptr, 2), makeView(nullptr, 3)}, 0);
    int ends = 0;
    box.OnVScrollEnd = [&](QObject *) { ++ends; };
    box.verticalScrollBar()->triggerAction(QAbstractSlider::SliderPageStepAdd);
    // The end event follows the step asynchronously, so the test waits up to a second.
    EXPECT_TRUE(test::waitUntil([&] { return ends == 1; }, 1000));
    EXPECT_GT(box.verticalScrollBar()->value(), 0);
}

} // namespace
