/*
 * Presents one table, or the result of one SQL query, as a scrollable dataset with a cursor over a
 * SQLite database. In table mode, open takes a shared table lock and rebuild reads the ordered
 * rowids of the visible rows (order fields, filter and range applied). loadCurrent then reads the
 * cells of a page of rows around the cursor on demand. In query mode the whole result is read into
 * memory once, and rows are addressed by position. buildFields turns the index, filter and
 * calculated-field settings into order columns, a SQL condition and Field objects, and must run
 * before rebuild. Version counters on the Database let syncIfStale notice foreign changes, and
 * notifications are held while controls are disabled.
 */
#include "platform/db/DatasetImpl.h"

#include <algorithm>

namespace pel::db {

using namespace detail;

// ---- Dataset: setup -------------------------------------------------------------------------------

Dataset::Dataset(Database& db, QObject* parent) : QObject(parent), d(std::make_unique<Impl>()), db_(&db) {}
// Without a database, setDatabase must be called before open, which otherwise throws.
Dataset::Dataset(QObject* parent) : QObject(parent), d(std::make_unique<Impl>()) {}

// Only an active dataset holds a lock and is registered with the database, so an inactive one has
// nothing to undo here.
Dataset::~Dataset() {
    if (!db_ || !isActive()) return;
    if (d->locked) db_->locks().releaseShared(d->tableKey);
    db_->datasets_.remove(this);
}

// Refused while open because the lock and the registration belong to the current database.
void Dataset::setDatabase(Database* db) {
    if (isActive()) throw DbError(QStringLiteral("開いているデータセットのデータベースは変更できません。"), DbError::Kind::State);
    db_ = db;
}

// Clearing the SQL makes open choose table mode; setSql clears the table name the other way round.
void Dataset::setTableName(const QString& table) {
    if (isActive()) throw DbError(QStringLiteral("開いているデータセットのテーブルは変更できません。"), DbError::Kind::State);
    table_ = table;
    sql_.clear();
}

void Dataset::setSql(const QString& sql, const Params& params) {
    if (isActive()) throw DbError(QStringLiteral("開いているデータセットの SQL は変更できません。"), DbError::Kind::State);
    sql_ = sql;
    params_ = params;
    table_.clear();
}

// Query-mode results are never writable, whatever the other flags say.
bool Dataset::isReadOnly() const { return readOnlyDs_ || d->queryMode || (db_ && db_->isReadOnly()); }

QStringList Dataset::indexFields() const { return d->order; }

// indexFieldNames_ is cleared because buildFields gives it priority over indexName_. In query mode
// the name is only stored.
void Dataset::setIndexName(const QString& index) {
    indexName_ = index;
    indexFieldNames_.clear();
    if (isActive() && !d->queryMode) {
        // Captured before the rebuild so the cursor can return to the same row under the new
        // order.
        const qint64 keep = bookmark();
        requireBrowse("setIndexName");
        // Order changes, rows stay: stay on the current row.
        Impl& x = *d;
        x.order.clear();
        x.orderIdx.clear();
        buildFields();
        rebuild(keep);
        emitChange();
    }
}

// Takes priority over indexName_, which is cleared so that only one ordering source is set.
void Dataset::setIndexFieldNames(const QString& fields) {
    indexFieldNames_ = fields;
    indexName_.clear();
    if (isActive() && !d->queryMode) {
        const qint64 keep = bookmark();
        requireBrowse("setIndexFieldNames");
        buildFields();
        rebuild(keep);
        emitChange();
    }
}

// The text is always stored, but rows are only re-read while filtering is on.
void Dataset::setFilter(const QString& filter) {
    filter_ = filter;
    if (isActive() && filtered_) {
        requireBrowse("setFilter");
        buildFields();
        // -1 keeps no row and the cursor goes to the first match. In query mode rebuild does
        // nothing, so the new filter applies from the next open.
        rebuild(-1);
        first();
        emitChange();
    }
}

// A repeated value is ignored, so there is no needless re-read.
void Dataset::setFiltered(bool on) {
    if (filtered_ == on) return;
    filtered_ = on;
    if (isActive()) {
        requireBrowse("setFiltered");
        buildFields();
        rebuild(-1);
        first();
        emitChange();
    }
}

// Calculated fields get indexes after the table's fields in buildFields, so the list is fixed once
// the dataset is open.
void Dataset::addCalculatedField(const FieldDef& def) {
    if (isActive()) throw DbError(QStringLiteral("計算フィールドは開く前に追加してください。"), DbError::Kind::State);
    calcDefs_ << def;
}

void Dataset::requireActive() const {
    if (!isActive()) throw DbError(QStringLiteral("データセットが開かれていません。"), DbError::Kind::State);
}

// Operations that re-read the row list would discard a pending edit or insert buffer, so they
// require Browse state.
void Dataset::requireBrowse(const char* what) const {
    requireActive();
    if (state_ != State::Browse)
        throw DbError(QStringLiteral("編集中は実行できません（%1）。").arg(QLatin1String(what)), DbError::Kind::State);
}

// Resolves the order, the filter and the Field objects from the current settings. Field objects
// are kept by name across reopening so that display settings stay.
void Dataset::buildFields() {
    Impl& x = *d;
    // Old Field objects are moved aside so that take can reuse them, and any left unmatched are
    // destroyed when old goes out of scope.
    std::vector<std::unique_ptr<Field>> old;
    old.swap(fields_);
    auto take = [&](const FieldDef& def, int index, bool calc) {
        for (auto& f : old) {
            // A field is reused only when both its name (case-insensitive) and its calculated flag
            // match. Its def and index are refreshed.
            if (f && f->name().compare(def.name, Qt::CaseInsensitive) == 0 && f->calculated_ == calc) {
                f->def_ = def;
                f->index_ = index;
                fields_.push_back(std::move(f));
                return;
            }
        }
        fields_.push_back(std::unique_ptr<Field>(new Field(this, def, index, calc)));
    };
    for (int i = 0; i < x.defs.size(); ++i) take(x.defs[i], i, false);
    // Calculated fields are numbered after the stored ones: with 3 table fields and 2 calculated
    // ones, the calculated fields get indexes 3 and 4.
    for (int i = 0; i < calcDefs_.size(); ++i) take(calcDefs_[i], int(x.defs.size()) + i, true);
    // One empty slot per calculated field, filled by onCalcFields.
    x.calc = QVector<QVariant>(calcDefs_.size());

    x.order.clear();
    x.orderIdx.clear();
    // The cached key query depends on the order fields, so rowKey must rebuild it.
    x.keySql.clear();
    if (!x.queryMode) {
        QStringList order;
        // Precedence is explicit field list, then named index, then the table key. "Name; Code"
        // yields Name and Code.
        if (!indexFieldNames_.isEmpty()) {
            for (const QString& f : indexFieldNames_.split(QLatin1Char(';'), Qt::SkipEmptyParts)) order << f.trimmed();
        } else if (!indexName_.isEmpty()) {
            const TableDef def = db_->tableDef(x.table);
            bool found = false;
            for (const IndexDef& ix : def.indexes) {
                if (ix.name.compare(indexName_, Qt::CaseInsensitive) == 0) {
                    order = ix.fields;
                    found = true;
                    break;
                }
            }
            // "PRIMARY" means the table key only when no index has that name.
            if (!found && (indexName_.compare(QLatin1String("PRIMARY"), Qt::CaseInsensitive) == 0)) {
                order = def.key;
                found = true;
            }
            if (!found)
                throw DbError(QStringLiteral("インデックス %1 がテーブル %2 にありません。").arg(indexName_, x.table),
                              DbError::Kind::NoSuchField);
        } else {
            order = db_->tableDef(x.table).key;
        }
        // Each order field must exist in the table. The stored name uses the table's spelling, not
        // the user's.
        for (const QString& f : order) {
            int idx = -1;
            for (int i = 0; i < x.defs.size(); ++i)
                if (x.defs[i].name.compare(f, Qt::CaseInsensitive) == 0) { idx = i; break; }
            if (idx < 0)
                throw DbError(QStringLiteral("フィールド %1 がテーブル %2 にありません。").arg(f, x.table),
                              DbError::Kind::NoSuchField);
            x.order << x.defs[idx].name;
            x.orderIdx << idx;
        }
    }
    // The condition is reset each time, so turning filtering off or blanking the filter removes
    // it.
    x.cond = SqlCondition();
    if (filtered_ && !filter_.trimmed().isEmpty()) x.cond = translateFilter(filter_, x.defs);
}

// ---- open and close -------------------------------------------------------------------------------

void Dataset::open() {
    // Opening an open dataset is a no-op, not an error.
    if (isActive()) return;
    if (!db_) throw DbError(QStringLiteral("データベースが指定されていません。"), DbError::Kind::State);
    Impl& x = *d;
    // Every cursor, page and lock field starts from defaults.
    x = Impl();
    if (!sql_.isEmpty()) {
        x.queryMode = true;
        // Query mode reads the whole result once; the filter, when on, wraps the query.
        Query probe = db_->query(sql_, params_);
        const int n = probe.columnCount();
        QList<FieldDef> defs;
        for (int i = 0; i < n; ++i) {
            bool known = false;
            FieldDef f = fieldFromDeclared(probe.columnName(i), probe.declaredType(i), &known);
            // A column whose declared type is not recognised is treated as text.
            if (!known) f = FieldDef(probe.columnName(i), FieldType::VarChar, 0);
            defs << f;
        }
        std::vector<char> inferred;
        // A column with no declared type, such as an expression, is marked to take its type from
        // the data.
        for (int i = 0; i < n; ++i) inferred.push_back(probe.declaredType(i).isEmpty() ? 1 : 0);
        x.defs = defs;
        buildFields();
        QString sql = sql_;
        Params params = params_;
        if (!x.cond.sql.isEmpty()) {
            // With named parameters the filter gets names too: pel_filter_0, pel_filter_1 and so
            // on. Otherwise its values are appended, because its placeholders follow the query's
            // in the text.
            if (!params_.named().isEmpty()) {
                // The query names its parameters: name the filter's values too.
                x.cond = translateFilter(filter_, x.defs, QStringLiteral("pel_filter_"));
                for (int i = 0; i < x.cond.params.size(); ++i)
                    params.set(QStringLiteral("pel_filter_%1").arg(i), x.cond.params[i]);
            } else {
                for (const QVariant& v : x.cond.params) params.add(v);
            }
            // Wrapping the query as a subquery lets the filter refer to the result's column names.
            sql = "SELECT * FROM (" + sql_ + ") WHERE " + x.cond.sql;
        }
        // The probe is finished before the real statement runs.
        probe.close();
        Query q = db_->query(sql, params);
        sqlite3_stmt* st = q.stmt_;
        int rowsRead = 0;
        while (q.next()) {
            for (int i = 0; i < n; ++i) {
                Cell c;
                readCell(st, i, c, x.qarena);
                if (inferred[size_t(i)] && c.type != SQLITE_NULL) {
                    // An expression column takes the kind of its first value.
                    inferred[size_t(i)] = 0;
                    // Only the first non-NULL value decides the type, and later values do not
                    // change it.
                    x.defs[i].type = c.type == SQLITE_INTEGER ? FieldType::Integer
                                     : c.type == SQLITE_FLOAT ? FieldType::Float
                                     : c.type == SQLITE_BLOB  ? FieldType::Blob
                                                              : FieldType::VarChar;
                }
                x.qcells.push_back(c);
            }
            ++rowsRead;
        }
        // Types inferred while reading are copied into the Field objects built before the read.
        for (auto& f : fields_)
            if (!f->calculated_) f->def_ = x.defs[f->index_];
        // In query mode a row's id is simply its position in qcells.
        x.ids.resize(size_t(rowsRead));
        for (int i = 0; i < rowsRead; ++i) x.ids[size_t(i)] = i;
    } else {
        if (table_.isEmpty()) throw DbError(QStringLiteral("テーブル名が指定されていません。"), DbError::Kind::State);
        const TableDef def = db_->tableDef(table_);
        x.table = def.name;
        x.quotedTable = Database::quoteIdent(def.name);
        // The lowercased name keys both the lock table and the version counters.
        x.tableKey = def.name.toLower();
        x.defs = def.fields;
        QStringList cols;
        for (const FieldDef& f : x.defs) cols << Database::quoteIdent(f.name);
        x.cols = cols.join(QLatin1Char(','));
        buildFields();
        // Fails when another user holds the table exclusively.
        if (!db_->locks().acquireShared(x.tableKey))
            throw DbError(QStringLiteral("テーブル %1 は他のユーザーが排他的に使用しています。").arg(x.table),
                          DbError::Kind::Locked);
        x.locked = true;
        try {
            rebuild(-1);
        } catch (...) {
            db_->locks().releaseShared(x.tableKey);
            x.locked = false;
            throw;
        }
    }
    // An empty result leaves the cursor at -1 with both bof and eof set.
    x.pos = x.ids.empty() ? -1 : 0;
    bof_ = true;
    eof_ = x.ids.empty();
    state_ = State::Browse;
    // Registration here is what the destructor and close undo.
    db_->datasets_.insert(this);
    modified_ = false;
    loadCurrent();
    emit stateChanged();
    emit afterOpen();
    emitChange();
    emitScroll();
}

void Dataset::close() {
    if (!isActive()) return;
    Impl& x = *d;
    if (x.locked) db_->locks().releaseShared(x.tableKey);
    db_->datasets_.remove(this);
    const bool wasQuery = x.queryMode;
    x = Impl();
    // Only the query-mode flag survives the reset, so isReadOnly keeps reporting it while closed.
    x.queryMode = wasQuery;
    state_ = State::Inactive;
    eof_ = bof_ = true;
    modified_ = false;
    emit stateChanged();
    emit afterClose();
}

void Dataset::refresh() {
    requireActive();
    // A pending edit is posted before re-reading.
    if (state_ != State::Browse) post();
    // Query mode reopens and restores the cursor by position, not by row, and only when the new
    // result is long enough. Close and open emit their usual signals.
    if (d->queryMode) {
        const int keep = d->pos;
        close();
        open();
        if (keep >= 0 && keep < int(d->ids.size())) {
            d->pos = keep;
            loadCurrent();
        }
        return;
    }
    rebuild(bookmark());
    emitChange();
}

// Reads the ordered ids of the visible rows again and puts the cursor on keepRowId when it is
// still visible (otherwise on the row at the same position).
void Dataset::rebuild(qint64 keepRowId) {
    Impl& x = *d;
    if (x.queryMode) return;
    const int oldPos = x.pos;
    QStringList ord;
    // rowid is appended to the order so rows with equal keys keep a fixed order between rebuilds.
    for (int i : std::as_const(x.orderIdx)) ord << Database::orderTerm(x.defs[i]);
    ord << QStringLiteral("rowid");
    QString sql = "SELECT rowid FROM " + Database::quoteIdent(x.table);
    if (!x.cond.sql.isEmpty()) sql += " WHERE " + x.cond.sql;
    sql += " ORDER BY " + ord.join(QLatin1Char(','));
    x.ids.clear();
    // Page cells are indexed by position in the id list, so they are void once the list is
    // re-read.
    x.clearPage();
    {
        Query q = db_->query(sql, Params(x.cond.params));
        sqlite3_stmt* st = q.stmt_;
        int rc;
        while ((rc = sqlite3_step(st)) == SQLITE_ROW) x.ids.push_back(sqlite3_column_int64(st, 0));
        // Any step result other than DONE is an error. The statement is closed before fail reports
        // it.
        if (rc != SQLITE_DONE) {
            q.close();
            db_->fail(rc, sql);
        }
    }
    // Snapshot of the table's change counter, compared later by syncIfStale.
    x.seen = db_->versions_.value(x.tableKey) + db_->rollbacks_;
    x.seenAny = db_->anyChange_;
    // Prefix comparison lets a range give fewer values than there are order fields. With order
    // (Name, Code), start ["B"] and end ["C"], every row with Name from B through C is kept,
    // whatever its Code. Each probe reads one row key, so trimming costs about 2·log2(n) queries.
    if (hasRange_ && !x.orderIdx.isEmpty()) {
        // Trim to the range by binary search on the key fields.
        auto keyOf = [&](qint64 id) { return rowKey(id); };
        const QVariantList lo = toKey(rangeStart_), hi = toKey(rangeEnd_);
        auto cmpPrefix = [&](const QVariantList& row, const QVariantList& k) {
            for (int i = 0; i < k.size() && i < row.size(); ++i) {
                int c = compareStored(row[i], k[i]);
                if (c) return c;
            }
            return 0;
        };
        // First row whose key is not below the start.
        auto first = std::partition_point(x.ids.begin(), x.ids.end(),
                                          [&](qint64 id) { return cmpPrefix(keyOf(id), lo) < 0; });
        // First row past the end, searched only from first onward.
        auto last = std::partition_point(first, x.ids.end(),
                                         [&](qint64 id) { return cmpPrefix(keyOf(id), hi) <= 0; });
        x.ids = std::vector<qint64>(first, last);
    }
    x.pos = -1;
    if (!x.ids.empty()) {
        if (keepRowId >= 0) {
            auto it = std::find(x.ids.begin(), x.ids.end(), keepRowId);
            if (it != x.ids.end()) x.pos = int(it - x.ids.begin());
        }
        // When the kept row is gone, the old position is clamped: old position 7 with 5 rows left
        // gives 4, and -1 gives 0.
        if (x.pos < 0) x.pos = std::clamp(oldPos, 0, int(x.ids.size()) - 1);
    }
    // eof and bof stay set only if they were set and the cursor is still on the last or first row.
    // An empty list sets both.
    eof_ = x.ids.empty() ? true : eof_ && x.pos == int(x.ids.size()) - 1;
    bof_ = x.ids.empty() ? true : bof_ && x.pos == 0;
    // Outside Browse the edit buffer is in use, so no page is loaded.
    if (state_ == State::Browse) loadCurrent();
}

// Values of the order fields of one row, in storage form.
QVariantList Dataset::rowKey(qint64 id) {
    Impl& x = *d;
    QVariantList out;
    if (x.orderIdx.isEmpty()) return out;
    // Built once per order and reused for every binary-search probe.
    if (x.keySql.isEmpty()) {
        QStringList cols;
        for (const QString& f : x.order) cols << Database::quoteIdent(f);
        x.keySql = "SELECT " + cols.join(QLatin1Char(',')) + " FROM " + Database::quoteIdent(x.table) + " WHERE rowid=?";
    }
    Query q = db_->query(x.keySql, Params{id});
    // A row that has gone away yields an empty key.
    if (q.next())
        for (int i = 0; i < x.order.size(); ++i) out << q.value(i);
    return out;
}

// The same for the row at a position of the row list, from the page when it holds the row.
QVariantList Dataset::rowKeyAt(int pos) {
    Impl& x = *d;
    // Positions outside the loaded page cost one query each, while page hits are converted from
    // cached cells.
    if (pos < x.pageStart || pos >= x.pageStart + x.pageCount) return rowKey(x.ids[size_t(pos)]);
    QVariantList out;
    for (int i : std::as_const(x.orderIdx)) out << cellVariant(*x.cellAt(pos, i), x.arena);
    return out;
}

// Search values converted like stored values of the order fields, so that they compare alike.
QVariantList Dataset::toKey(const QVariantList& values) const {
    const Impl& x = *d;
    QVariantList out;
    // Values beyond the number of order fields are ignored, and each value is converted by its
    // order field's definition.
    for (int i = 0; i < values.size() && i < x.orderIdx.size(); ++i)
        out << Database::toStorage(x.defs[x.orderIdx[i]], values[i]);
    return out;
}

void Dataset::syncIfStale() {
    Impl& x = *d;
    // The global counter is a cheap first check. Only when it moved is this table's own counter
    // looked at.
    if (x.queryMode || state_ == State::Inactive || db_->anyChange_ == x.seenAny) return;
    const quint64 now = db_->versions_.value(x.tableKey) + db_->rollbacks_;
    // Rebuilds only when this table or a rollback changed something, keeping the current row.
    if (now != x.seen) rebuild(bookmark());
    x.seenAny = db_->anyChange_;
}

// Makes sure the page holds the current row and refreshes the calculated fields.
void Dataset::loadCurrent() {
    Impl& x = *d;
    // With no current row, the calculated fields read as empty.
    if (x.pos < 0 || x.ids.empty()) {
        x.calc.fill(QVariant());
        return;
    }
    if (!x.queryMode && (x.pos < x.pageStart || x.pos >= x.pageStart + x.pageCount)) {
        for (int attempt = 0; attempt < 2; ++attempt) {
            // Load a page around the cursor, looking ahead in the direction of travel.
            // Rows whose ids run on without gaps (a table written in key order) are read by one
            // range scan in long pages; others by id lists in shorter ones.
            const bool backwards = x.pageStart >= 0 && x.pos < x.pageStart;
            auto window = [&](int rows, int* from, int* to) {
                *from = backwards ? std::max(0, x.pos - rows + 1) : x.pos;
                *to = std::min(int(x.ids.size()), *from + rows);
            };
            int start = 0, end = 0;
            window(LongPageRows, &start, &end);
            bool contiguous = true;
            // Ids count as contiguous when each is one more than the previous. Any gap switches to
            // the shorter id-list page.
            for (int i = start + 1; i < end && contiguous; ++i) contiguous = x.ids[size_t(i)] == x.ids[size_t(start)] + (i - start);
            if (!contiguous) window(PageRows, &start, &end);
            const int n = end - start;
            const int cols = x.ncols();
            x.clearPage();
            x.cells.assign(size_t(n) * size_t(cols), Cell());
            std::vector<bool> seenRow(size_t(n), false);
            QString sql = "SELECT rowid," + x.cols + " FROM " + Database::quoteIdent(x.table);
            Params params;
            if (contiguous) {
                sql += QStringLiteral(" WHERE rowid BETWEEN ? AND ? ORDER BY rowid");
                params.add(x.ids[size_t(start)]).add(x.ids[size_t(end - 1)]);
            } else {
                QStringList marks;
                // The IN list always has PageRows placeholders. Short windows repeat their last
                // id, so every such page uses the same statement text.
                for (int i = 0; i < PageRows; ++i) marks << QStringLiteral("?");
                sql += " WHERE rowid IN (" + marks.join(QLatin1Char(',')) + ")";
                for (int i = 0; i < PageRows; ++i) params.add(x.ids[size_t(start + std::min(i, n - 1))]);
            }
            QHash<qint64, int> slot;
            if (!contiguous)
                for (int i = 0; i < n; ++i) slot.insert(x.ids[size_t(start + i)], i);
            {
                Query q = db_->query(sql, params);
                sqlite3_stmt* st = q.stmt_;
                while (q.next()) {
                    const qint64 id = sqlite3_column_int64(st, 0);
                    // Contiguous pages find a row's slot from its id offset, and others look it up
                    // in slot. Rows outside the window are skipped.
                    const int r = contiguous ? int(id - x.ids[size_t(start)]) : slot.value(id, -1);
                    if (r < 0 || r >= n) continue;
                    seenRow[size_t(r)] = true;
                    Cell* row = &x.cells[size_t(r) * size_t(cols)];
                    for (int c = 0; c < cols; ++c) readCell(st, c + 1, row[c], x.arena);
                }
            }
            x.pageStart = start;
            x.pageCount = n;
            // If every id was found the page is complete. Otherwise the id list is re-read once
            // and the page retried, for at most two attempts.
            if (std::all_of(seenRow.begin(), seenRow.end(), [](bool b) { return b; })) break;
            // Rows went away underneath us (another program deleted them): read the list again.
            x.clearPage();
            rebuild(bookmark());
            if (x.pos < 0) return;
            // The rebuild's own loadCurrent may already have loaded a page covering the cursor.
            if (x.pageCount > 0 && x.pos >= x.pageStart && x.pos < x.pageStart + x.pageCount) break;
        }
    }
    if (onCalcFields && !x.calc.isEmpty()) {
        x.calc.fill(QVariant());
        // inCalc lets setBufferValue accept calculated values while browsing. It is cleared again
        // even when the handler throws.
        x.inCalc = true;
        try {
            onCalcFields(*this);
        } catch (...) {
            x.inCalc = false;
            throw;
        }
        x.inCalc = false;
    }
}

QVariant Dataset::currentValue(int index) const {
    const Impl& x = *d;
    if (state_ == State::Inactive) throw DbError(QStringLiteral("データセットが開かれていません。"), DbError::Kind::State);
    // Indexes past the stored columns address calculated fields.
    if (index >= x.ncols()) return x.calc.value(index - x.ncols());
    // In Edit, unchanged fields come from the snapshot taken for editing and changed ones from
    // buf. Insert uses buf only.
    if (state_ == State::Edit && !x.changed[size_t(index)]) return cellVariant(x.editCells[size_t(index)], x.editArena);
    if (state_ == State::Edit || state_ == State::Insert) return x.buf.value(index);
    if (x.pos < 0) return QVariant();
    const Cell* c = x.cellAt(x.pos, index);
    // A value outside the loaded page triggers a page load, which is why this const method casts
    // away const.
    if (!c) {
        const_cast<Dataset*>(this)->loadCurrent();
        c = x.cellAt(x.pos, index);
        if (!c) return QVariant();
    }
    return cellVariant(*c, x.arenaOf());
}

void Dataset::setBufferValue(int index, const QVariant& v) {
    Impl& x = *d;
    requireActive();
    if (index >= x.ncols()) {
        // In Edit or Insert a calculated value may be set directly. While browsing it may only be
        // set from onCalcFields.
        if (!x.inCalc && state_ == State::Browse)
            throw DbError(QStringLiteral("計算フィールドは onCalcFields の中で設定してください。"), DbError::Kind::State);
        x.calc[index - x.ncols()] = v;
        return;
    }
    if (state_ != State::Edit && state_ != State::Insert)
        throw DbError(QStringLiteral("データセットが編集モードではありません。"), DbError::Kind::State);
    // Values are stored in storage form so they compare like stored data, and the field is marked
    // as changed.
    x.buf[index] = Database::toStorage(x.defs[index], v);
    x.changed[size_t(index)] = true;
    modified_ = true;
    // Calculated fields are recomputed after each stored value changes.
    if (onCalcFields && !x.calc.isEmpty()) {
        x.inCalc = true;
        try {
            onCalcFields(*this);
        } catch (...) {
            x.inCalc = false;
            throw;
        }
        x.inCalc = false;
    }
    emitChange();
}

// ---- events ---------------------------------------------------------------------------------------

void Dataset::emitScroll() {
    // While controls are disabled the event is only remembered.
    if (disabled_ > 0) {
        heldScroll_ = true;
        return;
    }
    emit afterScroll();
}

void Dataset::emitChange() {
    if (disabled_ > 0) {
        heldChange_ = true;
        return;
    }
    emit dataChanged();
}

void Dataset::setState(State s) {
    if (state_ == s) return;
    state_ = s;
    emit stateChanged();
}

// Calls nest: each disable needs a matching enable.
void Dataset::disableControls() { ++disabled_; }

void Dataset::enableControls() {
    // An enable without a matching disable is ignored.
    if (disabled_ == 0) return;
    if (--disabled_ > 0) return;
    const bool any = heldScroll_ || heldChange_;
    heldScroll_ = heldChange_ = false;
    // Held scroll and change events collapse into one dataChanged, and afterScroll is not emitted
    // here.
    if (any) emit dataChanged();
}

}  // namespace pel::db
