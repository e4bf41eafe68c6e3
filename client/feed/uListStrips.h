#pragma once
// The widgets around a shared list that tell how its loading goes: the loading strip over
// the list, the load-more strip at its foot and the "no data" label. Any of them may be
// absent; the loaders of every list kind drive them through this one set of rules.

#include "KwoScrollBoxNew.h"

#include <QPointer>
#include <QWidget>

namespace velmor {

class TListStrips
{
public:
    TListStrips(QWidget *loading, QWidget *loadMore, QWidget *empty)
        : m_loading(loading)
        , m_loadMore(loadMore)
        , m_empty(empty)
    {
    }

    // A load starts: the "no data" label goes; `showLoading` puts the loading strip over the
    // list; a `fresh` load empties the list, which has no further page yet.
    void Begin(TKwoScrollBoxNew &box, bool showLoading, bool fresh)
    {
        show(m_empty, false);
        if (showLoading && m_loading) {
            m_loading->show();
            m_loading->raise();
        }
        if (fresh) {
            box.Clear();
            show(m_loadMore, false);
        }
    }

    // The last page has come.
    void EndPaging(TKwoScrollBoxNew &box)
    {
        box.LoadMoreStop = true;
        show(m_loadMore, false);
    }

    // An answer was handled: the "no data" label for a list left empty by a handled page,
    // the loading strip goes and the list may ask for more again.
    void Finish(TKwoScrollBoxNew &box, bool pageHandled)
    {
        if (pageHandled && box.GetCount(1) == 0)
            show(m_empty, true);
        show(m_loading, false);
        box.CanLoadMore = true;
    }

private:
    static void show(QWidget *widget, bool shown)
    {
        if (widget)
            widget->setVisible(shown);
    }

    QPointer<QWidget> m_loading;
    QPointer<QWidget> m_loadMore;
    QPointer<QWidget> m_empty;
};

} // namespace velmor
