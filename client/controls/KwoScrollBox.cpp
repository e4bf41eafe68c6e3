/*
 * Keeps an ordered list of owned item views on one content widget and stacks them top to bottom,
 * with Intervar after each. InsertItems and RemoveItemsByID change the list under m_lock, then
 * call layoutFrom to re-place only the views from the first changed index. layoutFrom also sizes
 * the content widget, which sets the scroll range. Scroll bar signals become OnVScroll or
 * OnHScroll for thumb drags, and the End events for finished steps.
 */
#include "KwoScrollBox.h"

#include <QMutexLocker>
#include <QScrollBar>
#include <QVariant>

using namespace Qt::StringLiterals;

namespace velmor {

QString itemHint(const QWidget *view)
{
    return view->property("Hint").toString();
}

TKwoScrollBox::TKwoScrollBox(QWidget *parent)
    : QScrollArea(parent)
    , m_content(new QWidget)
{
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    verticalScrollBar()->setTracking(true);
    setWidget(m_content);
    connectScrollBar(verticalScrollBar(), &OnVScroll, &OnVScrollEnd);
    connectScrollBar(horizontalScrollBar(), &OnHScroll, &OnHScrollEnd);
}

TKwoScrollBox::~TKwoScrollBox()
{
    QMutexLocker lock(&m_lock);
    // Deleting a view also detaches it from m_content, so the content widget's own teardown does
    // not free it a second time.
    qDeleteAll(m_items);
    m_items.clear();
}

// A finished step (a released thumb, a line or page step, the wheel) is "end of scroll";
// dragging the thumb is an ordinary scroll.
void TKwoScrollBox::connectScrollBar(QScrollBar *bar, TNotifyEvent *onScroll, TNotifyEvent *onEnd)
{
    auto fire = [this](TNotifyEvent *event) {
        update();
        if (*event)
            (*event)(this);
    };
    connect(bar, &QScrollBar::sliderMoved, this, [fire, onScroll] { fire(onScroll); });
    connect(bar, &QScrollBar::sliderReleased, this, [fire, onEnd] { fire(onEnd); });
    connect(bar, &QScrollBar::actionTriggered, this, [this, bar, fire, onEnd](int action) {
        if (action == QAbstractSlider::SliderMove && bar->isSliderDown())
            return;
        // The value moves after this signal; report once it has.
        QMetaObject::invokeMethod(this, [fire, onEnd] { fire(onEnd); }, Qt::QueuedConnection);
    });
}

int TKwoScrollBox::layoutFrom(int position)
{
    int y = 0;
    // Rows before position keep their place; only their height plus gap is summed to find where
    // the first moved row starts. With Intervar 5 and heights 30 and 40, the second view goes to y
    // 35 and the result is 80, trailing gap included.
    for (int i = 0; i < position; ++i)
        y += m_items[i]->height() + Intervar;
    for (int i = position; i < m_items.size(); ++i) {
        QWidget *view = m_items[i];
        view->move(view->x(), y);
        y += view->height() + Intervar;
    }
    m_content->resize(viewport()->width(), y);
    return y;
}

int TKwoScrollBox::InsertItems(const QList<QWidget *> &items, int position)
{
    if (items.isEmpty())
        return -1;
    QMutexLocker lock(&m_lock);
    // A position past the end appends: with 3 views, position 10 becomes 3.
    position = std::clamp(position, 0, int(m_items.size()));
    for (int i = 0; i < items.size(); ++i) {
        QWidget *view = items[i];
        if (view->parentWidget() != m_content)
            view->setParent(m_content);
        view->show();
        m_items.insert(position + i, view);
    }
    return layoutFrom(position);
}

int TKwoScrollBox::RemoveItemsByID(const QStringList &ids)
{
    if (ids.isEmpty())
        return -1;
    QMutexLocker lock(&m_lock);
    int lowest = int(m_items.size());
    // Walking backwards keeps the indices still to be checked valid after takeAt. lowest ends at
    // the smallest removed index, or at the count when nothing matched, in which case only the
    // content size is set again.
    for (int i = int(m_items.size()) - 1; i >= 0; --i) {
        if (!ids.contains(itemHint(m_items[i])))
            continue;
        QWidget *view = m_items.takeAt(i);
        // Gone from the screen now; deleted once control returns to the event loop, so
        // a view may ask for its own removal from one of its handlers.
        view->hide();
        view->deleteLater();
        lowest = i;
    }
    return layoutFrom(lowest);
}

QWidget *TKwoScrollBox::FindItem(const QString &id) const
{
    QMutexLocker lock(&m_lock);
    for (QWidget *view : m_items) {
        if (itemHint(view) == id)
            return view;
    }
    return nullptr;
}

int TKwoScrollBox::ItemCount() const
{
    QMutexLocker lock(&m_lock);
    return int(m_items.size());
}

void TKwoScrollBox::resizeEvent(QResizeEvent *event)
{
    QScrollArea::resizeEvent(event);
    // Width follows the viewport, since the horizontal bar is off; the height stays what
    // layoutFrom set.
    m_content->resize(viewport()->width(), m_content->height());
}

} // namespace velmor
