#pragma once
// The windows that the main and mini windows open but that are built elsewhere (composers,
// personal info, settings, private-message groups, channel lists) and the update check.
// Each is reached through one entry here; an entry nobody has filled does nothing, so a
// button whose window is not there yet has no effect and no half-open state.

#include <QString>

#include <functional>
#include <memory>

namespace velmor {

class TKwoScrollBoxNew;
class TSendPieceRequest;
struct TClientContext;

struct TMainWindowLinks
{
    // Composers: a new message (key "-102"), a chat-room message ("-101"), a note to the
    // programme on air ("-100").
    std::function<void()> OpenNewMessageComposer;
    std::function<void()> OpenChatRoomComposer;
    std::function<void(std::shared_ptr<TSendPieceRequest> request)> OpenNoteComposer;
    // The channel voice-blog window of a channel.
    std::function<void(const QString &channelId)> OpenChannelBlog;
    // The channel voice-blog window's list while that window exists (else null), and its
    // channel-info refresh after one of its messages was deleted.
    std::function<TKwoScrollBoxNew *()> ChannelBlogList;
    std::function<void()> RefreshChannelBlogInfo;
    // The personal-info window of userId, seen by viewerId.
    std::function<void(const QString &userId, const QString &viewerId)> OpenPersonalInfo;
    // The settings window; it calls nicknameChanged when the user renames themself.
    std::function<void(std::function<void(const QString &nickname)> nicknameChanged)> OpenSettings;
    // Fills the main list with a kind that is not a feed: "103" private-message groups,
    // "106"-"108" channel lists; the list's Param1/Param2 are already set.
    std::function<void(TKwoScrollBoxNew *list, const QString &kind)> LoadOtherList;
    // The channel create window for the own user.
    std::function<void(const QString &ownerId)> OpenChannelCreate;
    // A new fan arrived for userId; count is the pushed number.
    std::function<void(const QString &userId, const QString &count)> NotifyNewFan;
    // The conversation with userId (whose nickname titles the window), opened or raised.
    std::function<void(const QString &userId, const QString &nickname)> OpenPrivateMessage;
};

// The program's one set of links.
TMainWindowLinks &MainWindowLinks();
// Fills the composer links (new message, chat room, note to the programme on air).
void InstallComposerLinks(const TClientContext &context);

// The update check: runs on a worker thread and answers the number of files downloaded and
// waiting to be installed.
class TUpdateChecker
{
public:
    virtual ~TUpdateChecker() = default;
    virtual void Prepare(const QString &appFolder, const QString &updateFolder, const QString &manifestUrl) = 0;
    virtual int CheckForUpdates() = 0;
};

// Until the updater is built: nothing is ever newer.
class TNoUpdateChecker : public TUpdateChecker
{
public:
    void Prepare(const QString &, const QString &, const QString &) override {}
    int CheckForUpdates() override { return 0; }
};

} // namespace velmor
