#include "platform/db/Database.h"

#include "platform/db/DbDetail.h"
#include "platform/db/DiskFull.h"

#include "platform/text/Format.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <future>

namespace pel::db {

using namespace detail;

// ---- statements ---------------------------------------------------------------------------------

sqlite3_stmt* Database::prepare(const QByteArray& utf8, int offset, int* next, bool* cached) {
    requireOpen();
    *cached = false;
    if (offset == 0) {
        auto it = cache_.find(utf8);
        if (it != cache_.end()) {
            sqlite3_stmt* st = it.value();
            cache_.erase(it);
            *cached = true;
            *next = int(utf8.size());
            return st;
        }
    }
    const char* start = utf8.constData() + offset;
    if (isBlankTail(start)) {
        *next = int(utf8.size());
        return nullptr;
    }
    QList<WriteTarget> written;
    collecting_ = &written;
    refused_.clear();
    refusedBy_ = this;
    refusal_ = Refusal::ReadOnly;
    droppingTable_ = false;
    rollingBack_ = false;
    sqlite3_stmt* st = nullptr;
    const char* tail = nullptr;
    int rc = sqlite3_prepare_v3(db_, start, int(utf8.size()) - offset, SQLITE_PREPARE_PERSISTENT, &st, &tail);
    collecting_ = nullptr;
    if (rc != SQLITE_OK) {
        sqlite3_finalize(st);
        fail(rc, QString::fromUtf8(start));
    }
    *next = tail ? int(tail - utf8.constData()) : int(utf8.size());
    if (!st) return nullptr;  // only a comment
    auto info = std::make_shared<StmtInfo>();
    info->writes = std::move(written);
    info->rollsBack = rollingBack_;
    info->generation = generation_;
    info->epoch = guardEpoch;
    if (offset == 0 && isBlankTail(tail ? tail : "")) {
        info->key = utf8;
        *cached = true;
    }
    info_.insert(st, std::move(info));
    return st;
}

void Database::release(sqlite3_stmt* stmt, bool cached) {
    if (!stmt) return;
    if (!db_) {
        sqlite3_finalize(stmt);
        return;
    }
    sqlite3_reset(stmt);
    sqlite3_clear_bindings(stmt);
    auto it = info_.find(stmt);
    const bool keep = cached && it != info_.end() && (*it)->generation == generation_ && !(*it)->key.isEmpty() &&
                      cache_.count((*it)->key) < 2 && cache_.size() < 400;
    if (keep) {
        cache_.insert((*it)->key, stmt);
    } else {
        if (it != info_.end()) info_.erase(it);
        sqlite3_finalize(stmt);
    }
}

void Database::bindParams(sqlite3_stmt* st, const Params& params, int* positionalUsed) {
    const int n = sqlite3_bind_parameter_count(st);
    for (int i = 1; i <= n; ++i) {
        const char* nm = sqlite3_bind_parameter_name(st, i);
        if (!nm || nm[0] == '?') {
            int pos = (nm && nm[1]) ? atoi(nm + 1) - 1 : (*positionalUsed)++;
            if (pos >= 0 && pos < params.positional().size()) bindValue(st, i, params.positional()[pos]);
            else sqlite3_bind_null(st, i);
            continue;
        }
        QString name = QString::fromUtf8(nm);
        name[0] = QLatin1Char(':');
        bool found = false;
        for (const auto& [k, v] : params.named()) {
            if (k.compare(name, Qt::CaseInsensitive) == 0) {
                bindValue(st, i, v);
                found = true;
                break;
            }
        }
        if (!found) sqlite3_bind_null(st, i);
    }
}

void Database::tableChanged(const QString& table) { bumpTable(table); }

void Database::bumpTable(const QString& table) {
    ++versions_[lower(table)];
    ++anyChange_;
}

void Database::bumpWritten(const StmtInfo& info) {
    if (info.writes.isEmpty() && pendingAttached_.isEmpty()) return;
    const bool inTx = inTransaction();
    // The counters of this database's tables are found by name once per statement, not at every
    // run of it: a row loop bumps them through the pointers kept with the statement. The table
    // versions only ever grow by new names, so while their size is the one seen the pointers
    // stand.
    auto& seen = const_cast<StmtInfo&>(info);
    if (seen.versionsSeen != versions_.size()) {
        // Every name in first, then the pointers: an insertion may move the others.
        for (WriteTarget& w : seen.writes) {
            w.own = w.alias == QLatin1String("main");
            if (w.own) versions_[w.key];
        }
        for (WriteTarget& w : seen.writes)
            if (w.own) w.version = &versions_[w.key];
        seen.versionsSeen = versions_.size();
    }
    for (const WriteTarget& w : info.writes) {
        if (w.own) {
            ++*w.version;
            ++anyChange_;
        } else if (Database* other = attached_.value(w.alias)) {
            other->bumpTable(w.key);
            // The other connection sees the rows only once they are committed: tell it again then.
            if (inTx) pendingAttached_.insert({w.alias, w.key});
        }
    }
    if (!inTx && !pendingAttached_.isEmpty()) {
        for (const auto& [alias, table] : std::as_const(pendingAttached_))
            if (Database* other = attached_.value(alias)) other->bumpTable(table);
        pendingAttached_.clear();
    }
}

void Database::noteRollback() {
    ++transactionEpoch;
    // A savepoint rolled back may have taken the transaction's new mark with it.
    markedInTx_.clear();
    // What the transaction read of the lock went with it: the next one reads it again.
    locksInTx_.clear();
    ++rollbacks_;
    ++anyChange_;
    // What was written through an attachment went back as well.
    for (Database* other : std::as_const(attached_)) {
        if (!other) continue;
        ++other->rollbacks_;
        ++other->anyChange_;
    }
}

bool Database::mayWrite(const QByteArray& alias, const QString& table, bool internal) {
    return allowWrite(lower(QString::fromUtf8(alias)), table, internal);
}

bool Database::allowWrite(const QString& alias, const QString& table, bool internal) {
    const Database* target = this;
    // This database's own file attached under another name is this database.
    if (alias != QLatin1String("main") && !isOwnFile(alias.toUtf8())) {
        auto it = attached_.constFind(alias);
        // A folder attached by path has no Database of its own: this connection's rules only.
        target = it == attached_.constEnd() ? nullptr : it.value();
    }
    auto refuse = [&](const Database* by, Refusal why) {
        refused_ = table;
        refusedBy_ = by;
        refusal_ = why;
        return false;
    };
    if (readOnly_) return refuse(this, Refusal::ReadOnly);
    if (target != this && attached_.contains(alias) && (!target || !target->isOpen()))
        return refuse(this, Refusal::Closed);
    if (!target) return true;
    if (target->readOnly_) return refuse(target, Refusal::ReadOnly);
    if (!internal && target->guard_ && !target->guard_(table)) return refuse(target, Refusal::Guard);
    return true;
}

void Database::checkWrites(StmtInfo& info) {
    const quint64 epoch = guardEpoch;
    if (info.epoch == epoch) return;
    for (const WriteTarget& w : info.writes) {
        const bool internal = metaWrites_ > 0 && w.key == QLatin1String("_meta");
        if (!allowWrite(w.alias, w.table, internal)) failRefused(SQLITE_AUTH);
    }
    info.epoch = epoch;
}

quint64 Database::tableVersion(const QString& table) const {
    return versions_.value(lower(table)) + rollbacks_;
}

void Database::fail(int rc, const QString& context) const {
    const QString msg = db_ ? QString::fromUtf8(sqlite3_errmsg(db_)) : QString();
    const int primary = rc & 0xff;
    if (rc == SQLITE_CONSTRAINT_PRIMARYKEY || rc == SQLITE_CONSTRAINT_UNIQUE)
        throw DbError(QStringLiteral("キーが重複しています。(%1)").arg(msg), DbError::Kind::DuplicateKey, rc);
    if (rc == SQLITE_CONSTRAINT_ROWID)
        throw DbError(QStringLiteral("行番号が重複しています。(%1)").arg(msg), DbError::Kind::RowIdClash, rc);
    if (primary == SQLITE_AUTH) failRefused(rc);
    // The file or its folder is not this account's to write (a read-only medium or share): said
    // in the user's words, the engine's own text would tell them nothing.
    if (primary == SQLITE_READONLY)
        throw DbError(QStringLiteral("読み取り専用のため書き込みできません。"), DbError::Kind::ReadOnly, rc);
    if (primary == SQLITE_BUSY || primary == SQLITE_LOCKED)
        throw DbError(QStringLiteral("他のユーザーが使用中です。しばらくしてからやり直してください。(%1)").arg(msg),
                      DbError::Kind::Locked, rc);
    // No room on the disk: the statement, and with it the transaction its caller runs, went back,
    // so nothing of it is stored. Said once here for every command; the engine's text and the
    // statement would tell the user nothing.
    if (primary == SQLITE_FULL) throw DbError(diskFullRunAgainMessage(), DbError::Kind::General, rc);
    if (msg.startsWith(QLatin1String("no such table")))
        throw DbError(QStringLiteral("テーブルがありません。(%1)").arg(msg), DbError::Kind::NoSuchTable, rc);
    if (msg.startsWith(QLatin1String("no such column")) || msg.contains(QLatin1String("has no column")))
        throw DbError(QStringLiteral("フィールドがありません。(%1)").arg(msg), DbError::Kind::NoSuchField, rc);
    QString ctx = context.simplified();
    if (ctx.size() > 200) ctx = ctx.left(200) + "...";
    throw DbError(QStringLiteral("データベースエラー: %1%2").arg(msg, ctx.isEmpty() ? QString() : " [" + ctx + "]"),
                  DbError::Kind::General, rc);
}

void Database::failRefused(int rc) const {
    if (refusal_ == Refusal::Closed)
        throw DbError(QStringLiteral("データベースが開かれていません。(%1)").arg(refused_), DbError::Kind::ReadOnly, rc);
    const Database* by = refusedBy_ ? refusedBy_ : this;
    if (refusal_ == Refusal::ReadOnly)
        throw DbError(QStringLiteral("読み取り専用のため書き込みできません。(%1)").arg(refused_), DbError::Kind::ReadOnly, rc);
    QString text = by->guardMessage_.isEmpty() ? QStringLiteral("このデータには書き込みできません。(%1)") : by->guardMessage_;
    if (text.contains(QLatin1String("%1"))) text = text.arg(refused_);
    throw DbError(text, DbError::Kind::ReadOnly, rc);
}

int Database::execFed(const QString& sql, RowFeed& feed) {
    struct Feeding {
        detail::FeedSlot& slot;
        Feeding(detail::FeedSlot& s, RowFeed& f) : slot(s) {
            slot.feed = &f;
            slot.error = nullptr;
        }
        ~Feeding() {
            slot.feed = nullptr;
            slot.error = nullptr;
        }
    } feeding(feed_, feed);
    try {
        return exec(sql);
    } catch (const DbError&) {
        if (feed_.error) std::rethrow_exception(feed_.error);
        throw;
    }
}

void Database::beforeWrites(StmtInfo& info, const sqlite3_stmt* stmt) {
    // A statement run again in the transaction in which it passed, with no guard, read-only
    // state, attachment or lock pass changed since: the lock rows it read and the marks it renewed
    // are the transaction's, so it passes as it did, without a lookup per run (a row loop).
    if (info.readyIn == transactionEpoch && info.epoch == guardEpoch && inTransaction()) return;
    checkWrites(info);
    checkLocks(info, stmt);
    markAhead(info, stmt);
    // Not for a rollback (it ends the transaction) nor for a write the layer's markers let pass,
    // nor for a write that runs in a transaction of its own.
    bool again = !info.rollsBack && alone_ != stmt && inTransaction();
    for (const WriteTarget& w : info.writes)
        if (w.key == QLatin1String("_meta")) again = false;
    if (again) info.readyIn = transactionEpoch;
}

void Database::checkLocks(const StmtInfo& info, const sqlite3_stmt* stmt) {
    for (const WriteTarget& w : info.writes) {
        // The layer's own markers (the change mark among them) are no part of the books; any
        // other write to them obeys the lock.
        if (w.key == QLatin1String("_meta") && metaWrites_ > 0) continue;
        const bool own = w.alias == QLatin1String("main");
        // A folder attached by path has no Database here: its lock still holds, with no passes.
        const Database* target = own ? this : attached_.value(w.alias);
        if (target && target->pastLock_) continue;
        LockRead read;
        const auto known = locksInTx_.constFind(w.alias);
        if (known != locksInTx_.constEnd()) {
            read = *known;
        } else {
            if (!inTransaction()) {
                // Under the write lock from the start: nobody commits between the read and the
                // write.
                exec(QStringLiteral("BEGIN IMMEDIATE"));
                alone_ = stmt;
            }
            read = readLockRow(*this, own ? QStringLiteral("main") : w.alias);
            locksInTx_.insert(w.alias, read);
            if (read == LockRead::Locked && target && !target->lockKnown_) {
                auto* t = const_cast<Database*>(target);
                t->lockKnown_ = true;
                if (t->lockMet_) t->lockMet_();
            }
        }
        if (read == LockRead::Open) continue;
        if (read == LockRead::Locked &&
            (w.key == lower(QString::fromLatin1(LockTable)) || (target && target->lockPassed(w.key))))
            continue;
        undoAlone(stmt);
        throw DbError(read == LockRead::Locked ? lockedMessage(w.table) : unreadableLockMessage(),
                      DbError::Kind::ReadOnly, SQLITE_AUTH);
    }
}

namespace {
std::function<QString(const QString&)>& lockWords() {
    static std::function<QString(const QString&)> words;
    return words;
}
}  // namespace

Database::LockRead Database::readLockRow(Database& via, const QString& schema) {
    const QString in = quoteIdent(schema);
    try {
        // No LockF at all: a file that takes no lock (the program and work folders, a new year
        // before its tables). Anything else of that name is no lock table this program made.
        const QList<QVariantList> kinds =
            via.rows(QStringLiteral("SELECT type FROM %1.sqlite_master WHERE name = ? COLLATE NOCASE").arg(in),
                     {QString::fromLatin1(LockTable)});
        if (kinds.isEmpty()) return LockRead::Open;
        if (kinds.size() != 1 || kinds.front().value(0).toString() != QLatin1String("table")) return LockRead::Unreadable;
        // One pass over the table: its rows and its lock rows. The lock row counts wherever it
        // stands (a stray row with a lower key hides nothing); a key stored as text or a real is
        // no lock row this program wrote.
        const QList<QVariantList> counts = via.rows(
            QStringLiteral("SELECT count(*), count(CASE WHEN typeof(Fkey) = 'integer' AND Fkey = %3 THEN 1 END) "
                           "FROM %1.%2")
                .arg(in, quoteIdent(LockTable))
                .arg(LockKey));
        if (counts.size() != 1) return LockRead::Unreadable;
        const qint64 rows = counts.front().value(0).toLongLong();
        const qint64 lockRows = counts.front().value(1).toLongLong();
        if (lockRows > 0) return LockRead::Locked;
        return rows == 0 ? LockRead::Open : LockRead::Unreadable;
    } catch (const DbError&) {
        // A lock that cannot be read is not taken for an open year.
        return LockRead::Unreadable;
    }
}

void Database::passLock(const QStringList& tables) {
    for (const QString& t : tables) ++lockPasses_[lower(t)];
    ++guardEpoch;
}

void Database::endLockPass(const QStringList& tables) {
    for (const QString& t : tables) {
        auto it = lockPasses_.find(lower(t));
        if (it == lockPasses_.end()) continue;
        if (--it.value() <= 0) lockPasses_.erase(it);
    }
    ++guardEpoch;
}

void Database::setLockWords(std::function<QString(const QString& table)> words) { lockWords() = std::move(words); }

QString Database::lockedMessage(const QString& table) {
    const QString words = lockWords() ? lockWords()(table) : QString();
    const QString text = QStringLiteral("このデータはロックされていますので、変更できません。");
    return words.isEmpty() ? text : text + QStringLiteral("（") + words + QStringLiteral("）");
}

const QString& Database::unreadableLockMessage() {
    static const QString text =
        QStringLiteral("このデータのロックの状態を読み取れませんので、変更できません。\n"
                       "データファイルが破損している可能性があります。バックアップを取ってから、"
                       "「破損ファイルの修復」を実行してください。");
    return text;
}

std::shared_ptr<StmtInfo> Database::readyToRun(sqlite3_stmt* st, bool cached) {
    const std::shared_ptr<StmtInfo> info = infoOf(st);
    try {
        beforeWrites(*info, st);
    } catch (...) {
        release(st, cached);
        throw;
    }
    return info;
}

int Database::exec(const QString& sql, const Params& params) {
    requireOpen();
    const QByteArray utf8 = sql.toUtf8();
    int offset = 0, positional = 0, changes = 0;
    while (offset < utf8.size()) {
        int next = 0;
        bool cached = false;
        sqlite3_stmt* st = prepare(utf8, offset, &next, &cached);
        offset = next;
        if (!st) break;
        const std::shared_ptr<StmtInfo> info = readyToRun(st, cached);
        bindParams(st, params, &positional);
        int rc;
        while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
        }
        if (rc != SQLITE_DONE) {
            release(st, cached);
            failAlone(st, rc, sql);
        }
        changes = sqlite3_changes(db_);
        bumpWritten(*info);
        release(st, cached);
        endAlone(st);
    }
    return changes;
}

