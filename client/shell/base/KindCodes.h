#pragma once
// The codes that name kinds: which records a shared list shows (the list's Param2), and
// what a pushed message is about (its "velmor.type" header and, for counts, its
// "velmor.user_count_type" header). The service and every list user share these values.

#include <QString>

namespace velmor {

namespace ListKind {
// The main window's lists.
inline const QString kChatRoom = QStringLiteral("100");
inline const QString kMentions = QStringLiteral("101");
inline const QString kFollowedUpdates = QStringLiteral("102");
inline const QString kMessageGroups = QStringLiteral("103");
inline const QString kCommentsReceived = QStringLiteral("104");
inline const QString kCommentsSent = QStringLiteral("105");
inline const QString kUserChannels = QStringLiteral("106");
inline const QString kOfficialChannels = QStringLiteral("107");
inline const QString kOwnChannels = QStringLiteral("108");
// The channel window's messages.
inline const QString kChannelMessages = QStringLiteral("109");
// The personal-info window's lists.
inline const QString kUserMessages = QStringLiteral("110");
inline const QString kUserCollection = QStringLiteral("111");
inline const QString kFollows = QStringLiteral("112");
inline const QString kFans = QStringLiteral("113");
} // namespace ListKind

namespace PushType {
inline const QString kUserCount = QStringLiteral("user_count");
inline const QString kNoteReply = QStringLiteral("user_piece");
inline const QString kPrivateMessage = QStringLiteral("user_occasionally");
inline const QString kChatRoomLine = QStringLiteral("chat_room");
} // namespace PushType

// What a "user_count" push counts.
namespace CountType {
inline const QString kMentions = QStringLiteral("0");
inline const QString kComments = QStringLiteral("1");
inline const QString kPrivateMessages = QStringLiteral("2");
inline const QString kNewFans = QStringLiteral("3");
inline const QString kFollowedUpdates = QStringLiteral("4");
} // namespace CountType

} // namespace velmor
