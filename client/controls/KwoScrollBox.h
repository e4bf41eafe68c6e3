#pragma once
// The simple list of short item lists (reply notes, private messages, the programme): it
// owns and keeps every view it is given and stacks them with a fixed gap.

#include "KwoEvents.h"

#include <QList>
#include <QMutex>
#include <QScrollArea>

namespace velmor {

// The text that identifies an item view: its "Hint" property.
QString itemHint(const QWidget *view);

class TKwoScrollBox : public QScrollArea
{
    Q_OBJECT
    Q_PROPERTY(int Intervar MEMBER Intervar)
public:
    explicit TKwoScrollBox(QWidget *parent = nullptr);
    ~TKwoScrollBox() override;

    // Vertical gap added after every item.
    int Intervar = 0;

    TNotifyEvent OnVScroll;
    TNotifyEvent OnHScroll;
    TNotifyEvent OnVScrollEnd;
    TNotifyEvent OnHScrollEnd;

    // Inserts the views before position (clamped to the count); returns the content
    // height, or -1 for an empty list. The box takes ownership and parents them.
    int InsertItems(const QList<QWidget *> &items, int position);
    // Frees the views whose Hint is listed; returns the content height, or -1 for an
    // empty list.
    int RemoveItemsByID(const QStringList &ids);
    QWidget *FindItem(const QString &id) const;

    int ItemCount() const;
    // The widget the views live on (their parent).
    QWidget *content() const { return m_content; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    int layoutFrom(int position);
    void connectScrollBar(class QScrollBar *bar, TNotifyEvent *onScroll, TNotifyEvent *onEnd);

    QWidget *m_content;
    mutable QMutex m_lock;
    QList<QWidget *> m_items;
};

} // namespace velmor