bool Database::execAside(const QString& sql, const std::function<bool()>& waiting, int everyMs) {
    if (!threads_ || !waiting) {
        exec(sql);
        return true;
    }
    requireOpen();
    const QByteArray utf8 = sql.toUtf8();
    int next = 0;
    bool cached = false;
    sqlite3_stmt* st = prepare(utf8, 0, &next, &cached);
    if (!st) return true;
    if (!isBlankTail(utf8.constData() + next)) {
        release(st, cached);
        throw DbError(QStringLiteral("SQL文は一つだけ指定してください。"), DbError::Kind::General);
    }
    const std::shared_ptr<StmtInfo> info = readyToRun(st, cached);
    // Only the step runs on the other thread; what the layer keeps of the statement is kept here,
    // before and after it.
    std::future<int> stepped;
    try {
        stepped = std::async(std::launch::async, [st] {
            int rc;
            while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
            }
            return rc;
        });
    } catch (...) {
        // No thread to be had: nothing ran.
        release(st, cached);
        undoAlone(st);
        throw;
    }
    bool stopped = false;
    while (stepped.wait_for(std::chrono::milliseconds(std::max(1, everyMs))) != std::future_status::ready) {
        // Told again while it runs: SQLite forgets an interrupt that comes before the statement
        // has begun (the other thread may not have started it yet).
        if (stopped) {
            sqlite3_interrupt(db_);
            continue;
        }
        bool go = false;
        try {
            go = waiting();
        } catch (...) {
            sqlite3_interrupt(db_);
            stepped.wait();
            release(st, cached);
            undoAlone(st);
            throw;
        }
        if (!go) {
            stopped = true;
            sqlite3_interrupt(db_);
        }
    }
    const int rc = stepped.get();
    if (rc != SQLITE_DONE) {
        release(st, cached);
        if (stopped && rc == SQLITE_INTERRUPT) {
            undoAlone(st);
            return false;
        }
        failAlone(st, rc, sql);
    }
    bumpWritten(*info);
    release(st, cached);
    endAlone(st);
    return !stopped;
}

