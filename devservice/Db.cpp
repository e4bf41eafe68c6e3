/*
 * Wraps SQLite for the development service. Db opens the file, switches to WAL with a busy
 * timeout, and migrates the schema. Stmt owns one prepared statement, with binding, stepping and
 * column reads that throw std::runtime_error on failure. Transaction begins a write transaction
 * only when none is open, so nested ones join the outermost. Actions given to afterCommit are held
 * until that outermost commit, run at once when no transaction is open, and dropped on rollback.
 */
#include "Db.h"

#include <sqlite3.h>

#include <stdexcept>

namespace velmor::dev {
namespace {

// Marked noreturn so that Stmt::step may end without a return after it.
[[noreturn]] void fail(sqlite3 *db, const std::string &what)
{
    throw std::runtime_error(what + ": " + sqlite3_errmsg(db));
}

// Each entry moves the schema one version up; entries are never edited once released.
const char *const kMigrations[] = {
    R"sql(
    CREATE TABLE users (
        ui_id INTEGER PRIMARY KEY AUTOINCREMENT,
        email TEXT NOT NULL UNIQUE COLLATE NOCASE,
        nickname TEXT NOT NULL UNIQUE,
        pw_salt BLOB NOT NULL, pw_hash BLOB NOT NULL, pw_iterations INTEGER NOT NULL,
        avatar TEXT NOT NULL DEFAULT '', mood TEXT NOT NULL DEFAULT '',
        sex INTEGER NOT NULL DEFAULT 2, description TEXT NOT NULL DEFAULT '',
        birthday TEXT NOT NULL DEFAULT '', constellation TEXT NOT NULL DEFAULT '',
        province TEXT NOT NULL DEFAULT '', city TEXT NOT NULL DEFAULT '',
        createtime INTEGER NOT NULL, updatetime INTEGER NOT NULL,
        online_time INTEGER NOT NULL DEFAULT 0, online_day TEXT NOT NULL DEFAULT '',
        online_today INTEGER NOT NULL DEFAULT 0, last_beat INTEGER NOT NULL DEFAULT 0,
        type INTEGER NOT NULL DEFAULT 0, locked INTEGER NOT NULL DEFAULT 0,
        new_at INTEGER NOT NULL DEFAULT 0, new_comment INTEGER NOT NULL DEFAULT 0,
        new_fans INTEGER NOT NULL DEFAULT 0, new_feed INTEGER NOT NULL DEFAULT 0);
    CREATE TABLE sessions (token_hash TEXT PRIMARY KEY, ui_id INTEGER NOT NULL, createtime INTEGER NOT NULL);
    CREATE TABLE follows (
        ua_id INTEGER PRIMARY KEY AUTOINCREMENT, ui_id INTEGER NOT NULL, ai_id INTEGER NOT NULL,
        name TEXT NOT NULL DEFAULT '', createtime INTEGER NOT NULL, UNIQUE (ui_id, ai_id));
    CREATE TABLE channels (
        ci_id INTEGER PRIMARY KEY AUTOINCREMENT, name TEXT NOT NULL, description TEXT NOT NULL DEFAULT '',
        image TEXT NOT NULL DEFAULT '', createtime INTEGER NOT NULL, ui_id INTEGER NOT NULL,
        tag TEXT NOT NULL DEFAULT '', type INTEGER NOT NULL, updatetime INTEGER NOT NULL,
        deleted INTEGER NOT NULL DEFAULT 0);
    CREATE TABLE channel_visits (ci_id INTEGER NOT NULL, ui_id INTEGER NOT NULL, time INTEGER NOT NULL,
        PRIMARY KEY (ci_id, ui_id));
    CREATE TABLE presenters (ei_id INTEGER PRIMARY KEY, nickname TEXT NOT NULL, name TEXT NOT NULL,
        phone TEXT NOT NULL, image TEXT NOT NULL, createtime INTEGER NOT NULL, descriptions TEXT NOT NULL);
    CREATE TABLE programmes (ii_id INTEGER PRIMARY KEY, name TEXT NOT NULL, description TEXT NOT NULL,
        image TEXT NOT NULL, image_one TEXT NOT NULL, ei_id INTEGER NOT NULL);
    CREATE TABLE items (if_id INTEGER PRIMARY KEY AUTOINCREMENT, ii_id INTEGER NOT NULL,
        guest TEXT NOT NULL DEFAULT '', content TEXT NOT NULL DEFAULT '', date TEXT NOT NULL,
        starttime INTEGER NOT NULL, endtime INTEGER NOT NULL, UNIQUE (starttime));
    CREATE TABLE pieces (pi_id INTEGER PRIMARY KEY AUTOINCREMENT, if_id INTEGER NOT NULL,
        ui_id INTEGER NOT NULL, content TEXT NOT NULL, reply TEXT NOT NULL DEFAULT '',
        createtime INTEGER NOT NULL, replytime INTEGER NOT NULL DEFAULT 0);
    CREATE TABLE messages (
        mi_id INTEGER PRIMARY KEY AUTOINCREMENT, ui_id INTEGER NOT NULL, content TEXT NOT NULL,
        blag TEXT NOT NULL DEFAULT '', kind INTEGER NOT NULL DEFAULT 0, chat INTEGER NOT NULL DEFAULT 0,
        ref_id INTEGER NOT NULL DEFAULT 0, ci_id INTEGER NOT NULL DEFAULT 0,
        image TEXT NOT NULL DEFAULT '', voice TEXT NOT NULL DEFAULT '', duration INTEGER NOT NULL DEFAULT 0,
        createtime INTEGER NOT NULL, flag INTEGER NOT NULL DEFAULT 3,
        latlng TEXT NOT NULL DEFAULT '', model TEXT NOT NULL DEFAULT '',
        gis_address TEXT NOT NULL DEFAULT '', gis_province TEXT NOT NULL DEFAULT '',
        gis_country TEXT NOT NULL DEFAULT '', gis_city TEXT NOT NULL DEFAULT '',
        zb_count INTEGER NOT NULL DEFAULT 0, pl_count INTEGER NOT NULL DEFAULT 0,
        deleted INTEGER NOT NULL DEFAULT 0);
    CREATE INDEX messages_time ON messages (createtime);
    CREATE TABLE mentions (mi_id INTEGER NOT NULL, ui_id INTEGER NOT NULL, PRIMARY KEY (mi_id, ui_id));
    CREATE TABLE collections (ui_id INTEGER NOT NULL, mi_id INTEGER NOT NULL, createtime INTEGER NOT NULL,
        PRIMARY KEY (ui_id, mi_id));
    CREATE TABLE conversations (uo_id INTEGER PRIMARY KEY AUTOINCREMENT, user_a INTEGER NOT NULL,
        user_b INTEGER NOT NULL, updatetime INTEGER NOT NULL, UNIQUE (user_a, user_b));
    CREATE TABLE private_messages (
        oi_id INTEGER PRIMARY KEY AUTOINCREMENT, uo_id INTEGER NOT NULL, sender INTEGER NOT NULL,
        receiver INTEGER NOT NULL, content TEXT NOT NULL, blag TEXT NOT NULL DEFAULT '',
        image TEXT NOT NULL DEFAULT '', voice TEXT NOT NULL DEFAULT '', duration INTEGER NOT NULL DEFAULT 0,
        latlng TEXT NOT NULL DEFAULT '', flag INTEGER NOT NULL DEFAULT 3, createtime INTEGER NOT NULL,
        unread INTEGER NOT NULL DEFAULT 1, hidden_sender INTEGER NOT NULL DEFAULT 0,
        hidden_receiver INTEGER NOT NULL DEFAULT 0);
    )sql",
};

} // namespace

