#pragma once
// The views of the channel lists: official channels as picture tiles, users' channels as
// rows with their avatar, description and, for one's own channels, edit and delete links.
// A view never owns its channel: the list's data does.

#include "GetChannelVo.h"

#include <QDateTime>
#include <QWidget>

#include <functional>

class QLabel;

namespace velmor {

class TKwoLabel;
class TKwoNetImage;

// What an own-channel row asks its owner to do.
struct TChannelOptInfo
{
    enum : quint8 { okCreated = 0, okDelete = 1, okEdit = 2 };
    quint8 OptKind = okCreated;
    TGetChannel *Channel = nullptr;
};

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

    explicit TOfficialChannelPanel(QWidget *parent, TGetChannel *channel);

    TLoadBlogEvent LoadBlogEvent;
    TGetChannel *Channel() const { return m_channel; }
    TKwoNetImage *Picture() const { return m_picture; }

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    TGetChannel *m_channel;
    TKwoNetImage *m_picture;
    QLabel *m_name;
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

private:
    TKwoLabel *newLink(const QString &text, int left);
    void fireOpt(quint8 kind);

    TGetChannel *m_channel = nullptr;
    TChannelType m_type;
    TKwoNetImage *m_avatar;
    TKwoLabel *m_name;
    QLabel *m_created;
    QLabel *m_description;
    TKwoLabel *m_edit = nullptr;
    TKwoLabel *m_delete = nullptr;
};

} // namespace velmor
