// The broker accounts file of the reference service: what each account may, that it holds no
// token, and that the broker (which reloads on a newer modification time) sees every change.

#include "PushAccounts.h"
#include "Security.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>
#include <iterator>

using namespace velmor::dev;

namespace {

std::string read(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

struct stat statOf(const std::string &path)
{
    struct stat st{};
    EXPECT_EQ(stat(path.c_str(), &st), 0);
    return st;
}

long long mtimeNs(const std::string &path)
{
    const struct stat st = statOf(path);
    return static_cast<long long>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec;
}

TEST(PushAccounts, AUserReadsThePublicTopicAndItsOwnAndWritesNowhere)
{
    const std::string text = pushAccountsText({{42, "secret-token"}});
    EXPECT_NE(text.find("user.42 = " + sha256Hex("secret-token") + ", u42\n"), std::string::npos) << text;
    EXPECT_NE(text.find("role.u42 = topic:VELMOR.PUBLIC:read, topic:VELMOR.PUBLIC:create, "
                        "topic:VELMOR.USER_42:read, topic:VELMOR.USER_42:create, "
                        "topic:ActiveMQ.Advisory.*:create\n"),
              std::string::npos)
        << text;
    EXPECT_EQ(text.find(":write"), std::string::npos);
    EXPECT_EQ(text.find("secret-token"), std::string::npos) << "only the digest is written";
}

TEST(PushAccounts, ARevokedAccountHasNoRoleAndNoKnownDigest)
{
    const std::string text = pushAccountsText({{6, ""}});
    EXPECT_EQ(text.find("role."), std::string::npos) << text;
    EXPECT_EQ(text.find(sha256Hex("")), std::string::npos) << "an empty passcode must not open it";
    EXPECT_NE(text.find("user.6 = "), std::string::npos) << text;
    EXPECT_EQ(text.find("user.6 = ", text.find("user.6 = ") + 1), std::string::npos);
}

TEST(PushAccounts, TheFileIsPrivateAndEveryChangeGetsALaterTime)
{
    QTemporaryDir dir;
    const std::string path = dir.filePath(QStringLiteral("push-users.properties")).toStdString();
    writePushAccountsFile(path, pushAccountsText({{1, "a"}}));
    EXPECT_EQ(statOf(path).st_mode & 0777, 0600u);
    long long previous = mtimeNs(path);
    // Faster than the clock's millisecond: each write must still look newer to the broker.
    for (int i = 0; i < 5; ++i) {
        writePushAccountsFile(path, pushAccountsText({{1, "token-" + std::to_string(i)}}));
        EXPECT_GE(mtimeNs(path) / 1000000, previous / 1000000 + 1) << "write " << i;
        previous = mtimeNs(path);
    }
    EXPECT_EQ(read(path), pushAccountsText({{1, "token-4"}}));
    EXPECT_EQ(statOf(path).st_mode & 0777, 0600u);
}

// An unchanged file is left alone, so the broker does not reload for nothing.
TEST(PushAccounts, AnUnchangedListLeavesTheFileAlone)
{
    QTemporaryDir dir;
    const std::string path = dir.filePath(QStringLiteral("push-users.properties")).toStdString();
    const std::vector<PushAccount> accounts = {{1, "a"}, {6, ""}};
    writePushAccountsFile(path, pushAccountsText(accounts));
    const std::string first = read(path);
    const long long written = mtimeNs(path);
    writePushAccountsFile(path, pushAccountsText(accounts));
    EXPECT_EQ(read(path), first);
    EXPECT_EQ(mtimeNs(path), written);
}

} // namespace
