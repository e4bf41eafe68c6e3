// velmor-feedview: a window that logs in to the service as a user and shows one feed kind
// in a paging list of real message panels, so that a person can look at real messages.
//
//   velmor-feedview [--ini velmorfm.ini] [--user LOGIN] [--password PW] [--kind 102]
//                   [--of USERID] [--channel ID] [--screenshot out.png]

#include "AppSettings.h"
#include "KindCodes.h"
#include "KwoScrollBoxNew.h"
#include "RunCall.h"
#include "UserProtocol.h"
#include "WeiboProtocol.h"
#include "VelmorFonts.h"
#include "uBlogA.h"
#include "uFeedLoader.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

using namespace Qt::StringLiterals;
using namespace velmor;

namespace {

// Window size; the tab row takes the top 52 pixels and the message list runs from y 74 to the
// bottom.
constexpr int kWidth = 330;
constexpr int kHeight = 620;
// Delay between a feed answer and the screenshot. Each answer schedules a shot, and the first one
// quits.
constexpr int kSettleMs = 2500;

// Pairs of kind code and button caption in button order. The eight entries fill a four-column grid
// in two rows.
const QList<std::pair<QString, QString>> kKinds{
    {ListKind::kChatRoom, u"聊天室"_s},
    {ListKind::kMentions, u"@到我的"_s},
    {ListKind::kFollowedUpdates, u"动态消息"_s},
    {ListKind::kCommentsReceived, u"收到的评论"_s},
    {ListKind::kCommentsSent, u"发出的评论"_s},
    {ListKind::kChannelMessages, u"频道"_s},
    {ListKind::kUserMessages, u"TA的语博"_s},
    {ListKind::kUserCollection, u"TA的收藏"_s},
};

class TFeedViewer : public QWidget
{
public:
    // Stores the options and lays out tabs, a status line at y 54 and the scroll box below. The
    // loading and empty labels start hidden and are handed to the loader, which owns showing them.
    TFeedViewer(const QCommandLineParser &args)
        : m_kind(args.value(u"kind"_s))
        , m_of(args.value(u"of"_s))
        , m_channel(args.value(u"channel"_s))
        , m_screenshot(args.value(u"screenshot"_s))
    {
        setWindowTitle(u"Velmor FM — feed viewer"_s);
        resize(kWidth, kHeight);
        auto *tabs = new QWidget(this);
        tabs->setGeometry(0, 0, kWidth, 52);
        auto *row = new QGridLayout(tabs);
        row->setContentsMargins(2, 2, 2, 2);
        for (qsizetype i = 0; i < kKinds.size(); ++i) {
            auto *button = new QPushButton(kKinds.at(i).second, tabs);
            const QString kind = kKinds.at(i).first;
            // The kind is captured by value, so each button keeps its own code after the loop
            // ends.
            connect(button, &QPushButton::clicked, this, [this, kind] { show(kind); });
            // Index 5, for example, goes to row 5/4 = 1, column 5%4 = 1.
            row->addWidget(button, int(i / 4), int(i % 4));
        }
        m_status = new QLabel(this);
        m_status->setGeometry(4, 54, kWidth - 8, 18);
        m_box = new TKwoScrollBoxNew(this);
        m_box->setGeometry(0, 74, kWidth, kHeight - 74);
        auto *loading = new QLabel(u"正在加载..."_s, this);
        loading->setGeometry(0, 74, kWidth, 24);
        loading->setAlignment(Qt::AlignCenter);
        loading->setStyleSheet(u"background: #fffbe0;"_s);
        loading->hide();
        auto *empty = new QLabel(TFeedLoader::kEmptyText, this);
        empty->setGeometry(0, 140, kWidth, 24);
        empty->setAlignment(Qt::AlignCenter);
        empty->hide();
        m_loader = new TFeedLoader(m_box, loading, nullptr, empty, this);
        m_loader->BlogANoticeEvent = [this](TBlogNoticeType type, TBlogNoticeSender &sender) { notice(type, sender); };
        // Shows the box's Param2, the action, the answer status and the message count. It
        // schedules a screenshot only when --screenshot was given.
        connect(m_loader, &TFeedLoader::FeedAnswered, this, [this](const QString &action, const QString &status) {
            m_status->setText(u"%1 %2: status %3, %4 messages"_s.arg(m_box->Param2, action, status).arg(m_box->GetCount(0)));
            if (!m_screenshot.isEmpty())
                QTimer::singleShot(kSettleMs, this, [this] { shoot(); });
        });
    }

