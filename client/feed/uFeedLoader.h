#pragma once
// Feed loading: the one protocol by which the main, channel and personal-info windows load,
// page and fill a list of message panels with LoadNew. The owning window provides the list
// and its strips; the loader wires the list's events and handles the answers.

#include "KwoScrollBoxNew.h"
#include "uBlogNotice.h"
#include "uListStrips.h"

#include <QObject>
#include <QPointer>
#include <QString>

class QWidget;
class TBlogA;

namespace velmor {
class TLoadNewRequest;
class TLoadNewResponse;
} // namespace velmor

// One feed kind: what a load request carries and how its panels look.
struct TFeedKind
{
    QString Kind;       // the list's Param2
    QString Type;       // the request's `type`
    bool OwnUser;       // `ui_id` is the logged-in user (else the user the window shows)
    bool SendsUser;     // `ui_id` is sent
    bool SendsChannel;  // `ci_id` is sent
    QString Size;       // `size`, empty when not sent
    int ViewKind;
    int OwnMenuBits;
    int OtherMenuBits;
    bool EndByMakeOnly; // the channel window knows the end only by `make` "2"
};

// The kind of a Param2 code, or nullptr for a code that is not a feed.
const TFeedKind *FeedKindOf(const QString &kind);

class TFeedLoader : public QObject
{
    Q_OBJECT
public:
    inline static const QString kEmptyText = QStringLiteral(u"对不起，暂无数据！");

    // The strips and the empty label may be null; the loader only shows and hides them.
    TFeedLoader(velmor::TKwoScrollBoxNew *box, QWidget *loadingStrip, QWidget *loadMoreStrip,
                QWidget *emptyLabel, QObject *parent = nullptr);

    QString UserID;     // the logged-in user: panels, menus and the main window's kinds
    QString FeedUserID; // the user whose messages or collection a personal-info window shows
    QString ChannelID;  // the channel a channel window shows
    TBlogANoticeEvent BlogANoticeEvent;

    // type: the request's `type`; action "/load", "/loadmore" or "/loadnew"; kind: Param2.
    void LoadFeed(const QString &type, const QString &action, const QString &kind);
    // LoadFeed with the type of the kind.
    void LoadFeed(const QString &action, const QString &kind);

    velmor::TKwoScrollBoxNew *Box() const { return m_box; }

Q_SIGNALS:
    // After an answer was handled (not for stale answers): for windows and tests.
    void FeedAnswered(const QString &action, const QString &status);

private:
    QList<QWidget *> createItems(const QList<std::shared_ptr<void>> &dataList);
    void answer(const velmor::TLoadNewRequest &request, velmor::TLoadNewResponse &response);

    QPointer<velmor::TKwoScrollBoxNew> m_box;
    velmor::TListStrips m_strips;
};
