#include "KwoScrollBoxNew.h"

#include "KwoScrollBox.h"
#include "uReleaseManager.h"

#include <QScrollBar>
#include <QTimer>
#include <QVariant>

namespace velmor {
namespace {

constexpr int kLineStep = 29;

} // namespace

TKwoScrollBoxNew::TKwoScrollBoxNew(QWidget *parent)
    : QScrollArea(parent)
    , m_content(new QWidget)
{
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setWidget(m_content);
    QScrollBar *bar = verticalScrollBar();
    bar->setSingleStep(kLineStep);
    // A finished step (released thumb, line or page step, wheel) is end-of-scroll;
    // dragging the thumb is not.
    connect(bar, &QScrollBar::sliderReleased, this, &TKwoScrollBoxNew::onEndOfScroll);
    connect(bar, &QScrollBar::actionTriggered, this, [this, bar](int action) {
        if (action == QAbstractSlider::SliderMove && bar->isSliderDown())
            return;
        // The value moves after this signal; check the ends once it has.
        QMetaObject::invokeMethod(this, &TKwoScrollBoxNew::onEndOfScroll, Qt::QueuedConnection);
    });
}

int TKwoScrollBoxNew::viewTop(const QWidget *view) const
{
    return view->y() - verticalScrollBar()->value();
}

QList<QWidget *> TKwoScrollBoxNew::createViews(const TKwoDataList &list)
{
    if (list.isEmpty() || !ItemCreateEvent)
        return {};
    QList<QWidget *> views = ItemCreateEvent(this, list);
    for (QWidget *view : views) {
        if (view->parentWidget() != m_content)
            view->setParent(m_content);
        view->show();
    }
    return views;
}

int TKwoScrollBoxNew::dataIndexOf(QWidget *view)
{
    return GetItemIndexEvent ? GetItemIndexEvent(this, m_data, view) : -1;
}

void TKwoScrollBoxNew::releaseView(QWidget *view)
{
    // Never freed here: the view may be on the call stack (its own click started this).
    view->hide();
    QTimer::singleShot(ReleaseBoundMs, view, [view] { view->setProperty("Tag", kReleaseTagDone); });
    ReleaseManager().Release(view);
}

void TKwoScrollBoxNew::trim(bool fromFront)
{
    while (m_items.size() > MaxNum)
        releaseView(fromFront ? m_items.takeFirst() : m_items.takeLast());
    layoutItems();
    m_lastChangeTime.start();
}

int TKwoScrollBoxNew::layoutItems()
{
    int total = 0;
    int width = viewport()->width();
    if (!IfOtherType) {
        for (QWidget *view : std::as_const(m_items)) {
            view->move(view->x(), total);
            total += view->height();
        }
    } else {
        int rowY = kGridGap;
        for (int i = 0; i < m_items.size(); ++i) {
            QWidget *view = m_items[i];
            view->move(i % 2 == 0 ? kGridLeft0 : kGridLeft1, rowY);
            width = std::max(width, view->x() + view->width());
            if (i % 2 == 1 || i == m_items.size() - 1)
                rowY += view->height() + kGridGap;
        }
        total = m_items.isEmpty() ? 0 : rowY;
    }
    m_content->resize(width, total);
    // The scroll range follows at once, so that a position set right after is not clamped
    // to the old content.
    verticalScrollBar()->setRange(0, std::max(0, total - viewport()->height()));
    return total;
}

void TKwoScrollBoxNew::scrollToView(const QList<QWidget *> &views, bool first)
{
    // A step larger than MaxNum trims some of its own views; take the outermost one kept.
    QWidget *target = nullptr;
    for (QWidget *view : views) {
        if (m_items.contains(view) && (!first || !target))
            target = view;
    }
    // Position + the view's top in the visible area = its y in the content.
    if (target)
        verticalScrollBar()->setValue(target->y());
}

void TKwoScrollBoxNew::AddData(const TKwoDataList &list, TAddMode mode)
{
    if (list.isEmpty())
        return;
    switch (mode) {
    case amReplace: {
        if (BeforeFreeEvent)
            BeforeFreeEvent(this, m_data, m_items);
        for (QWidget *view : std::as_const(m_items))
            releaseView(view);
        m_data = list;
        m_items = createViews(list);
        layoutItems();
        break;
    }
    case amPrepend:
        prependData(list);
        break;
    case amAppend: {
        m_data.append(list);
        const QList<QWidget *> views = createViews(list);
        m_items.append(views);
        trim(/*fromFront=*/true);
        scrollToView(views, /*first=*/true);
        m_prevExhausted = false;
        break;
    }
    }
}

void TKwoScrollBoxNew::prependData(const TKwoDataList &list)
{
    // The views are always one contiguous run of the data. When that run does not start at
    // the first data object, views for the newer data would open a gap; the previous-page
    // step creates them instead once the user scrolls up to them.
    const bool windowAtTop = m_items.isEmpty() || dataIndexOf(m_items.first()) == 0;
    m_data = list + m_data;
    m_prevExhausted = false;
    if (!windowAtTop)
        return;
    // Views beyond MaxNum would be trimmed at once: a large batch builds only those kept.
    const QList<QWidget *> views = createViews(list.mid(0, MaxNum));
    m_items = views + m_items;
    trim(/*fromFront=*/false);
    scrollToView(views, /*first=*/false);
}

void TKwoScrollBoxNew::TrimData(int keep)
{
    if (keep < 0 || m_data.size() <= keep)
        return;
    QList<QWidget *> gone;
    for (QWidget *view : std::as_const(m_items)) {
        if (dataIndexOf(view) >= keep)
            gone.append(view);
    }
    if (BeforeFreeEvent)
        BeforeFreeEvent(this, m_data.mid(keep), gone);
    for (QWidget *view : std::as_const(gone)) {
        m_items.removeOne(view);
        releaseView(view);
    }
    m_data.resize(keep);
    const bool restart = m_items.isEmpty();
    if (restart)
        m_items = createViews(m_data.mid(0, MaxNum));
    layoutItems();
    if (restart)
        verticalScrollBar()->setValue(0);
    m_lastChangeTime.start();
}

void TKwoScrollBoxNew::Clear()
{
    if (BeforeFreeEvent)
        BeforeFreeEvent(this, m_data, m_items);
    for (QWidget *view : std::as_const(m_items))
        releaseView(view);
    m_items.clear();
    m_data.clear();
    CanLoadMore = true;
    m_canLoadPrev = true;
    LoadMoreStop = false;
    m_prevExhausted = false;
    IfOtherType = false;
    layoutItems();
}

int TKwoScrollBoxNew::GetCount(int kind) const
{
    switch (kind) {
    case 0:
        return int(m_data.size());
    case 1:
        return int(m_items.size());
    default:
        return 0;
    }
}

QWidget *TKwoScrollBoxNew::LastItem() const
{
    return m_items.isEmpty() ? nullptr : m_items.last();
}

QWidget *TKwoScrollBoxNew::FindItem(const QString &id) const
{
    for (QWidget *view : m_items) {
        if (itemHint(view) == id)
            return view;
    }
    return nullptr;
}

int TKwoScrollBoxNew::RemoveItemsByID(const QStringList &ids)
{
    if (ids.isEmpty())
        return -1;
    for (qsizetype i = m_items.size() - 1; i >= 0; --i) {
        if (ids.contains(itemHint(m_items[i])))
            releaseView(m_items.takeAt(i));
    }
    return layoutItems();
}

int TKwoScrollBoxNew::ContentHeight() const
{
    int total = 0;
    for (const QWidget *view : m_items)
        total += view->height();
    return total;
}

void TKwoScrollBoxNew::CheckScrollEnd()
{
    onEndOfScroll();
}

void TKwoScrollBoxNew::ShowLastItem()
{
    if (QWidget *last = LastItem())
        ensureWidgetVisible(last, 0, 0);
    CanLoadMore = true;
}

void TKwoScrollBoxNew::onEndOfScroll()
{
    // Right after the window changed, the position still moves under the user's hand.
    if (m_lastChangeTime.isValid() && m_lastChangeTime.elapsed() < SettleMs)
        return;
    const int position = verticalScrollBar()->value();
    if (position != 0) {
        if (position >= ContentHeight() - viewport()->height() && CanLoadMore && !LoadMoreStop) {
            CanLoadMore = false;
            nextPageStep();
        }
    } else if (m_canLoadPrev && !m_prevExhausted) {
        m_canLoadPrev = false;
        previousPageStep();
    }
}

void TKwoScrollBoxNew::nextPageStep()
{
    if (m_items.isEmpty())
        return;
    const int last = int(m_data.size()) - 1;
    const int a = dataIndexOf(m_items.last());
    if (a == last) {
        if (LoadMoreEvent)
            LoadMoreEvent(this);
        return;
    }
    if (a < 0 || a > last) {
        // The owner does not know the view: nothing to page from, but the end stays live.
        CanLoadMore = true;
        return;
    }
    const QList<QWidget *> views = createViews(m_data.mid(a + 1, std::min(LoadNumPer, last - a)));
    m_items.append(views);
    trim(/*fromFront=*/true);
    scrollToView(views, /*first=*/true);
    CanLoadMore = true;
    m_prevExhausted = false;
}

void TKwoScrollBoxNew::previousPageStep()
{
    if (m_items.isEmpty())
        return;
    const int n = std::min(dataIndexOf(m_items.first()), int(m_data.size()));
    const int from = std::max(0, n - LoadNumPer);
    if (n <= 0) {
        m_prevExhausted = true;
    } else {
        const QList<QWidget *> views = createViews(m_data.mid(from, n - from));
        m_items = views + m_items;
        trim(/*fromFront=*/false);
        scrollToView(views, /*first=*/false);
        LoadMoreStop = false;
        CanLoadMore = true;
    }
    m_canLoadPrev = true;
}

} // namespace velmor
