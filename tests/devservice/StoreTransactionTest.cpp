// What the service's store runs after a transaction: push events leave only once the
// change they announce is committed, never for a change rolled back.

#include "Db.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

using namespace velmor::dev;

namespace {

class StoreTransaction : public ::testing::Test
{
protected:
    QTemporaryDir m_dir;
    Db m_db{m_dir.filePath(QStringLiteral("velmor.db")).toStdString()};
    std::vector<int> m_ran;
};

TEST_F(StoreTransaction, ActionsWaitForTheOutermostCommit)
{
    Transaction outer(m_db);
    {
        Transaction inner(m_db);
        m_db.afterCommit([this] { m_ran.push_back(1); });
        inner.commit();
    }
    EXPECT_TRUE(m_ran.empty()) << "the inner commit only joins the outer transaction";
    m_db.afterCommit([this] { m_ran.push_back(2); });
    outer.commit();
    EXPECT_EQ(m_ran, (std::vector<int>{1, 2}));
}

TEST_F(StoreTransaction, ARollbackDropsTheActions)
{
    try {
        Transaction tx(m_db);
        m_db.afterCommit([this] { m_ran.push_back(1); });
        throw std::runtime_error("handler failed");
    } catch (const std::runtime_error &) {
    }
    Transaction next(m_db);
    next.commit();
    EXPECT_TRUE(m_ran.empty());
}

TEST_F(StoreTransaction, OutsideATransactionActionsRunAtOnce)
{
    m_db.afterCommit([this] { m_ran.push_back(1); });
    EXPECT_EQ(m_ran, std::vector<int>{1});
}

} // namespace
