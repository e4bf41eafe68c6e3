/*
 * Names every key of velmorfm.ini as a "Section/Key" string that QSettings reads in IniFormat.
 * AppSettings maps each key to one of its fields through its entry tables: the text keys are read
 * with the field's default as fall-back, and VlcOptions is read as a list.
 */
#pragma once
// Every key of velmorfm.ini, in one place.

#include <QString>

namespace velmor::keys {

inline const QString kUserReadHost = QStringLiteral("Service/UserReadHost");
inline const QString kUserWriteHost = QStringLiteral("Service/UserWriteHost");
inline const QString kPasswordHost = QStringLiteral("Service/PasswordHost");
inline const QString kChannelReadHost = QStringLiteral("Service/ChannelReadHost");
inline const QString kChannelWriteHost = QStringLiteral("Service/ChannelWriteHost");
inline const QString kMessageReadHost = QStringLiteral("Service/MessageReadHost");
inline const QString kMessageWriteHost = QStringLiteral("Service/MessageWriteHost");
inline const QString kImageHost = QStringLiteral("Service/ImageHost");
inline const QString kImageHostAddress = QStringLiteral("Service/ImageHostAddress");
inline const QString kBrokerAddress = QStringLiteral("Push/BrokerAddress");
inline const QString kBrokerPassword = QStringLiteral("Push/BrokerPassword");
inline const QString kStreamUrl = QStringLiteral("Player/StreamUrl");
// Read and written as a string list, outside the text entry table.
inline const QString kVlcOptions = QStringLiteral("Player/VlcOptions");
inline const QString kUpdateManifestUrl = QStringLiteral("Update/UpdateManifestUrl");
inline const QString kUpdatePublicKey = QStringLiteral("Update/PublicKey");
// This key, the next one and the Transport and Pictures keys are read as whole numbers; a value
// that does not parse, or is not above zero, keeps the built-in default.
inline const QString kUpdateCheckIntervalMs = QStringLiteral("Update/CheckIntervalMs");
inline const QString kUpdateStartConfirmMs = QStringLiteral("Update/StartConfirmMs");
inline const QString kPasswordKeyConstant = QStringLiteral("Security/PasswordKeyConstant");
inline const QString kMaxAnswerBytes = QStringLiteral("Transport/MaxAnswerBytes");
inline const QString kCallDeadlineMs = QStringLiteral("Transport/CallDeadlineMs");
inline const QString kMaxPictureBytes = QStringLiteral("Pictures/MaxBytes");
inline const QString kMaxPicturePixels = QStringLiteral("Pictures/MaxPixels");

} // namespace velmor::keys