Stmt::Stmt(sqlite3 *db, const std::string &sql)
    : m_db(db)
{
    // Passing the byte length spares SQLite a scan for the terminator. With a null tail pointer,
    // only the first statement in sql is prepared.
    if (sqlite3_prepare_v2(db, sql.c_str(), static_cast<int>(sql.size()), &m_stmt, nullptr) != SQLITE_OK)
        fail(db, "prepare");
}

Stmt::~Stmt()
{
    // A moved-from Stmt holds a null handle, and finalizing null is a no-op in SQLite.
    sqlite3_finalize(m_stmt);
}

Stmt::Stmt(Stmt &&other) noexcept
    : m_db(other.m_db), m_stmt(other.m_stmt)
{
    other.m_stmt = nullptr;
}

Stmt &Stmt::bind(int index, std::int64_t value)
{
    // Parameter indexes are 1-based, as SQLite counts them.
    if (sqlite3_bind_int64(m_stmt, index, value) != SQLITE_OK)
        fail(m_db, "bind");
    return *this;
}

Stmt &Stmt::bind(int index, const std::string &value)
{
    // SQLITE_TRANSIENT makes SQLite copy the text, so the caller's string may be destroyed right
    // after binding.
    if (sqlite3_bind_text(m_stmt, index, value.data(), static_cast<int>(value.size()), SQLITE_TRANSIENT) != SQLITE_OK)
        fail(m_db, "bind");
    return *this;
}

