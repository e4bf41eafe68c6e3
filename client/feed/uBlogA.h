#pragma once
// The message panel: avatar, name, badge, age, rich text, picture, voice, the forwarded
// message in its speech bubble, the source line and the action buttons. It never calls the
// service: every action is a notice to its owner.

#include "uBlogNotice.h"

#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QWidget>

#include <memory>

class QMenu;
class TBlogCanvas;
class TBlogLabel;
class TContentEt;
class TContentImgEntity;
class THeadEt;

namespace velmor {
class TImage;
class TKwoNetImage;
class TVoicePnl;
class TLoadNewData;
class TLoadNewInfo;
class TSendMessageData;
} // namespace velmor

// More-menu bits.
enum TBlogMenuBit {
    mbCollect = 1,          // "收藏"
    mbDelete = 2,           // "删除"
    mbAtTa = 4,             // "@TA"
    mbHomePage = 8,         // "进入微博主页"
    mbDeleteCollect = 16,   // "删除收藏"
    mbDeletePrivate = 64,   // "删除私信"
};

// View kinds (TBlogA::ViewKind): a panel's text widths and buttons follow its kind.
constexpr int kViewChatRoom = 0;        // chat-room lines: "对TA说", no buttons
constexpr int kViewWindowFeed = 1;      // channel and personal-info windows
constexpr int kViewMainFeed = 2;        // the main window's feeds
constexpr int kViewPrivateMessage = 3;  // private messages and notes: only "more"

// The captions of the more menu for a bit set, in menu order.
QStringList BlogMenuCaptions(int bits);

// Source line of a message: "来自" and the client it was sent from.
QString BlogSourceText(const QString &miFlag);

// Age text of a message time (milliseconds since 1970) and the refresh interval it asks for.
QString BlogAgeText(const QString &createTimeMs);
int BlogAgeInterval(const QString &ageText);

// The picture and voice address rule: a message younger than `seconds` is fetched from the
// picture host's numeric address.
QString BlogAddressRule(const QString &url, const QString &createTimeMs, int seconds);

// Shared look of the panels.
struct TBlogLook
{
    static QFont TextFont();
    static const QColor NameColour;   // names and links
    static const QColor TextColour;   // plain text
    static const QColor AgeColour;    // age and source
    static const QColor TalkColour;   // "对TA说"
};

// The forwarded message inside a panel, on a grey background.
class TBlogAEx : public QWidget
{
    Q_OBJECT
public:
    TBlogAEx(QWidget *owner, const velmor::TLoadNewInfo &forwarded, int kind, const QString &createTimeMs);
    ~TBlogAEx() override;

    TBlogANoticeEvent BlogANoticeEvent;

    bool Loading() const;
    TBlogLabel *lblName = nullptr;
    TBlogLabel *lblTime = nullptr;
    velmor::TKwoNetImage *imgBadge = nullptr;
    velmor::TVoicePnl *VoicePnl = nullptr;
    TContentEt *Content() const { return m_content.get(); }
    TContentImgEntity *Picture() const { return m_picture.get(); }

private:
    void notice(TBlogNoticeType type, const QString &value);

    TBlogCanvas *m_bg = nullptr;
    std::unique_ptr<TContentEt> m_content;
    std::unique_ptr<TContentImgEntity> m_picture;
};

class TBlogA : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(int Tag READ Tag WRITE setTag)
    Q_PROPERTY(QString Hint READ Hint)
public:
    explicit TBlogA(QWidget *owner);
    ~TBlogA() override;

    // Also sets the handler of the forwarded part.
    void setBlogANoticeEvent(TBlogANoticeEvent handler);
    bool IfLoadComplete() const { return m_loadComplete; }
    // The message record shown; not owned (the owner's list keeps it and clears this before
    // the record goes).
    velmor::TLoadNewData *Data = nullptr;
    QString ChannelID;
    QString UserID;
    int ViewKind = 0;
    QString CreateTime;

    int Tag() const { return m_tag; }
    void setTag(int tag) { m_tag = tag; }
    QString Hint() const { return m_messageId; }

    // Chooses the more-menu items (bits of TBlogMenuBit).
    void SetMenuItems(int bits);
    int MenuItems() const { return m_menuBits; }
    // Runs the more-menu item with this caption, as a click on it would.
    void RunMenuItem(const QString &caption);
    // The owner's answer to an action: 0 the forward button, 1 to 4 the more button.
    void RestoreAction(int which);
    bool MoreBusy() const { return m_moreBusy; }

    THeadEt *Head() const { return m_head.get(); }
    TContentEt *Content() const { return m_content.get(); }
    TContentImgEntity *Picture() const { return m_picture.get(); }
    TBlogAEx *BlogAEx() const { return m_ex; }
    TBlogCanvas *Background() const { return m_bg; }
    TBlogLabel *lblName = nullptr;
    TBlogLabel *lblTime = nullptr;
    TBlogLabel *lblSource = nullptr;
    TBlogLabel *lblTD = nullptr;
    velmor::TKwoNetImage *imgBadge = nullptr;
    velmor::TVoicePnl *VoicePnl = nullptr;
    velmor::TImage *imgPL = nullptr;
    velmor::TImage *imgZF = nullptr;
    velmor::TImage *imgGD = nullptr;
    QMenu *pmMore() const { return m_menu; }
    QTimer tmrLoad;
    QTimer tmrAge;

    // Builds the whole panel; see CreateBlogA.
    void Build(velmor::TLoadNewData *data, int kind);
    // Takes over a record that nobody else keeps (a panel made from a private message).
    void AdoptData(std::unique_ptr<velmor::TLoadNewData> data);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void buildHeader(const velmor::TLoadNewInfo &message);
    int buildBody(const velmor::TLoadNewInfo &message, int nameBottom);
    void buildButtons(int top);
    void placeAge();
    void ageTick();
    void loadPoll();
    void drawBubble(const QRect &ex);
    void drawSeparator();
    void notice(TBlogNoticeType type, TBlogNoticeSender &sender);
    void notice(TBlogNoticeType type, const QString &value);
    void openMenu();
    void menuAction(int bit);
    void commentOrForward(bool forward);
    QString quotedText() const;
    QString prefilledText() const;
    void setMoreBusy();

    TBlogANoticeEvent m_notice;
    TBlogCanvas *m_bg = nullptr;
    std::unique_ptr<THeadEt> m_head;
    std::unique_ptr<TContentEt> m_content;
    std::unique_ptr<TContentImgEntity> m_picture;
    TBlogAEx *m_ex = nullptr;
    QMenu *m_menu = nullptr;
    std::unique_ptr<velmor::TLoadNewData> m_ownedData;
    int m_menuBits = 0;
    int m_tag = 0;
    bool m_loadComplete = false;
    bool m_moreBusy = false;
    bool m_forwardBusy = false;
    // What actions need, kept so that they still work after the owner cleared Data.
    QString m_messageId;
    QString m_authorId;
    QString m_nickname;
    QString m_text;
    QString m_markup;
    bool m_hasPicture = false;
    bool m_hasVoice = false;
};

// Builds the panel for a message record; the owner (the list box) gives its width.
TBlogA *CreateBlogA(QWidget *owner, velmor::TLoadNewData *data, int kind);
// A panel for a private message: its fields go into a new message record that the panel keeps.
TBlogA *CreateBlogAFromMessage(QWidget *box, std::unique_ptr<velmor::TSendMessageData> message, int kind);
void RestoreAction(TBlogA *panel, int which);
