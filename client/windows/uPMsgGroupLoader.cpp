/*
 * Loads pages of private-message groups into a scroll box shared with other list kinds and turns
 * them into group panels. The constructor wraps the box's four events so that they serve the
 * groups only while the box's Param2 holds kKind, and fall through to the earlier handlers
 * otherwise. Load writes a fresh request key into Param1 and the kind into Param2, and for a first
 * page resets Param3, the last page loaded. The asynchronous answer is applied only if Param1
 * still holds its key. answer turns the response into list data, replaces, appends or prepends it,
 * updates paging and the strips, then emits GroupsAnswered.
 */
#include "uPMsgGroupLoader.h"

#include "GetMessageGroupVo.h"
#include "RunCall.h"
#include "UserProtocol.h"
#include "VelmorLog.h"
#include "WeiboProtocol.h"
#include "uKwoPublicText.h"
#include "uPMsgGroupPanel.h"
#include "uPublicData.h"

#include <QSet>

using namespace Qt::StringLiterals;

namespace velmor {

TPMsgGroupLoader::TPMsgGroupLoader(TDataModule1 &dataModule, TKwoScrollBoxNew *box, QWidget *loadingStrip,
                                   QWidget *loadMoreStrip, QWidget *emptyLabel, QObject *parent)
    : QObject(parent)
    , m_dataModule(dataModule)
    , m_box(box)
    , m_strips(loadingStrip, loadMoreStrip, emptyLabel)
{
    // wrapBox captures the handlers present on the box at this moment, so only those see events
    // for other kinds; a handler assigned to the box afterwards replaces the wrapper outright.
    wrapBox();
}

// The list is shared with the other kinds: each of its events goes to the groups while
// they are on show and to whoever handled it before otherwise.
void TPMsgGroupLoader::wrapBox()
{
    // The kind is read at each event rather than at wrap time, so switching Param2 alone moves the
    // box between the groups and the other kinds.
    const auto shown = [box = m_box] { return box->Param2 == kKind; };
    m_box->ItemCreateEvent = [this, shown, before = m_box->ItemCreateEvent](QObject *sender, const TKwoDataList &dataList) {
        if (!shown())
            return before ? before(sender, dataList) : QList<QWidget *>();
        QList<QWidget *> views;
        for (const TKwoData &each : dataList) {
            // While the kind is shown, every item is taken to be a TGetMessageGroupData, so the
            // box's data and its Param2 must always change together.
            const auto &group = *static_cast<const TGetMessageGroupData *>(each.get());
            TPMsgGroupPanel *panel = CreatePMsgGroupPanel(m_box, group);
            // Each panel copies the loader's NoticeEvent as it stands now; a handler assigned
            // later reaches only panels created after that.
            panel->NoticeEvent = NoticeEvent;
            // The unread mark is looked up by the other user's id (ui_id), while panels are
            // matched by group id (uo_id) in the index lookup below.
            panel->SetUnread(m_dataModule.HasUnreadPmUser(group.ui_id));
            views.append(panel);
        }
        return views;
    };
    m_box->GetItemIndexEvent = [shown, before = m_box->GetItemIndexEvent](QObject *sender, const TKwoDataList &dataList,
                                                                           QWidget *item) {
        if (!shown())
            return before ? before(sender, dataList, item) : -1;
        // The panel's constructor stores its group id in "Hint"; the search is linear over the
        // list.
        const QString id = item->property("Hint").toString();
        for (qsizetype i = 0; i < dataList.size(); ++i) {
            if (static_cast<const TGetMessageGroupData *>(dataList.at(i).get())->uo_id == id)
                return int(i);
        }
        return -1;
    };
    m_box->LoadMoreEvent = [this, shown, before = m_box->LoadMoreEvent](QObject *sender) {
        if (shown())
            Load(kLoadMoreAction);
        else if (before)
            before(sender);
    };
    m_box->BeforeFreeEvent = [shown, before = m_box->BeforeFreeEvent](QObject *sender, const TKwoDataList &dataList,
                                                                       const QList<QWidget *> &items) {
        // Every group panel among the items loses its Data pointer whatever kind is shown, so no
        // panel keeps pointing at records being freed.
        for (QWidget *item : items) {
            if (auto *panel = qobject_cast<TPMsgGroupPanel *>(item))
                panel->Data = nullptr;
        }
        if (!shown() && before)
            before(sender, dataList, items);
    };
}

void TPMsgGroupLoader::Load(const QString &action)
{
    // With no box or no login nothing is requested and GroupsAnswered is not emitted.
    if (!m_box || !m_dataModule.LoginResponse)
        return;
    // Param3 holds the last page loaded. For example, Param3 "2" asks for page 3, and an empty
    // Param3 (toInt gives 0, raised to 1) asks for page 2. "/load" and "/loadnew" always ask for
    // page 1.
    const int page = action == kLoadMoreAction ? qMax(1, m_box->Param3.toInt()) + 1 : 1;
    TGetMessageGroupRequest request;
    request.RequestID = NewGuidName();
    request.Context1 = action;
    request.ui_id = m_dataModule.OwnUserId();
    request.size = QString::number(kPageSize);
    request.page = QString::number(page);
    // Writing the new key here makes any answer still in flight for an earlier request stale.
    m_box->Param1 = request.RequestID;
    m_box->Param2 = kKind;
    // Only a first load resets paging; "/loadnew" leaves Param3 alone, so a later load-more
    // continues from where it was.
    if (action == kLoadAction)
        m_box->Param3 = u"1"_s;

    m_strips.Begin(*m_box, action != kLoadMoreAction, action == kLoadAction);
    RunCall<TGetMessageGroupRequest, TGetMessageGroupResponse>(
        this, std::move(request), &GetMessageGroup,
        [this, action, page](const TGetMessageGroupRequest &rq, TGetMessageGroupResponse &response) {
            // A newer load replaced our key: this answer is dropped unseen.
            if (!m_box || rq.RequestID != m_box->Param1)
                return;
            answer(action, page, response);
        });
}

void TPMsgGroupLoader::answer(const QString &action, int page, TGetMessageGroupResponse &response)
{
    // A missing answer and a failure are both logged and leave the list's data untouched.
    if (response.status == kStatusNoAnswer || response.status == kStatusFailure)
        qCWarning(lcWindows) << "private-message groups" << action << "not loaded: status" << response.status
                             << response.error;
    // Any other status, including ones not named here, counts as handled.
    const bool handled = response.status != kStatusNoAnswer && response.status != kStatusFailure;
    // A load-more that got no answer only scrolls to the last item.
    if (response.status == kStatusNoAnswer && action == kLoadMoreAction)
        m_box->ShowLastItem();
    if (handled) {
        TKwoDataList groups;
        for (std::unique_ptr<TGetMessageGroupData> &group : response.data)
            groups.append(TKwoData(std::move(group)));
        // The records now belong to groups, so the emptied pointers in the response are dropped.
        response.data.clear();
        // A full page of ten or more means another page may follow.
        const bool full = groups.size() >= kPageSize;
        if (action == kLoadNewAction) {
            // The newest page only prepends groups not yet listed and never touches Param3 or the
            // paging strips.
            m_box->AddData(unseen(groups), amPrepend);
        } else {
            m_box->AddData(groups, action == kLoadAction ? amReplace : amAppend);
            // For example, a load-more of page 3 that brings 10 groups stores "3"; one that brings
            // 4 ends paging and leaves Param3 at the last full page.
            if (full)
                m_box->Param3 = QString::number(page);
            else
                m_strips.EndPaging(*m_box);
        }
    }
    // Finish runs for every answer that gets this far, handled or not.
    m_strips.Finish(*m_box, handled);
    Q_EMIT GroupsAnswered(action, response.status);
}

// The newest page overlaps what is shown: only groups the list does not hold yet go on top.
TKwoDataList TPMsgGroupLoader::unseen(TKwoDataList groups) const
{
    // Groups are matched by group id, and the set lets each new group be checked without scanning
    // the list again. For example, if {a, b} are shown and the newest page is {c, a}, only c is
    // prepended.
    QSet<QString> shown;
    for (const TKwoData &each : m_box->data())
        shown.insert(static_cast<const TGetMessageGroupData *>(each.get())->uo_id);
    groups.removeIf([&shown](const TKwoData &each) {
        return shown.contains(static_cast<const TGetMessageGroupData *>(each.get())->uo_id);
    });
    return groups;
}

} // namespace velmor
