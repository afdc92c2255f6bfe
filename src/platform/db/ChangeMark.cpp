// The change mark of a database and the layer's notes beside it (see Database.h).
#include "platform/db/Database.h"

#include "platform/db/DbDetail.h"

#include <QFile>
#include <QRandomGenerator>

#include <optional>

namespace pel::db {

using namespace detail;

namespace {

const QString kMarkName = QStringLiteral(".changes");

QString freshMark() { return QString::number(QRandomGenerator::system()->generate64(), 16); }

}  // namespace

void Database::markAhead(const StmtInfo& info, const sqlite3_stmt* stmt) {
    // A rollback may take the transaction's new mark with it, so the next write must give one
    // again. Every rollback the layer runs is told here, a savepoint's included (SQLite tells its
    // rollback hook of whole transactions only); the hook hears of those SQLite makes itself.
    if (info.rollsBack) noteRollback();
    for (const WriteTarget& w : info.writes) {
        if (w.key == QLatin1String("_meta")) continue;
        // The authorizer names this database's own file "main", whatever alias it came through.
        const bool own = w.alias == QLatin1String("main");
        const Database* target = own ? this : attached_.value(w.alias);
        if (!target || !target->marked_) continue;
        if (!inTransaction()) {
            // The write and its new mark in one transaction: one commit, as the write alone
            // would make in autocommit, instead of a second one (and its syncs) for the mark.
            exec(QStringLiteral("BEGIN"));
            alone_ = stmt;
        } else if (markedInTx_.contains(w.alias)) {
            continue;
        }
        try {
            renewMark(w.alias);
        } catch (...) {
            if (alone_ == stmt) {
                alone_ = nullptr;
                if (inTransaction()) exec(QStringLiteral("ROLLBACK"));
            }
            throw;
        }
        markedInTx_.insert(w.alias);
    }
}

void Database::renewMark(const QString& alias) {
    MetaWrite own(*this);
    exec(QStringLiteral("INSERT INTO %1._meta (name, format) VALUES (?, ?) "
                        "ON CONFLICT(name) DO UPDATE SET format=excluded.format")
             .arg(quoteIdent(alias)),
         Params{kMarkName, freshMark()});
}

void Database::endAlone(const sqlite3_stmt* stmt) {
    if (!alone_ || alone_ != stmt) return;
    alone_ = nullptr;
    if (!inTransaction()) return;
    try {
        exec(QStringLiteral("COMMIT"));
    } catch (...) {
        // Not committed (the file stayed locked by a reader): the write goes back as a write in
        // autocommit would, and the caller hears of it.
        try {
            exec(QStringLiteral("ROLLBACK"));
        } catch (const DbError&) {
        }
        noteRollback();
        throw;
    }
    // What was written through an attachment is seen by the other connection from now on.
    bumpWritten(StmtInfo());
}

void Database::failAlone(const sqlite3_stmt* stmt, int rc, const QString& context) {
    try {
        fail(rc, context);
    } catch (...) {
        undoAlone(stmt);
        throw;
    }
}

void Database::undoAlone(const sqlite3_stmt* stmt) {
    if (!alone_ || alone_ != stmt) return;
    alone_ = nullptr;
    try {
        if (inTransaction()) exec(QStringLiteral("ROLLBACK"));
    } catch (const DbError&) {
    }
}

int Database::onCommit(void* self) {
    ++transactionEpoch;
    static_cast<Database*>(self)->markedInTx_.clear();
    static_cast<Database*>(self)->locksInTx_.clear();
    return 0;
}

// Also a rollback SQLite makes itself (an interrupted write, a full disk), which no statement of
// the layer asked for.
void Database::onRollback(void* self) { static_cast<Database*>(self)->noteRollback(); }

void Database::keepChangeMark() {
    requireOpen();
    if (marked_ || readOnly_) return;
    ensureMeta();
    MetaWrite own(*this);
    exec(QStringLiteral("INSERT OR IGNORE INTO _meta (name, format) VALUES (?, ?)"), Params{kMarkName, freshMark()});
    marked_ = true;
}

QString Database::changeMark() const { return layerNote(kMarkName); }

QString Database::stateMark() const {
    auto* self = const_cast<Database*>(this);
    // A read of its own unless one is open: the file is not written between reading the note
    // (which takes the lock) and its header.
    std::optional<Transaction> read;
    if (!inTransaction()) read.emplace(*self, Transaction::Mode::Deferred);
    QString mark = changeMark();
    if (mark.isEmpty()) {
        // The header's bytes 24-27: the file change counter, big-endian.
        QFile f(file_);
        if (f.open(QIODevice::ReadOnly)) {
            const QByteArray head = f.read(28);
            if (head.size() == 28) {
                const quint32 counter = quint32(quint8(head[24])) << 24 | quint32(quint8(head[25])) << 16 |
                                        quint32(quint8(head[26])) << 8 | quint32(quint8(head[27]));
                mark = QStringLiteral("file:%1:%2").arg(f.size()).arg(counter);
            }
        }
    }
    if (read) read->commit();
    return mark;
}

QString Database::layerNote(const QString& name) const {
    if (!tableExists(QStringLiteral("_meta"))) return {};
    auto* self = const_cast<Database*>(this);
    return self->scalar(QStringLiteral("SELECT format FROM _meta WHERE name=?"), Params{name}).toString();
}

void Database::setLayerNote(const QString& name, const QString& value) {
    requireOpen();
    ensureMeta();
    MetaWrite own(*this);
    exec(QStringLiteral("INSERT INTO _meta (name, format) VALUES (?, ?) "
                        "ON CONFLICT(name) DO UPDATE SET format=excluded.format"),
         Params{name, value});
}

}  // namespace pel::db