Statement Database::prepareOne(const QString& sql, bool cursor) {
    requireOpen();
    const QByteArray utf8 = sql.toUtf8();
    int next = 0;
    bool cached = false;
    sqlite3_stmt* st = prepare(utf8, 0, &next, &cached);
    if (!st) throw DbError(QStringLiteral("SQL文がありません。"), DbError::Kind::General);
    if (!isBlankTail(utf8.constData() + next)) {
        release(st, cached);
        throw DbError(QStringLiteral("問い合わせには一つの SELECT 文だけを指定してください。"), DbError::Kind::General);
    }
    return Statement(this, st, cached, sql, cursor);
}

Query Database::query(const QString& sql, const Params& params) {
    Query q = prepareOne(sql, true);
    int positional = 0;
    bindParams(q.stmt_, params, &positional);
    return q;
}

QVariant Database::scalar(const QString& sql, const Params& params) {
    Query q = query(sql, params);
    if (!q.next()) return QVariant();
    return q.value(0);
}

QList<QVariantList> Database::rows(const QString& sql, const Params& params) {
    Query q = query(sql, params);
    QList<QVariantList> out;
    const int n = q.columnCount();
    while (q.next()) {
        QVariantList row;
        row.reserve(n);
        for (int i = 0; i < n; ++i) row.append(q.value(i));
        out.append(row);
    }
    return out;
}

qint64 Database::lastInsertRowId() const { return db_ ? sqlite3_last_insert_rowid(db_) : 0; }

bool Database::statementsReading() const {
    if (!db_) return false;
    for (sqlite3_stmt* st = sqlite3_next_stmt(db_, nullptr); st; st = sqlite3_next_stmt(db_, st))
        if (sqlite3_stmt_busy(st)) return true;
    return false;
}

QString Database::quoteIdent(const QString& identifier) {
    QString s = identifier;
    s.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + s + QLatin1Char('"');
}

}  // namespace pel::db
