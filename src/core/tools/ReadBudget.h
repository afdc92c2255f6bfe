#pragma once
// A bound on the statements that read a damaged database file.
#include "platform/db/Database.h"

#include <sqlite3.h>

namespace pel::core::tools {

// A damaged tree can lead one statement through the same pages over and over (pages that two
// parents both claim), so no statement on a damaged file runs unbounded: while a budget is held,
// a statement that has run more steps than the file can justify is stopped, and its read counts as
// unreadable like any other damage.
class ReadBudget {
public:
    // Held over the reads of the file of `fileBytes` bytes open on `db`.
    ReadBudget(db::Database& db, qint64 fileBytes) : db_(db) {
        // In thousands of the engine's steps: generous for a healthy file of that size (the
        // integrity check of a whole file included), small against a tree that goes round.
        limit_ = 10'000 + fileBytes / 32;
        arm();
        if (db_.handle()) sqlite3_progress_handler(db_.handle(), 1000, &ReadBudget::tick, this);
    }
    ~ReadBudget() {
        if (db_.handle()) sqlite3_progress_handler(db_.handle(), 0, nullptr, nullptr);
    }
    ReadBudget(const ReadBudget&) = delete;
    ReadBudget& operator=(const ReadBudget&) = delete;
    // A fresh budget for the next statement.
    void arm() { left_ = limit_; }
    // True when a statement was stopped since the budget was taken.
    bool spent() const { return spentOnce_; }

private:
    static int tick(void* self) {
        auto* b = static_cast<ReadBudget*>(self);
        if (--b->left_ >= 0) return 0;
        b->spentOnce_ = true;
        return 1;
    }
    db::Database& db_;
    qint64 limit_ = 0;
    qint64 left_ = 0;
    bool spentOnce_ = false;
};

}  // namespace pel::core::tools
