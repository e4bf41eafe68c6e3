#pragma once
// The three channel lists of the main window ("107" official, "108" own, "106" all users):
// loading and paging them, their views, and the own-channel actions (create, edit, delete).
// The main window reaches this through its links (InstallChannelLinks).

#include "GetChannelVo.h"
#include "KwoScrollBoxNew.h"
#include "uChannelPanels.h"

#include <QObject>
#include <QPointer>

namespace velmor {

class TfrmMain;
class TDeleteChannelResponse;
struct TClientContext;

// The channel kind of a Param2 code: its request `type`, or empty for a code that is no
// channel list.
QString ChannelTypeOf(const QString &kind);

class TChannelLists : public QObject
{
    Q_OBJECT
public:
    static constexpr int kPageSize = 10;
    inline static const QString kLoadAction = QStringLiteral("/load");
    inline static const QString kLoadMoreAction = QStringLiteral("/loadmore");
    inline static const QString kDeleteQuestion = QStringLiteral(u"删除后频道和它的语博都不能恢复，确定要删除该频道吗？");

    // The lists of `main`, created on first use and kept with it.
    static TChannelLists &Of(TfrmMain &main);

    // One list request of Part "channel lists": action "/load" or "/loadmore".
    void LoadChannels(const QString &type, const QString &action, const QString &kind);
    // The create and edit window reported a created (0) or edited (2) channel it now
    // hands over.
    void ChannelSaved(quint8 optKind, std::unique_ptr<TGetChannel> channel);
    // Deletes an own channel once the user confirmed.
    void DeleteChannel(const QString &ownerId, const QString &channelId);

Q_SIGNALS:
    // After an answer was applied (not for stale answers): for windows and tests.
    void ChannelsAnswered(const QString &action, const QString &status);
    void DeleteAnswered(const QString &channelId, const QString &status);

private:
    explicit TChannelLists(TfrmMain &main);
    void wireList();
    QList<QWidget *> createViews(const TKwoDataList &dataList);
    void answer(const TGetChannelRequest &request, TGetChannelResponse &response, const QString &action);
    void channelOpt(const TChannelOptInfo &info);
    void placeAndShowPop(TChannelInfoOther &request);
    void confirmDelete(const TGetChannel &channel);
    TCommonChanelPanel *rowOf(const QString &channelId) const;

    TfrmMain &m_main;
    TKwoScrollBoxNew *m_box;
};

// Fills the main window's links for the channel lists, the channel create button and the
// channel voice-blog window.
void InstallChannelLinks(const TClientContext &context);

} // namespace velmor
