// Tables whose rows are written when first used (see Database.h).
#include "platform/db/Database.h"

#include "platform/db/DbDetail.h"

namespace pel::db {

using namespace detail;

namespace {

QString noteName(const QString& key) { return QStringLiteral(".owed.") + key; }

}  // namespace

void Database::owe(const QString& table, const QString& note, std::function<void()> fill) {
    requireOpen();
    setLayerNote(noteName(lower(table)), note);
    armOwed(table, std::move(fill));
}

void Database::armOwed(const QString& table, std::function<void()> fill) {
    requireOpen();
    const QString key = lower(table);
    if (!owed_.contains(key)) ++owedTables;
    owed_.insert(key, std::move(fill));
}

QString Database::owedNote(const QString& table) const { return layerNote(noteName(lower(table))); }

bool Database::owes(const QString& table) const { return owed_.contains(lower(table)); }

void Database::settle(const QString& table) {
    requireOpen();
    const QString key = lower(table);
    std::function<void()> fill = owed_.take(key);
    if (fill) --owedTables;
    if (readOnly_ || !tableExists(QStringLiteral("_meta"))) return;
    MetaWrite own(*this);
    exec(QStringLiteral("DELETE FROM _meta WHERE name=?"), Params{noteName(key)});
    // Settled inside a transaction that may still be rolled back, with the rows the settling
    // writer was to write: the debt comes back with its note (rearmSettled).
    if (fill && inTransaction()) settled_.insert(key, std::move(fill));
}

void Database::rearmSettled() {
    if (settled_.isEmpty() || !isOpen()) return;
    for (auto it = settled_.begin(); it != settled_.end();) {
        if (!owedNote(it.key()).isEmpty()) {
            armOwed(it.key(), std::move(it.value()));
            it = settled_.erase(it);
        } else {
            ++it;
        }
    }
    if (!inTransaction()) settled_.clear();
}

void Database::payOwed(const StmtInfo& info) {
    if (owedTables.load() == 0) return;
    auto pay = [this](const WriteTarget& t) {
        Database* target = t.alias == QLatin1String("main") ? this : attached_.value(t.alias);
        if (target && target->owed_.contains(t.key)) target->fillOwed(t.key);
    };
    for (const WriteTarget& r : info.reads) pay(r);
    for (const WriteTarget& w : info.writes) pay(w);
}

void Database::fillOwed(const QString& key) {
    // Taken out first, so that the fill's own statements on the table do not call it again.
    std::function<void()> fill = owed_.take(key);
    --owedTables;
    ++filling_;
    try {
        fill();
        settle(key);
        // Filled inside the caller's transaction: rolled back, the rows go and the debt is back.
        if (inTransaction()) settled_.insert(key, fill);
    } catch (...) {
        --filling_;
        if (isOpen() && !owed_.contains(key)) {
            owed_.insert(key, std::move(fill));
            ++owedTables;
        }
        throw;
    }
    --filling_;
}

}  // namespace pel::db
