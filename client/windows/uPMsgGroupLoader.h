#pragma once
// The main window's list kind "103": pages of private-message groups, ten at a time, shown
// as group panels, marked unread for senders in the unread set.

#include "KindCodes.h"
#include "KwoScrollBoxNew.h"
#include "uBlogNotice.h"
#include "uListStrips.h"

#include <QObject>
#include <QPointer>

namespace velmor {

class TDataModule1;
class TGetMessageGroupResponse;

class TPMsgGroupLoader : public QObject
{
    Q_OBJECT
public:
    static constexpr int kPageSize = 10;
    inline static const QString kKind = ListKind::kMessageGroups;

    // The groups are the login's of `dataModule`, marked from its unread set. The strips and
    // the empty label may be null; the loader only shows and hides them.
    TPMsgGroupLoader(TDataModule1 &dataModule, TKwoScrollBoxNew *box, QWidget *loadingStrip, QWidget *loadMoreStrip,
                     QWidget *emptyLabel, QObject *parent = nullptr);

    TBlogANoticeEvent NoticeEvent;

    // "/load" the first page, "/loadmore" the next one, "/loadnew" the newest page with only
    // the groups not shown yet put on top.
    void Load(const QString &action);

Q_SIGNALS:
    // After an answer was handled (not for stale answers).
    void GroupsAnswered(const QString &action, const QString &status);

private:
    void wrapBox();
    void answer(const QString &action, int page, TGetMessageGroupResponse &response);
    TKwoDataList unseen(TKwoDataList groups) const;

    TDataModule1 &m_dataModule;
    QPointer<TKwoScrollBoxNew> m_box;
    TListStrips m_strips;
};

} // namespace velmor
