/*
 * Maps each feed kind to its request settings and drives the scroll box through LoadNew calls.
 * LoadFeed builds a request, stores its id in the box's Param1 and the kind in Param2, shows the
 * strips and runs the call. answer drops any reply whose id no longer matches Param1. Otherwise it
 * moves the records into box data, adds them by replace, append or prepend according to the
 * action, and decides whether paging has ended. The box calls back into createItems to build one
 * TBlogA per record, and the view kind and menus come from Param2, the kind of the latest load.
 */
#include "uFeedLoader.h"

#include "KindCodes.h"
#include "KwoScrollBoxNew.h"
#include "RunCall.h"
#include "VelmorLog.h"
#include "WeiboProtocol.h"
#include "uBlogA.h"
#include "uKwoPublicText.h"

using namespace Qt::StringLiterals;
using namespace velmor;

namespace {

const QString kPageSize = u"15"_s;

const QList<TFeedKind> &feedKinds()
{
    // Fields follow TFeedKind order. Channel messages send no size, so their answers can never
    // count as a short page.
    static const QList<TFeedKind> kinds{
        {ListKind::kChatRoom, u"8"_s, true, false, false, kPageSize, kViewChatRoom, 0, 0, false},
        {ListKind::kMentions, u"3"_s, true, true, false, kPageSize, kViewMainFeed, mbCollect | mbDelete, mbCollect, false},
        {ListKind::kFollowedUpdates, u"7"_s, true, true, false, kPageSize, kViewMainFeed, mbCollect | mbDelete, mbCollect, false},
        {ListKind::kCommentsReceived, u"4"_s, true, true, false, kPageSize, kViewMainFeed, mbCollect | mbDelete, mbCollect, false},
        {ListKind::kCommentsSent, u"6"_s, true, true, false, kPageSize, kViewMainFeed, mbCollect | mbDelete, mbCollect, false},
        {ListKind::kChannelMessages, u"0"_s, true, false, true, QString(), kViewWindowFeed, mbCollect | mbDelete, mbCollect, true},
        {ListKind::kUserMessages, u"2"_s, false, true, false, kPageSize, kViewWindowFeed, mbCollect | mbDelete, mbCollect, false},
        {ListKind::kUserCollection, u"5"_s, false, true, false, kPageSize, kViewWindowFeed, mbDeleteCollect, mbDeleteCollect, false},
    };
    return kinds;
}

} // namespace

const TFeedKind *FeedKindOf(const QString &kind)
{
    for (const TFeedKind &each : feedKinds()) {
        if (each.Kind == kind)
            return &each;
    }
    return nullptr;
}

TFeedLoader::TFeedLoader(TKwoScrollBoxNew *box, QWidget *loadingStrip, QWidget *loadMoreStrip,
                         QWidget *emptyLabel, QObject *parent)
    : QObject(parent)
    , m_box(box)
    , m_strips(loadingStrip, loadMoreStrip, emptyLabel)
{
    box->ItemCreateEvent = [this](QObject *, const TKwoDataList &dataList) { return createItems(dataList); };
    // Finds an item's record by comparing the panel's "Hint" property with each record's message
    // id; the result is -1 when nothing matches.
    box->GetItemIndexEvent = [](QObject *, const TKwoDataList &dataList, QWidget *item) {
        const QString id = item->property("Hint").toString();
        for (qsizetype i = 0; i < dataList.size(); ++i) {
            if (std::static_pointer_cast<TLoadNewData>(dataList.at(i))->message.mi_id == id)
                return int(i);
        }
        return -1;
    };
    // Load-more reuses the kind of the latest load, which is kept in Param2.
    box->LoadMoreEvent = [this](QObject *) { LoadFeed(kLoadMoreAction, m_box->Param2); };
    // Just before the box frees its records, each panel's Data is cleared so it no longer points
    // into them.
    box->BeforeFreeEvent = [](QObject *, const TKwoDataList &, const QList<QWidget *> &items) {
        for (QWidget *item : items) {
            if (auto *panel = qobject_cast<TBlogA *>(item))
                panel->Data = nullptr;
        }
    };
}

