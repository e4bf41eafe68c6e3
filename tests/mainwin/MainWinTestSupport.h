#pragma once
// What the main-window tests share: the stack's settings, a real login of the seeded user,
// the reference service's operator commands and the client records of a test.

#include <QString>
#include <QStringList>
#include <gtest/gtest.h>

namespace velmor::test {

inline const QString kLoginName = QStringLiteral("xiaoming@velmor.local");
inline const QString kPassword = QStringLiteral("velmor123");

// Loads the stack's settings with a silent audio output.
void UseStackSettings();
// Logs the seeded user in against the stack and stores the answer in DataModule1().
// False (with a message on stderr) when the service refused or did not answer.
bool LogInSeededUser();
// Runs an operator command of the stack's reference service; its standard output goes to
// *output. Fails, with the command's error output, unless the command ended with status 0.
::testing::AssertionResult RunOperator(const QStringList &arguments, QString *output = nullptr);
// The id of the first note the seeded user wrote (from the operator's list).
QString FirstNoteOfSeededUser();
// Waits until the push session of the run receives what is published on its topics (see the
// definition for how); at most once per broker session.
::testing::AssertionResult WaitUntilPushSubscribed();
// Starts the run's push session as the logged-in seeded user, with its own push token (once
// per run), and waits until it receives what is published on its topics.
::testing::AssertionResult StartSeededUserPush();

} // namespace velmor::test