    // Sends the login asynchronously through RunCall; the answer arrives in loggedIn. It relies on
    // the constructor having created m_status and m_loader.
    void login(const QString &user, const QString &password)
    {
        m_status->setText(u"正在登录 %1 ..."_s.arg(user));
        TUserLoginRequest request;
        request.loginname = user;
        request.password = password;
        RunCall<TUserLoginRequest, TUserLoginResponse>(
            this, std::move(request), &UserLogin,
            [this](const TUserLoginRequest &, TUserLoginResponse &answer) { loggedIn(answer); });
    }

private:
    void loggedIn(const TUserLoginResponse &answer)
    {
        // A failed or missing answer only reports the status and error; no feed is loaded.
        if (answer.status == kStatusNoAnswer || answer.status == kStatusFailure) {
            m_status->setText(u"登录失败: %1 %2"_s.arg(answer.status, answer.error));
            return;
        }
        m_loader->UserID = answer.data.ui_id;
        // Without --of the feed owner is the logged-in user; without --channel the channel is "1".
        m_loader->FeedUserID = m_of.isEmpty() ? answer.data.ui_id : m_of;
        m_loader->ChannelID = m_channel.isEmpty() ? u"1"_s : m_channel;
        show(m_kind);
    }

    // This hides QWidget::show(), which is why main calls QWidget::show() explicitly.
    void show(const QString &kind) { m_loader->LoadFeed(kLoadAction, kind); }

    // Shows the notice kind and sender, then 500 ms later calls RestoreAction on actions 0 and 1
    // of every TBlogA panel in the list.
    void notice(TBlogNoticeType type, TBlogNoticeSender &sender)
    {
        m_status->setText(u"notice %1: %2%3"_s.arg(int(type)).arg(sender.Value, sender.Request ? u"(request)"_s : QString()));
        // No service call here: give the panels their buttons back as an owner would.
        QTimer::singleShot(500, this, [this] {
            for (QWidget *item : m_box->items()) {
                if (auto *panel = qobject_cast<TBlogA *>(item)) {
                    RestoreAction(panel, 0);
                    RestoreAction(panel, 1);
                }
            }
        });
    }

    void shoot()
    {
        // Saves the rendered window to the --screenshot path and ends the event loop.
        grab().save(m_screenshot);
        QApplication::quit();
    }

    QString m_kind;
    QString m_of;
    QString m_channel;
    QString m_screenshot;
    QLabel *m_status = nullptr;
    TKwoScrollBoxNew *m_box = nullptr;
    TFeedLoader *m_loader = nullptr;
};

} // namespace

// Parses the options, loads the --ini file if given, registers fonts, then shows the viewer and
// starts the login. The user, password and kind options have defaults.
int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QCommandLineParser args;
    args.addHelpOption();
    args.addOptions({
        {u"ini"_s, u"Settings file (default: velmorfm.ini beside the program)."_s, u"file"_s},
        {u"user"_s, u"Login name or e-mail."_s, u"login"_s, u"xiaoming@velmor.local"_s},
        {u"password"_s, u"Password."_s, u"password"_s, u"velmor123"_s},
        {u"kind"_s, u"Feed kind: 100 101 102 104 105 109 110 111."_s, u"kind"_s, ListKind::kFollowedUpdates},
        {u"of"_s, u"User whose messages (110) or collection (111) to show."_s, u"id"_s},
        {u"channel"_s, u"Channel to show (109)."_s, u"id"_s},
        {u"screenshot"_s, u"Save the window to this PNG once the feed is shown, then quit."_s, u"file"_s},
    });
    args.process(app);
    // Settings are loaded before the viewer exists, so the login and feed calls use the hosts from
    // this file.
    if (args.isSet(u"ini"_s))
        AppSettings::load(args.value(u"ini"_s));
    RegisterVelmorFonts();

    TFeedViewer viewer(args);
    viewer.QWidget::show();
    viewer.login(args.value(u"user"_s), args.value(u"password"_s));
    return app.exec();
}