QList<QWidget *> TFeedLoader::createItems(const TKwoDataList &dataList)
{
    // An unknown Param2 still produces panels, using the main-feed view and setting no menu items.
    const TFeedKind *kind = FeedKindOf(m_box->Param2);
    QList<QWidget *> items;
    items.reserve(dataList.size());
    for (const TKwoData &each : dataList) {
        auto *data = static_cast<TLoadNewData *>(each.get());
        TBlogA *panel = CreateBlogA(m_box, data, kind ? kind->ViewKind : kViewMainFeed);
        panel->UserID = UserID;
        if (kind && kind->SendsChannel)
            panel->ChannelID = ChannelID;
        panel->setBlogANoticeEvent(BlogANoticeEvent);
        // Messages written by the logged-in user get the own menu set; all others get the other
        // set.
        if (kind)
            panel->SetMenuItems(data->message.info.ui_id == UserID ? kind->OwnMenuBits : kind->OtherMenuBits);
        items.append(panel);
    }
    return items;
}

void TFeedLoader::LoadFeed(const QString &action, const QString &kind)
{
    const TFeedKind *feed = FeedKindOf(kind);
    // A code that is not a feed kind loads nothing.
    if (feed)
        LoadFeed(feed->Type, action, kind);
}

void TFeedLoader::LoadFeed(const QString &type, const QString &action, const QString &kind)
{
    if (!m_box)
        return;
    const TFeedKind *feed = FeedKindOf(kind);
    TLoadNewRequest request;
    // Paging actions use the last panel's creation time as the timeline. If the last item is
    // missing or is not a TBlogA, no request is sent at all.
    if (action == kLoadMoreAction || action == kLoadNewAction) {
        auto *last = qobject_cast<TBlogA *>(m_box->LastItem());
        if (!last)
            return;
        request.timeline = last->CreateTime;
    }
    // Each request gets a fresh id, so any earlier one still in flight becomes stale.
    request.RequestID = NewGuidName();
    request.Context1 = action;
    request.type = type;
    if (feed) {
        request.size = feed->Size;
        if (feed->SendsUser)
            request.ui_id = feed->OwnUser ? UserID : FeedUserID;
        if (feed->SendsChannel)
            request.ci_id = ChannelID;
    }
    m_box->Param1 = request.RequestID;
    m_box->Param2 = kind;

    m_strips.Begin(*m_box, action != kLoadMoreAction, action == kLoadAction);
    RunCall<TLoadNewRequest, TLoadNewResponse>(
        this, std::move(request), &LoadNew,
        [this](const TLoadNewRequest &done, TLoadNewResponse &loaded) { answer(done, loaded); });
}

void TFeedLoader::answer(const TLoadNewRequest &request, TLoadNewResponse &response)
{
    // A newer load started: its key replaced ours, so this answer is freed unseen.
    if (!m_box || response.RequestID != m_box->Param1)
        return;
    const QString action = request.Context1;
    if (response.status == kStatusNoAnswer || response.status == kStatusFailure)
        qCWarning(lcFeed) << "feed" << m_box->Param2 << action << "not loaded: status" << response.status
                          << "error" << response.error;
    // Only no-answer and failure leave the answer unhandled; any other status adds the records.
    const bool handled = response.status != kStatusNoAnswer && response.status != kStatusFailure;
    if (response.status == kStatusNoAnswer && action == kLoadMoreAction)
        m_box->ShowLastItem();
    if (handled) {
        TKwoDataList records;
        records.reserve(qsizetype(response.data.size()));
        // Ownership of each record moves into the shared box data, and the response keeps only
        // emptied slots, which are then cleared.
        for (std::unique_ptr<TLoadNewData> &record : response.data)
            records.append(TKwoData(std::move(record)));
        response.data.clear();
        // A load replaces the list, a load-more appends to it, and any other action, such as
        // load-new, prepends.
        const TAddMode mode = action == kLoadAction ? amReplace : action == kLoadMoreAction ? amAppend : amPrepend;
        m_box->AddData(records, mode);
        const TFeedKind *feed = FeedKindOf(m_box->Param2);
        const bool paging = action == kLoadAction || action == kLoadMoreAction;
        // With a page size of 15, an answer of 9 records is short. A page ends on make "2", or on
        // a short page unless the kind ends by make only.
        const bool fewer = !request.size.isEmpty() && records.size() < request.size.toInt();
        const bool ended = response.make == u"2"_s || (fewer && !(feed && feed->EndByMakeOnly));
        // Only load and load-more can end paging; a short load-new answer never does.
        if (paging && ended)
            m_strips.EndPaging(*m_box);
    }
    // Finish runs for unhandled answers too, with handled set to false.
    m_strips.Finish(*m_box, handled);
    Q_EMIT FeedAnswered(action, response.status);
}
