#pragma once
// The views of the channel lists: official channels as picture tiles, users' channels as
// rows with their avatar, description and, for one's own channels, edit and delete links.
// A view never owns its channel: the list's data does.

#include "GetChannelVo.h"

#include <QDateTime>
#include <QWidget>

#include <functional>

class QLabel;
class QTimer;

namespace velmor {

class TImage;
class TKwoLabel;
class TKwoNetImage;

// What an own-channel row asks its owner to do.
struct TChannelOptInfo
{
    enum : quint8 { okCreated = 0, okDelete = 1, okEdit = 2 };
    quint8 OptKind = okCreated;
    TGetChannel *Channel = nullptr;
};

// One show or hide request of the channel pop-up. PopToken keys one showing: a hide
// carries the token of the show it ends.
struct TChannelInfoOther
{
    int ItemLeft = 0;
    TGetChannel *Channel = nullptr;
    QString PopToken;
    bool Showing = true;
    int ScreenLeft = 0;
    int ScreenTop = 0;
};
using TPopFrmShowEvent = std::function<void(TChannelInfoOther &request)>;

enum TChannelType { ctPersonal, ctOwner };

using TChannelOptEvent = std::function<void(const TChannelOptInfo &info)>;
// Asks the owner to open the voice-blog window of a channel.
using TLoadBlogEvent = std::function<void(const QString &channelId)>;

// A picture changed this many seconds ago or less is fetched from the server's numeric
// address: the host name may still point at a cache without it.
inline constexpr qint64 kFreshPictureSeconds = 300;

// The URL to load a channel's picture from at `now`.
QString ChannelPictureUrl(const TGetChannelInfo &info, const QDateTime &now);

class TOfficialChannelPanel : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kPictureSize = 103;
    static constexpr int kFrameSize = 107;
    static constexpr int kHoverTickMs = 100;
    // The pointer rests this long on a tile before its pop-up is asked for.
    static constexpr int kHoverRestMs = 1500;

    explicit TOfficialChannelPanel(QWidget *parent, TGetChannel *channel);

    TLoadBlogEvent LoadBlogEvent;
    TPopFrmShowEvent PopFrmShowEvent;
    const TChannelInfoOther &InfoOther() const { return m_infoOther; }
    // One tick of the hover timer at a time in epoch milliseconds (tests drive it).
    void HoverTick(qint64 nowMs);
    // When the pointer entered last (epoch milliseconds), 0 before any entry.
    qint64 EnteredMs() const { return m_enteredMs; }
    TGetChannel *Channel() const { return m_channel; }
    TKwoNetImage *Picture() const { return m_picture; }
    bool Highlighted() const;

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    TGetChannel *m_channel;
    TKwoNetImage *m_picture;
    QLabel *m_name;
    TImage *m_frame;     // "tpk" round the picture
    TImage *m_highlight; // "tpkgl" while the pointer is on the tile
    QTimer *m_hoverTimer;
    TChannelInfoOther m_infoOther;
    qint64 m_enteredMs = 0;
};

class TCommonChanelPanel : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kTextLeft = 58;
    static constexpr int kDescriptionWidth = 185;

    TCommonChanelPanel(QWidget *parent, TGetChannel *channel, TChannelType type);

    TChannelType ChannelType() const { return m_type; }
    TChannelOptEvent NoticeChannelOpt;
    TLoadBlogEvent LoadBlogEvent;
    // Show and hide requests of the pop-up, sent as the pointer enters and leaves the avatar.
    TPopFrmShowEvent NoticStatus;
    TGetChannel *Channel() const { return m_channel; }

    // Lays the row out again for its channel (after an edit).
    void BindChannel(TGetChannel *channel);
    // Busy look of the delete link while a deletion runs.
    void SetDeleting(bool deleting);

    TKwoNetImage *Avatar() const { return m_avatar; }
    TKwoLabel *EditLink() const { return m_edit; }
    TKwoLabel *DeleteLink() const { return m_delete; }

protected:
    void paintEvent(QPaintEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void notifyPop(bool showing);
    TKwoLabel *newLink(const QString &text, int left);
    void fireOpt(quint8 kind);

    TGetChannel *m_channel = nullptr;
    TChannelType m_type;
    TKwoNetImage *m_avatar;
    TImage *m_avatarFrame;
    TKwoLabel *m_name;
    QLabel *m_created;
    QLabel *m_description;
    TKwoLabel *m_edit = nullptr;
    TKwoLabel *m_delete = nullptr;
    TChannelInfoOther m_infoOther;
};

} // namespace velmor
