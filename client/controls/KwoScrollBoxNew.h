#pragma once
// The paging list of feeds and channel lists. It keeps every data object loaded so far but
// only a window of at most MaxNum item views, created LoadNumPer at a time as the user
// reaches either end; views that fall out of the window go to the release manager.

#include "KwoEvents.h"

#include <QElapsedTimer>
#include <QList>
#include <QScrollArea>

#include <functional>
#include <memory>

namespace velmor {

// A data object of the list, owned by the list (freed when the list is cleared or goes).
// Owners put their records in and cast back: std::static_pointer_cast<TLoadNewData>(d).
using TKwoData = std::shared_ptr<void>;
using TKwoDataList = QList<TKwoData>;

// Creates one view per data object, in order, each with its Hint set to the object's id,
// and returns them. The list parents and shows them.
using TKwoItemCreate = std::function<QList<QWidget *>(QObject *Sender, const TKwoDataList &DataList)>;
// Returns the position in DataList of the data object that view item shows (-1: none).
using TKwoGetItemIndex = std::function<int(QObject *Sender, const TKwoDataList &DataList, QWidget *item)>;
// Announced just before every view is released and every data object freed.
using TKwoBeforeFree =
    std::function<void(QObject *Sender, const TKwoDataList &DataList, const QList<QWidget *> &ItemList)>;

enum TAddMode { amPrepend = 0, amReplace = 1, amAppend = 2 };

class TKwoScrollBoxNew : public QScrollArea
{
    Q_OBJECT
public:
    // End-of-scroll messages this soon after the window changed are ignored.
    static constexpr int kSettleMs = 1000;
    // Two-column grid (the channel grid).
    static constexpr int kGridLeft0 = 10;
    static constexpr int kGridLeft1 = 135;
    static constexpr int kGridGap = 20;

    explicit TKwoScrollBoxNew(QWidget *parent = nullptr);

    int MaxNum = 20;
    int LoadNumPer = 10;
    // A released view says itself when it may be freed (a message panel waits until its
    // pictures have reached the cache); a stuck download keeps it no longer than this.
    int ReleaseBoundMs = 60'000;
    bool CanLoadMore = true;
    bool LoadMoreStop = false;
    QString Param1; // key of the newest request (stale answers are dropped against it)
    QString Param2; // list-kind code shown now
    QString Param3; // number of the last page fetched
    bool IfOtherType = false;
    // The settle time in force (benchmarks that page without a hand on the scroll bar
    // shorten it).
    int SettleMs = kSettleMs;

    TKwoItemCreate ItemCreateEvent;
    TKwoGetItemIndex GetItemIndexEvent;
    TNotifyEvent LoadMoreEvent;
    TKwoBeforeFree BeforeFreeEvent;

    void AddData(const TKwoDataList &list, TAddMode mode);
    void Clear();
    // Kind 0: data objects; kind 1: views; other kinds 0.
    int GetCount(int kind) const;
    QWidget *LastItem() const;
    QWidget *FindItem(const QString &id) const;
    // Views whose Hint is listed leave the list (released); their data stays. Returns the
    // content height, or -1 for an empty list.
    int RemoveItemsByID(const QStringList &ids);
    // Keeps the first `keep` data objects and frees the rest (announced to BeforeFreeEvent
    // with the views that showed them, which are released). A window left without views
    // starts again at the first data object.
    void TrimData(int keep);
    // Sum of the heights of all views.
    int ContentHeight() const;
    // The end-of-scroll handling, for owners that moved the position themselves.
    void CheckScrollEnd();
    // Brings the last view into sight and lets the bottom end load again.
    void ShowLastItem();

    bool CanLoadPrev() const { return m_canLoadPrev; }
    bool PrevExhausted() const { return m_prevExhausted; }
    const QList<QWidget *> &items() const { return m_items; }
    const TKwoDataList &data() const { return m_data; }
    // The widget the views live on (their parent).
    QWidget *content() const { return m_content; }
    // A view's top relative to the visible area.
    int viewTop(const QWidget *view) const;

private:
    QList<QWidget *> createViews(const TKwoDataList &list);
    int dataIndexOf(QWidget *view);
    void releaseView(QWidget *view);
    void trim(bool fromFront);
    int layoutItems();
    void scrollToView(const QList<QWidget *> &views, bool first);
    void onEndOfScroll();
    void nextPageStep();
    void previousPageStep();
    void prependData(const TKwoDataList &list);

    QWidget *m_content;
    TKwoDataList m_data;
    QList<QWidget *> m_items;
    bool m_canLoadPrev = true;
    bool m_prevExhausted = false;
    QElapsedTimer m_lastChangeTime; // invalid until the first change of the window
};

} // namespace velmor