Stmt &Stmt::bindNull(int index)
{
    sqlite3_bind_null(m_stmt, index);
    return *this;
}

bool Stmt::step()
{
    const int rc = sqlite3_step(m_stmt);
    // A row and the end of rows are the only non-error results; any other code becomes a thrown
    // error.
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    fail(m_db, "step");
}

void Stmt::run()
{
    // Steps until done and discards any rows, for statements run only for their effect.
    while (step()) {
    }
}

std::int64_t Stmt::i64(int column) const
{
    return sqlite3_column_int64(m_stmt, column);
}

std::string Stmt::text(int column) const
{
    const auto *p = reinterpret_cast<const char *>(sqlite3_column_text(m_stmt, column));
    // A NULL column reads as an empty string. The length comes from column_bytes, so embedded zero
    // bytes are kept.
    return p ? std::string(p, static_cast<std::size_t>(sqlite3_column_bytes(m_stmt, column))) : std::string();
}

Db::Db(const std::string &path)
{
    if (sqlite3_open(path.c_str(), &m_db) != SQLITE_OK) {
        // sqlite3_open may hand back a handle even when it fails, so the handle is closed. A null
        // handle means allocation failed.
        const std::string msg = m_db ? sqlite3_errmsg(m_db) : "out of memory";
        sqlite3_close(m_db);
        throw std::runtime_error("cannot open " + path + ": " + msg);
    }
    // Operator commands write from a second process while the service runs.
    sqlite3_busy_timeout(m_db, 5000);
    // WAL lets readers run while another connection writes. This pair runs before migrate, outside
    // its transaction.
    execConstant("PRAGMA journal_mode=WAL; PRAGMA foreign_keys=ON;");
    migrate();
}

Db::~Db()
{
    sqlite3_close(m_db);
}

void Db::execConstant(const char *sql)
{
    char *err = nullptr;
    if (sqlite3_exec(m_db, sql, nullptr, nullptr, &err) != SQLITE_OK) {
        const std::string msg = err ? err : "unknown";
        sqlite3_free(err);
        throw std::runtime_error(std::string("schema: ") + msg);
    }
}

void Db::migrate()
{
    // Migration runs under the mutex and in one transaction, so a failing entry leaves
    // user_version and the tables unchanged.
    std::lock_guard lock(m_mutex);
    Transaction tx(*this);
    const auto version = scalar("PRAGMA user_version").value_or(0);
    const auto count = static_cast<std::int64_t>(std::size(kMigrations));
    for (auto v = version; v < count; ++v)
        execConstant(kMigrations[v]);
    // The version is written only when some entry ran, so opening an up-to-date file writes
    // nothing.
    if (version < count)
        execConstant(("PRAGMA user_version = " + std::to_string(count)).c_str());
    tx.commit();
}

std::int64_t Db::lastId() const
{
    // Reports the last row inserted on this connection, which is what the routes read right after
    // their INSERT.
    return sqlite3_last_insert_rowid(m_db);
}

int Db::changes() const
{
    return sqlite3_changes(m_db);
}

bool Db::inAutocommit() const
{
    return sqlite3_get_autocommit(m_db) != 0;
}

void Db::afterCommit(std::function<void()> action)
{
    // When no transaction is open, the action runs immediately, because its data is already
    // committed.
    if (inAutocommit())
        action();
    else
        m_afterCommit.push_back(std::move(action));
}

Transaction::Transaction(Db &db)
    : m_db(db)
    , m_outermost(db.inAutocommit())
{
    // IMMEDIATE takes the write lock at the start, so waiting for another process happens here
    // under the busy timeout, not partway through.
    if (m_outermost)
        m_db.run("BEGIN IMMEDIATE");
}

Transaction::~Transaction()
{
    // Only an uncommitted outermost Transaction rolls back, and it discards the queued afterCommit
    // actions with it. Errors are swallowed because this is a destructor.
    if (m_outermost && !m_done) {
        m_db.m_afterCommit.clear();
        try {
            m_db.run("ROLLBACK");
        } catch (...) {
        }
    }
}

void Transaction::commit()
{
    if (m_outermost)
        m_db.run("COMMIT");
    m_done = true;
    // A nested commit only marks itself done; the outermost one decides.
    if (!m_outermost)
        return;
    std::vector<std::function<void()>> actions;
    // The queue is swapped out before running. By then the connection is in autocommit, so an
    // action that calls afterCommit runs at once instead of being queued.
    actions.swap(m_db.m_afterCommit);
    for (const auto &action : actions)
        action();
}

} // namespace velmor::dev
