#pragma once
// SQLite access for the service: prepared statements only, values always bound.

#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace velmor::dev {

class Stmt
{
public:
    Stmt(sqlite3 *db, const std::string &sql);
    ~Stmt();
    Stmt(const Stmt &) = delete;
    Stmt &operator=(const Stmt &) = delete;
    Stmt(Stmt &&other) noexcept;

    Stmt &bind(int index, std::int64_t value);
    Stmt &bind(int index, const std::string &value);
    Stmt &bind(int index, const char *value) { return bind(index, std::string(value)); }
    Stmt &bindNull(int index);
    template<typename T>
        requires(std::is_integral_v<T>)
    Stmt &bind(int index, T value)
    {
        return bind(index, static_cast<std::int64_t>(value));
    }

    template<typename... Args>
    Stmt &args(const Args &...values)
    {
        int index = 1;
        (bind(index++, values), ...);
        return *this;
    }

    bool step();   // true while a row is available
    void run();    // steps to the end
    std::int64_t i64(int column) const;
    std::string text(int column) const;

private:
    sqlite3 *m_db;
    sqlite3_stmt *m_stmt = nullptr;
};

class Db
{
public:
    explicit Db(const std::string &path);
    ~Db();
    Db(const Db &) = delete;
    Db &operator=(const Db &) = delete;

    Stmt prepare(const std::string &sql) { return Stmt(m_db, sql); }

    template<typename... Args>
    void run(const std::string &sql, const Args &...values)
    {
        prepare(sql).args(values...).run();
    }

    template<typename... Args>
    std::optional<std::int64_t> scalar(const std::string &sql, const Args &...values)
    {
        Stmt s = prepare(sql);
        s.args(values...);
        if (!s.step())
            return std::nullopt;
        return s.i64(0);
    }

    template<typename... Args>
    std::optional<std::string> scalarText(const std::string &sql, const Args &...values)
    {
        Stmt s = prepare(sql);
        s.args(values...);
        if (!s.step())
            return std::nullopt;
        return s.text(0);
    }

    std::int64_t lastId() const;
    int changes() const;
    // False while a transaction is open on this connection.
    bool inAutocommit() const;

    // All access of one process is serialised on this mutex.
    std::recursive_mutex &mutex() { return m_mutex; }

    // Runs `action` once the open transaction commits, and never if it rolls back; outside
    // a transaction at once. Others must not hear of a change that may still be undone.
    void afterCommit(std::function<void()> action);

private:
    friend class Transaction;
    void migrate();
    void execConstant(const char *sql);

    sqlite3 *m_db = nullptr;
    std::recursive_mutex m_mutex;
    std::vector<std::function<void()>> m_afterCommit;
};

// BEGIN IMMEDIATE ... COMMIT, rolled back when left by an exception. Inside another
// transaction it joins that one: the outermost commits or rolls back.
class Transaction
{
public:
    explicit Transaction(Db &db);
    ~Transaction();
    void commit();

private:
    Db &m_db;
    const bool m_outermost;
    bool m_done = false;
};

} // namespace velmor::dev
