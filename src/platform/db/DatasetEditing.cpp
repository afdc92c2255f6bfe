/*
 * Carries out the editing half of Dataset, plus field lookup. edit() copies the current row into
 * an edit snapshot, and startInsert() starts a blank buffer. post() writes only the changed
 * fields, then moves the posted row to where its key belongs in Impl::ids and patches the page
 * instead of reading the list again. deleteRecord() removes the row by rowid and patches the list
 * the same way. Both compare Impl::seen with the Database's table version plus its rollback count:
 * when they differ, others have written since the list was read, and rebuild() reads it again
 * instead.
 */
#include "platform/db/DatasetImpl.h"

#include <algorithm>

namespace pel::db {

using namespace detail;

// ---- editing --------------------------------------------------------------------------------------

void Dataset::requireWritable() const {
    if (isReadOnly())
        throw DbError(QStringLiteral("読み取り専用のデータセットは変更できません。"), DbError::Kind::ReadOnly);
}

void Dataset::edit() {
    requireActive();
    // Calling edit() again while already editing or inserting keeps the pending buffer untouched.
    if (state_ == State::Edit || state_ == State::Insert) return;
    requireWritable();
    syncIfStale();
    Impl& x = *d;
    // With no rows there is nothing to edit, so edit() becomes append().
    if (x.ids.empty()) {
        append();
        return;
    }
    loadCurrent();
    // The row as it is now, copied as stored: a field becomes a value when it is read or set.
    x.buf.resize(x.ncols());
    x.buf.fill(QVariant());
    x.editCells.resize(size_t(x.ncols()));
    x.editArena.clear();
    const std::string& arena = x.arenaOf();
    // Text and blob bytes are copied out of the page arena into editArena, with the offsets
    // rebased. This keeps the snapshot valid when readRow/readFields append to the arena or
    // clearPage() empties it during the edit.
    for (int i = 0; i < x.ncols(); ++i) {
        Cell c = *x.cellAt(x.pos, i);
        if (c.type == SQLITE_TEXT || c.type == SQLITE_BLOB) {
            const int off = int(x.editArena.size());
            x.editArena.append(arena, size_t(c.off), size_t(c.len));
            c.off = off;
        }
        x.editCells[size_t(i)] = c;
    }
    x.changed.assign(size_t(x.ncols()), false);
    // post() writes to this row id, not to whatever row is at pos by then.
    x.editId = x.ids[size_t(x.pos)];
    modified_ = false;
    setState(State::Edit);
}

void Dataset::startInsert() {
    requireActive();
    // A pending Edit or Insert is posted before the new row starts.
    if (state_ != State::Browse) post();
    requireWritable();
    // A refusal leaves state, buffer and cursor as they were.
    if (beforeInsert && !beforeInsert(*this)) return;
    Impl& x = *d;
    // Unlike edit(), there is no snapshot: every unset field of a new row reads as null. editId -1
    // marks the row as not yet stored.
    x.buf = QVector<QVariant>(x.ncols());
    x.changed.assign(size_t(x.ncols()), false);
    x.editId = -1;
    x.calc.fill(QVariant());
    modified_ = false;
    setState(State::Insert);
    emitChange();
}

void Dataset::append() { startInsert(); }
void Dataset::insert() { startInsert(); }

void Dataset::cancel() {
    if (state_ != State::Edit && state_ != State::Insert) return;
    setState(State::Browse);
    modified_ = false;
    // Back in Browse, the current row is read again, so the discarded buffer no longer shows.
    loadCurrent();
    emitChange();
}

void Dataset::post() {
    if (state_ != State::Edit && state_ != State::Insert) return;
    // A refusal keeps the dataset in Edit or Insert state with its buffer.
    if (beforePost && !beforePost(*this)) return;
    Impl& x = *d;
    syncIfStale();
    const quint64 before = x.seen;
    // True when no write by anyone has reached the table since the row list was last read. Only
    // then can the list be patched in place below; otherwise it is rebuilt.
    const bool wasCurrent = db_->versions_.value(x.tableKey) + db_->rollbacks_ == before;
    qint64 id = x.editId;
    const QString& t = x.quotedTable;
    // An inserted row has no place yet, so it is handled as if its key had changed.
    bool keyChanged = state_ == State::Insert;
    // The statement that reads the changed fields back, for a row that keeps its place (below).
    Statement* readBack = nullptr;
    if (state_ == State::Edit) {
        // One prepared UPDATE per set of changed fields, kept while the dataset is open.
        QByteArray& mask = x.postMask;
        // The mask has one '0'/'1' character per stored column. For example, with 4 columns where
        // the 2nd and 4th were set, it is "0101". Each distinct mask gets one prepared UPDATE and
        // one read-back SELECT, stored in Impl::updates.
        mask.fill('0', x.ncols());
        bool any = false;
        for (int i = 0; i < x.ncols(); ++i) {
            if (!x.changed[size_t(i)]) continue;
            mask[i] = '1';
            any = true;
            // Changing a field of the current order may move the row, so the cheap stay-in-place
            // path is skipped.
            if (x.orderIdx.contains(i)) keyChanged = true;
        }
        if (any) {
            auto it = x.updates.find(mask);
            if (it == x.updates.end()) {
                QStringList sets, names;
                for (int i = 0; i < x.ncols(); ++i)
                    if (mask[i] == '1') {
                        names << Database::quoteIdent(x.defs[i].name);
                        sets << names.last() + QLatin1String("=?");
                    }
                Impl::Update u{Statement(*db_, "UPDATE " + t + " SET " + sets.join(QLatin1Char(',')) + " WHERE rowid=?"),
                               Statement(*db_, "SELECT " + names.join(QLatin1Char(',')) + " FROM " + t + " WHERE rowid=?")};
                // The map key is a separate copy, because postMask is refilled on every post.
                it = x.updates.emplace(QByteArray(mask.constData(), mask.size()), std::move(u)).first;
            }
            readBack = &it->second.readBack;
            Statement& up = it->second.write;
            // Parameters are the changed values in column order, with the rowid last to match
            // "WHERE rowid=?".
            int p = 1;
            for (int i = 0; i < x.ncols(); ++i)
                if (mask[i] == '1') up.bind(p++, x.buf[i]);
            up.bindInt(p, id);
            // No row updated means the row no longer exists, which is raised as a State error.
            if (up.exec() == 0)
                throw DbError(QStringLiteral("レコードは他のユーザーによって削除されています。"), DbError::Kind::State);
        }
    } else {
        // Only fields set during the insert are named, so the table's defaults fill the rest. With
        // none set, DEFAULT VALUES is used.
        QStringList cols, marks;
        QVariantList vals;
        for (int i = 0; i < x.ncols(); ++i) {
            if (!x.changed[size_t(i)]) continue;
            cols << Database::quoteIdent(x.defs[i].name);
            marks << QStringLiteral("?");
            vals << x.buf[i];
        }
        if (cols.isEmpty())
            db_->exec("INSERT INTO " + t + " DEFAULT VALUES");
        else
            db_->exec("INSERT INTO " + t + " (" + cols.join(QLatin1Char(',')) + ") VALUES (" +
                          marks.join(QLatin1Char(',')) + ")",
                      Params(vals));
        id = db_->lastInsertRowId();
    }
    // Put the posted row where its key now belongs and the cursor on it. Only that row is read
    // again: the rows around it keep their places and their page.
    const int oldPos = x.pos;
    // The list is stale, so it is read again with the cursor kept on the posted id.
    if (!wasCurrent) {
        setState(State::Browse);
        rebuild(id);
    } else if (!keyChanged && x.cond.sql.isEmpty() && oldPos >= 0 && oldPos < int(x.ids.size()) &&
               x.ids[size_t(oldPos)] == id) {
        // Same key, no filter: the row stays where it was. Only the fields the UPDATE wrote can
        // differ from the page (as the table stores them): those are read back.
        if (oldPos >= x.pageStart && oldPos < x.pageStart + x.pageCount) {
            // Patched only when the page holds the row; otherwise the row is read whenever its
            // page is next loaded.
            Cell* row = &x.cells[size_t(oldPos - x.pageStart) * size_t(x.ncols())];
            if (readBack) readFields(*readBack, x.postMask, id, row);
            else readRow(id, row);
        }
        // Records the version after this dataset's own write, so the next navigation does not take
        // it for someone else's write and rebuild.
        x.seen = db_->versions_.value(x.tableKey) + db_->rollbacks_;
        setState(State::Browse);
    } else {
        if (state_ == State::Edit) {
            // The old entry is removed first, so the row can be re-inserted at its new key
            // position.
            auto it = std::find(x.ids.begin(), x.ids.end(), id);
            if (it != x.ids.end()) {
                const int at = int(it - x.ids.begin());
                x.ids.erase(it);
                x.pageErase(at);
            }
        }
        bool visible = true;
        // The filter is tested in SQL on just this one row.
        if (!x.cond.sql.isEmpty()) {
            Params p(x.cond.params);
            p.add(id);
            visible = db_->scalar("SELECT 1 FROM " + t + " WHERE (" + x.cond.sql + ") AND rowid=?", p).isValid();
        }
        const QVariantList key = rowKey(id);
        // The first differing field decides. For example, with range start [10], key [10, 3]
        // compares equal on the prefix and passes, while [9, 7] falls below and is hidden.
        if (visible && hasRange_) {
            const QVariantList lo = toKey(rangeStart_), hi = toKey(rangeEnd_);
            for (int i = 0; i < lo.size() && i < key.size() && visible; ++i) {
                const int c = compareStored(key[i], lo[i]);
                if (c < 0) visible = false;
                if (c) break;
            }
            for (int i = 0; i < hi.size() && i < key.size() && visible; ++i) {
                const int c = compareStored(key[i], hi[i]);
                if (c > 0) visible = false;
                if (c) break;
            }
        }
        if (visible) {
            int p;
            if (x.orderIdx.isEmpty()) {
                // Without an order the list is in row id order, so a binary search on the id
                // places the row.
                p = int(std::lower_bound(x.ids.begin(), x.ids.end(), id) - x.ids.begin());
            } else {
                // First position whose row sorts after the posted one (key, then row id).
                int lo = 0, hi = int(x.ids.size());
                while (lo < hi) {
                    const int mid = lo + (hi - lo) / 2;
                    const QVariantList row = rowKeyAt(mid);
                    int c = 0;
                    for (int i = 0; i < key.size() && i < row.size() && c == 0; ++i) c = compareStored(row[i], key[i]);
                    const bool before = c ? c < 0 : x.ids[size_t(mid)] < id;
                    if (before) lo = mid + 1;
                    else hi = mid;
                }
                p = lo;
            }
            x.ids.insert(x.ids.begin() + p, id);
            // pageInsert shifts the page when the position lies before it, and returns cells to
            // fill only when the position falls inside the page or just past its end.
            if (Cell* row = x.pageInsert(p)) readRow(id, row);
            x.pos = p;
        } else {
            // The row left the view. The row that followed it now sits at oldPos, clamped to the
            // last row; the cursor goes to -1 when nothing remains.
            x.pos = x.ids.empty() ? -1 : std::clamp(oldPos, 0, int(x.ids.size()) - 1);
        }
        x.seen = db_->versions_.value(x.tableKey) + db_->rollbacks_;
        setState(State::Browse);
    }
    // eof and bof are set only for an empty list. After a post the cursor is on a real row.
    eof_ = x.ids.empty();
    bof_ = x.ids.empty();
    modified_ = false;
    x.editId = -1;
    loadCurrent();
    emit afterPost();
    emitChange();
}

// Reads the fields of mask ('1') of one row into cells of the page (the page is dropped when the
// row is gone).
void Dataset::readFields(Statement& st, const QByteArray& mask, qint64 id, void* cells) {
    Impl& x = *d;
    st.bindInt(1, id);
    const bool found = st.next();
    if (found) {
        Cell* row = static_cast<Cell*>(cells);
        int k = 0;
        for (int c = 0; c < x.ncols(); ++c)
            if (mask[c] == '1') readCell(st.stmt_, k++, row[c], x.arena);
    }
    st.reset();
    // A vanished row invalidates the page layout, so the whole page is dropped.
    if (!found) x.clearPage();
}

// Reads one row into cells of the page (the page is dropped when the row is gone).
void Dataset::readRow(qint64 id, void* cells) {
    Impl& x = *d;
    // Prepared on first use. Column 0 is the rowid, so field c is read from column c + 1.
    if (!x.rowStmt.isOpen())
        x.rowStmt = Statement(*db_, "SELECT rowid," + x.cols + " FROM " + Database::quoteIdent(x.table) + " WHERE rowid=?");
    x.rowStmt.bindInt(1, id);
    const bool found = x.rowStmt.next();
    if (found) {
        Cell* row = static_cast<Cell*>(cells);
        for (int c = 0; c < x.ncols(); ++c) readCell(x.rowStmt.stmt_, c + 1, row[c], x.arena);
    }
    x.rowStmt.reset();
    if (!found) x.clearPage();
}

void Dataset::deleteRecord() {
    requireActive();
    requireWritable();
    // An unposted new row has nothing stored, so deleting it only discards it.
    if (state_ == State::Insert) {
        cancel();
        return;
    }
    // Pending edits are discarded, not posted, before the delete.
    if (state_ == State::Edit) cancel();
    syncIfStale();
    Impl& x = *d;
    if (x.ids.empty()) throw DbError(QStringLiteral("削除するレコードがありません。"), DbError::Kind::State);
    if (beforeDelete && !beforeDelete(*this)) return;
    const qint64 id = x.ids[size_t(x.pos)];
    const bool wasCurrent = db_->versions_.value(x.tableKey) + db_->rollbacks_ == x.seen;
    db_->exec("DELETE FROM " + Database::quoteIdent(x.table) + " WHERE rowid=?", Params{id});
    // The cursor index is kept, so it lands on the follower. For example, with 5 rows and pos 4,
    // deleting leaves 4 rows and pos min(4, 3) = 3, the new last row.
    if (wasCurrent) {
        x.ids.erase(x.ids.begin() + x.pos);
        x.pageErase(x.pos);
        x.pos = x.ids.empty() ? -1 : std::min(x.pos, int(x.ids.size()) - 1);
        x.seen = db_->versions_.value(x.tableKey) + db_->rollbacks_;
    } else {
        // The list is stale: it is read again from the table, with no row id given to keep.
        rebuild(-1);
    }
    eof_ = x.ids.empty();
    bof_ = x.ids.empty();
    loadCurrent();
    emit afterDelete();
    emitChange();
    emitScroll();
}

void Dataset::appendRecord(const QVariantList& values) {
    append();
    // A beforeInsert refusal leaves the dataset in Browse state, so nothing is set or posted.
    if (state_ != State::Insert) return;
    // Values are taken by position over the stored fields; values past that count are ignored.
    for (int i = 0; i < values.size() && i < d->ncols(); ++i) fields_[size_t(i)]->setValue(values[i]);
    post();
}

// ---- fields ---------------------------------------------------------------------------------------

Field* Dataset::findField(const QString& name) {
    // Names match case-insensitively, and the first match wins.
    for (auto& f : fields_)
        if (f->name().compare(name, Qt::CaseInsensitive) == 0) return f.get();
    return nullptr;
}

Field& Dataset::field(const QString& name) {
    Field* f = findField(name);
    if (!f) {
        throw DbError(QStringLiteral("フィールド %1 が見つかりません（%2）。")
                          .arg(name, table_.isEmpty() ? QStringLiteral("SQL") : table_),
                      DbError::Kind::NoSuchField);
    }
    return *f;
}

Field& Dataset::field(int i) {
    if (i < 0 || i >= int(fields_.size()))
        throw DbError(QStringLiteral("フィールド番号 %1 は範囲外です。").arg(i), DbError::Kind::NoSuchField);
    return *fields_[size_t(i)];
}

QStringList Dataset::fieldNames() const {
    QStringList out;
    for (const auto& f : fields_) out << f->name();
    return out;
}

}  // namespace pel::db
