/*
 * Drives the main window's channel lists on top of its shared scroll box sbxMyInfo. TChannelLists
 * hooks the box's item events so channel kinds get channel views while other kinds still reach the
 * handlers that were installed before. It also sends paged get-channel requests, applies their
 * answers and runs the own-channel edit and delete flows. The box's Param1 holds the id of the
 * newest request, Param2 the list kind and Param3 the last page received in full; an answer whose
 * id no longer matches Param1 is dropped. One instance is kept per main window as its direct
 * child, reached through Of, and InstallChannelLinks routes the main window's links here.
 */
#include "uChannelLists.h"

#include "ChannelProtocol.h"
#include "KindCodes.h"
#include "RunCall.h"
#include "VelmorLog.h"
#include "uChannelBlogFrm.h"
#include "uChannelOptFrm.h"
#include "uChannelPopFrm.h"
#include "uMainFrm.h"
#include "uMainFrmLinks.h"
#include "uPublicData.h"

#include "uKwoPublicText.h"

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QScreen>

using namespace Qt::StringLiterals;

namespace velmor {
namespace {

// Aliases of the ListKind codes; each is compared with the box's Param2 to decide whether the box
// shows a channel list and which view style it needs.
const QString &kOfficialKind = ListKind::kOfficialChannels;
const QString &kOwnKind = ListKind::kOwnChannels;
const QString &kAllKind = ListKind::kUserChannels;

// In a channel list each TKwoData handle holds a TGetChannel, so this cast only holds while Param2
// is a channel kind.
TGetChannel *channelOf(const TKwoData &data)
{
    return static_cast<TGetChannel *>(data.get());
}

// Maps a list view back to its channel id for either panel type; any other widget yields an empty
// id.
QString channelIdOfView(QWidget *view)
{
    if (auto *tile = qobject_cast<TOfficialChannelPanel *>(view))
        return tile->Channel()->info.ci_id;
    if (auto *row = qobject_cast<TCommonChanelPanel *>(view))
        return row->Channel()->info.ci_id;
    return {};
}

} // namespace

// Official lists ask for type "1", while own and all-user lists both ask for type "0"
// (LoadChannels narrows the own list by ui_id). An empty result is the test used throughout for
// "not a channel list".
QString ChannelTypeOf(const QString &kind)
{
    if (kind == kOfficialKind)
        return u"1"_s;
    if (kind == kOwnKind || kind == kAllKind)
        return u"0"_s;
    return {};
}

// Searches direct children only, so there is one instance per main window; the constructor parents
// it to main, so Qt deletes it with the window.
TChannelLists &TChannelLists::Of(TfrmMain &main)
{
    if (auto *lists = main.findChild<TChannelLists *>(QString(), Qt::FindDirectChildrenOnly))
        return *lists;
    return *new TChannelLists(main);
}

// Wiring happens once per instance; Of keeps it to one per window, so the box's handlers are
// wrapped only once.
TChannelLists::TChannelLists(TfrmMain &main) : QObject(&main), m_main(main), m_box(main.sbxMyInfo)
{
    wireList();
}

// The feed loader owns the list's events; channel kinds are answered here and every other
// kind goes on to the handler that was there before.
void TChannelLists::wireList()
{
    // The kind is read from Param2 at call time, so the same hooks serve whichever list the box
    // shows at that moment.
    auto isChannelKind = [box = m_box] { return !ChannelTypeOf(box->Param2).isEmpty(); };
    // Each previous handler is copied before it is replaced, so non-channel kinds keep the feed's
    // behaviour. The create and index handlers are called here without a null check, so the box
    // needs them set before Of first runs.
    auto feedCreate = m_box->ItemCreateEvent;
    m_box->ItemCreateEvent = [=, this](QObject *sender, const TKwoDataList &dataList) {
        return isChannelKind() ? createViews(dataList) : feedCreate(sender, dataList);
    };
    auto feedIndex = m_box->GetItemIndexEvent;
    // Finds the position in dataList of the view's channel by id, or -1 when no channel matches.
    m_box->GetItemIndexEvent = [=](QObject *sender, const TKwoDataList &dataList, QWidget *item) {
        if (!isChannelKind())
            return feedIndex(sender, dataList, item);
        const QString id = channelIdOfView(item);
        for (qsizetype i = 0; i < dataList.size(); ++i) {
            if (channelOf(dataList.at(i))->info.ci_id == id)
                return int(i);
        }
        return -1;
    };
    auto feedMore = m_box->LoadMoreEvent;
    // Paging reuses LoadChannels with the current kind, and LoadChannels reads Param3 to pick the
    // next page.
    m_box->LoadMoreEvent = [=, this](QObject *sender) {
        if (isChannelKind())
            LoadChannels(ChannelTypeOf(m_box->Param2), kLoadMoreAction, m_box->Param2);
        else if (feedMore)
            feedMore(sender);
    };
    auto feedFree = m_box->BeforeFreeEvent;
    // Channel lists need no cleanup before their views are freed, so the feed's free handler runs
    // only for other kinds.
    m_box->BeforeFreeEvent = [=](QObject *sender, const TKwoDataList &dataList, const QList<QWidget *> &items) {
        if (!isChannelKind() && feedFree)
            feedFree(sender, dataList, items);
    };
}

// Starts one page request and makes it the current one by storing its new GUID in Param1, so
// answer drops any earlier reply still in flight. A /load clears the box and asks for page 1. Any
// other action asks for the page after Param3: for example, Param3 "2" gives page "3", and an
// empty Param3 gives page 2.
void TChannelLists::LoadChannels(const QString &type, const QString &action, const QString &kind)
{
    TGetChannelRequest request;
    request.RequestID = NewGuidName();
    request.type = type;
    request.size = QString::number(kPageSize);
    m_box->Param1 = request.RequestID;
    m_box->Param2 = kind;
    m_main.lblMyInfoNullHint->hide();
    if (action == kLoadAction) {
        m_main.pnlMyInfoLoad->show();
        m_main.pnlMyInfoLoad->raise();
        m_box->Clear();
        m_main.pnlMyInfoLoadmore->hide();
        // Clearing LoadMoreStop re-enables the paging that a short last page of an earlier load
        // had stopped.
        m_box->LoadMoreStop = false;
        request.page = u"1"_s;
        m_box->Param3 = u"1"_s;
    } else {
        const int page = m_box->Param3.isEmpty() ? 1 : m_box->Param3.toInt();
        request.page = QString::number(page + 1);
    }
    // IfOtherType is set only for the official list, whose views are tiles rather than rows.
    m_box->IfOtherType = kind == kOfficialKind;
    // Only the own list sends the user id; the all-user list sends type "0" without one.
    if (kind == kOwnKind)
        request.ui_id = m_main.Context().DataModule.OwnUserId();
    // CanLoadMore stays false until answer runs, and answer sets it back to true for every reply,
    // stale ones included.
    m_box->CanLoadMore = false;
    // The first lambda fills the response through GetChannel; the second hands the response,
    // together with the action, to answer.
    RunCall<TGetChannelRequest, TGetChannelResponse>(
        this, std::move(request),
        [](const TGetChannelRequest &rq, TGetChannelResponse &rs, QString &text) { GetChannel(rq, rs, text); },
        [this, action](const TGetChannelRequest &rq, TGetChannelResponse &rs) { answer(rq, rs, action); });
}

// Applies a page reply. A stale reply, where Param1 has moved on to a newer request, only frees
// its channels and emits nothing. A failed or unanswered reply emits ChannelsAnswered and logs,
// but leaves the list unchanged.
void TChannelLists::answer(const TGetChannelRequest &request, TGetChannelResponse &response, const QString &action)
{
    m_main.pnlMyInfoLoad->hide();
    m_box->CanLoadMore = true;
    if (request.RequestID != m_box->Param1) {
        response.FreeChannels();
        return;
    }
    Q_EMIT ChannelsAnswered(action, response.status);
    if (response.status == kStatusNoAnswer || response.status == kStatusFailure) {
        qCWarning(lcWindows) << "channels" << m_box->Param2 << action << "not loaded: status" << response.status
                             << response.error;
        return;
    }
    TKwoDataList channels;
    // Ownership of each channel moves from the response's unique pointers into shared TKwoData
    // handles, and the emptied pointers are then cleared from response.data.
    for (auto &channel : response.data)
        channels << TKwoData(std::shared_ptr<TGetChannel>(channel.release()));
    response.data.clear();
    if (!channels.isEmpty())
        m_box->AddData(channels, action == kLoadAction ? amReplace : amAppend);
    // A page is full when it has at least request.size items (kPageSize). Only then does Param3
    // advance, so Param3 always names the last full page. For example, page 3 with 10 items sets
    // Param3 to "3", while page 3 with 7 items leaves it unchanged and stops paging.
    const bool fullPage = channels.size() >= request.size.toInt();
    if (fullPage)
        m_box->Param3 = request.page;
    // Either a short page or the server's isend flag "1" ends paging: the load-more panel hides
    // and LoadMoreStop is set.
    if (!fullPage || response.isend == u"1"_s) {
        m_main.pnlMyInfoLoadmore->hide();
        m_box->LoadMoreStop = true;
    }
    // The empty hint appears when the box holds no items after the reply, for example when a first
    // page comes back empty.
    if (m_box->GetCount(1) == 0)
        m_main.lblMyInfoNullHint->show();
}

// Builds one view per channel. Official lists get tiles; own and all-user lists get rows, and a
// row gets edit and delete links when the channel's ui_id equals the signed-in user's id.
QList<QWidget *> TChannelLists::createViews(const TKwoDataList &dataList)
{
    QList<QWidget *> views;
    const QString own = m_main.Context().DataModule.OwnUserId();
    // Opening a blog goes through the main window links, so it does nothing until
    // InstallChannelLinks has set OpenChannelBlog.
    auto openBlog = [](const QString &channelId) {
        if (MainWindowLinks().OpenChannelBlog)
            MainWindowLinks().OpenChannelBlog(channelId);
    };
    auto showPop = [this](TChannelInfoOther &request) { placeAndShowPop(request); };
    for (const TKwoData &data : dataList) {
        TGetChannel *channel = channelOf(data);
        if (m_box->Param2 == kOfficialKind) {
            auto *tile = new TOfficialChannelPanel(m_box->content(), channel);
            tile->LoadBlogEvent = openBlog;
            tile->PopFrmShowEvent = showPop;
            views << tile;
            continue;
        }
        // The owner decides the links, not the list: one's own channel has them in every list.
        auto *row = new TCommonChanelPanel(m_box->content(), channel,
                                           channel->info.ui_id == own ? ctOwner : ctPersonal);
        row->LoadBlogEvent = openBlog;
        row->NoticStatus = showPop;
        row->NoticeChannelOpt = [this](const TChannelOptInfo &info) { channelOpt(info); };
        views << row;
    }
    return views;
}

// The shared pop-up is positioned only when it is about to show; a hide request goes straight to
// ShowChannelPop. Without a screen, an empty size is passed to PlaceChannelPop.
void TChannelLists::placeAndShowPop(TChannelInfoOther &request)
{
    TfrmChannelINfo &pop = ChannelPopForm(m_main.Context());
    if (request.Showing) {
        const QScreen *screen = m_main.screen();
        PlaceChannelPop(request, m_main.frameGeometry(), m_box->width(), pop.size(),
                        screen ? screen->geometry().size() : QSize());
    }
    pop.ShowChannelPop(request);
}

// Handles edit and delete from an owner row. Delete goes to confirmation. Edit prefills a create
// request with the channel's id, name, description, tag and image, and that id is what puts the
// window in edit mode.
void TChannelLists::channelOpt(const TChannelOptInfo &info)
{
    const TGetChannelInfo &channel = info.Channel->info;
    if (info.OptKind == TChannelOptInfo::okDelete) {
        confirmDelete(*info.Channel);
        return;
    }
    auto request = std::make_unique<TCreateChannelRequest>();
    request->ui_id = m_main.Context().DataModule.OwnUserId();
    request->ci_id = channel.ci_id;
    request->name = channel.ci_name;
    request->description = channel.ci_description;
    request->tag = channel.ci_tag;
    request->image = channel.ci_image;
    // The window can finish after this object is gone, so the callback holds a QPointer and does
    // nothing once the lists are destroyed.
    QPointer<TChannelLists> self(this);
    OpenChannelOpt(m_main.Context(), std::move(request), [self](quint8 kind, std::unique_ptr<TGetChannel> saved) {
        if (self)
            self->ChannelSaved(kind, std::move(saved));
    });
}

// Deleting a channel cannot be undone: the user confirms first.
void TChannelLists::confirmDelete(const TGetChannel &channel)
{
    // The box opens window-modal through open() and deletes itself on close. The ids are copied so
    // the handler does not depend on the channel object surviving until the user answers.
    auto *box = new QMessageBox(QMessageBox::Question, u"提示"_s, kDeleteQuestion,
                                QMessageBox::Yes | QMessageBox::No, &m_main);
    box->setAttribute(Qt::WA_DeleteOnClose);
    const QString ownerId = channel.info.ui_id;
    const QString channelId = channel.info.ci_id;
    connect(box, &QMessageBox::finished, this, [this, box, ownerId, channelId](int) {
        // On No, or when the box is just closed, the row is looked up again by id and its delete
        // link is restored from the waiting state that fireOpt set.
        if (box->standardButton(box->clickedButton()) == QMessageBox::Yes) {
            DeleteChannel(ownerId, channelId);
        } else if (TCommonChanelPanel *row = rowOf(channelId)) {
            row->SetDeleting(false);
        }
    });
    box->open();
}

void TChannelLists::DeleteChannel(const QString &ownerId, const QString &channelId)
{
    TDeleteChannelRequest request;
    request.ui_id = ownerId;
    request.ci_id = channelId;
    RunCall<TDeleteChannelRequest, TDeleteChannelResponse>(
        this, std::move(request),
        [](const TDeleteChannelRequest &rq, TDeleteChannelResponse &rs, QString &text) { velmor::DeleteChannel(rq, rs, text); },
        [this](const TDeleteChannelRequest &rq, TDeleteChannelResponse &rs) {
            // A successful delete removes the item only if the box still shows a channel list.
            // Otherwise, and on failure, the row gets its delete link back if it is still present.
            // DeleteAnswered fires for every reply.
            if (rs.status != kStatusNoAnswer && rs.status != kStatusFailure && !ChannelTypeOf(m_box->Param2).isEmpty())
                m_box->RemoveItemsByID({rq.ci_id});
            else if (TCommonChanelPanel *row = rowOf(rq.ci_id))
                row->SetDeleting(false);
            if (rs.status == kStatusNoAnswer || rs.status == kStatusFailure)
                qCWarning(lcWindows) << "channel" << rq.ci_id << "not deleted: status" << rs.status << rs.error;
            Q_EMIT DeleteAnswered(rq.ci_id, rs.status);
        });
}

// Returns null when the box shows a non-channel list, when no item carries that id, or when the
// item is a tile.
TCommonChanelPanel *TChannelLists::rowOf(const QString &channelId) const
{
    return ChannelTypeOf(m_box->Param2).isEmpty() ? nullptr
                                                  : qobject_cast<TCommonChanelPanel *>(m_box->FindItem(channelId));
}

// Applies a create or edit result only while the own list is showing; other lists pick it up on
// their next load. A created channel is prepended, and an edited channel is applied only if its
// row is currently in the list.
void TChannelLists::ChannelSaved(quint8 optKind, std::unique_ptr<TGetChannel> channel)
{
    if (m_box->Param2 != kOwnKind)
        return;
    if (optKind == TChannelOptInfo::okCreated) {
        m_box->AddData({TKwoData(std::shared_ptr<TGetChannel>(channel.release()))}, amPrepend);
        m_main.lblMyInfoNullHint->hide();
        return;
    }
    TCommonChanelPanel *row = rowOf(channel->info.ci_id);
    if (!row)
        return;
    // The row keeps its data object; the fields of the answer replace the old ones.
    row->Channel()->info = channel->info;
    // Rebinding makes the texts, picture and height follow the new fields.
    row->BindChannel(row->Channel());
}

// LoadOtherList wraps the previous handler: non-channel kinds, and lists outside a main window,
// fall back to it when it is set.
void InstallChannelLinks(const TClientContext &context)
{
    TMainWindowLinks &links = MainWindowLinks();
    auto otherList = links.LoadOtherList;
    links.LoadOtherList = [otherList](TKwoScrollBoxNew *list, const QString &kind) {
        auto *main = qobject_cast<TfrmMain *>(list->window());
        if (main && !ChannelTypeOf(kind).isEmpty())
            TChannelLists::Of(*main).LoadChannels(ChannelTypeOf(kind), TChannelLists::kLoadAction, kind);
        else if (otherList)
            otherList(list, kind);
    };
    links.OpenChannelCreate = [context](const QString &ownerId) {
        auto request = std::make_unique<TCreateChannelRequest>();
        request->ui_id = ownerId;
        // A channel created from the button goes to the first main window among the top-level
        // widgets. The loop returns after that window because the channel can be moved only once.
        OpenChannelOpt(context, std::move(request), [](quint8 kind, std::unique_ptr<TGetChannel> channel) {
            for (QWidget *widget : QApplication::topLevelWidgets()) {
                if (auto *main = qobject_cast<TfrmMain *>(widget)) {
                    TChannelLists::Of(*main).ChannelSaved(kind, std::move(channel));
                    return;
                }
            }
        });
    };
    links.OpenChannelBlog = [context](const QString &channelId) { OpenChannelBlog(context, channelId); };
    // Both blog links only look for an existing blog form and never create one. With none open,
    // ChannelBlogList yields null and RefreshChannelBlogInfo does nothing.
    links.ChannelBlogList = []() -> TKwoScrollBoxNew * {
        TfrmChannelBlog *form = ExistingChannelBlogForm();
        return form ? form->sbxMyInfo : nullptr;
    };
    links.RefreshChannelBlogInfo = [] {
        if (TfrmChannelBlog *form = ExistingChannelBlogForm())
            form->RefreshChannelInfo();
    };
}

} // namespace velmor
