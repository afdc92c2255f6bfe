/*
 * Cursor movement, key search, locate and bookmarks over the row list in Impl::ids. Positions are
 * indexes into that list, and bookmarks are its entries. Each mover first posts a pending edit and
 * calls syncIfStale(), so the list reflects others' writes. It then sets pos and the eof/bof
 * flags, loads the row through loadCurrent() and emits afterScroll through emitScroll(). Key
 * searches binary-search the list, reading each probed row's order fields with rowKey(), which
 * relies on the list being sorted by the current order.
 */
#include "platform/db/DatasetImpl.h"

#include "platform/text/Format.h"

#include <algorithm>

namespace pel::db {

using namespace detail;

// ---- navigation -----------------------------------------------------------------------------------

void Dataset::first() {
    requireActive();
    if (state_ != State::Browse) post();
    syncIfStale();
    Impl& x = *d;
    x.pos = x.ids.empty() ? -1 : 0;
    // bof is set even on a non-empty list: first() counts as arriving at the start.
    bof_ = true;
    eof_ = x.ids.empty();
    loadCurrent();
    emitScroll();
}

void Dataset::last() {
    requireActive();
    if (state_ != State::Browse) post();
    syncIfStale();
    Impl& x = *d;
    x.pos = int(x.ids.size()) - 1;
    eof_ = true;
    bof_ = x.ids.empty();
    // Only when the last row lies outside the current page; a page already holding it is kept.
    if (x.pos >= 0 && (x.pos < x.pageStart || x.pos >= x.pageStart + x.pageCount)) {
        // Walking backwards from the end: load the page that ends here.
        x.pageStart = x.pos + 1;
        x.pageCount = 0;
    }
    loadCurrent();
    emitScroll();
}

void Dataset::next() {
    requireActive();
    if (state_ != State::Browse) post();
    syncIfStale();
    Impl& x = *d;
    if (x.pos + 1 < int(x.ids.size())) {
        ++x.pos;
        bof_ = eof_ = false;
        loadCurrent();
        emitScroll();
    } else {
        // At the end, the cursor stays put, only eof is set, and no afterScroll is sent.
        eof_ = true;
    }
}

void Dataset::prior() {
    requireActive();
    if (state_ != State::Browse) post();
    syncIfStale();
    Impl& x = *d;
    if (x.pos > 0) {
        --x.pos;
        bof_ = eof_ = false;
        loadCurrent();
        emitScroll();
    } else {
        bof_ = true;
    }
}

int Dataset::moveBy(int distance) {
    requireActive();
    if (state_ != State::Browse) post();
    syncIfStale();
    Impl& x = *d;
    if (x.ids.empty()) {
        eof_ = bof_ = true;
        return 0;
    }
    // Movement is clamped to the list. For example, with 10 rows, pos 7 and distance 5, target is
    // 9 and moved is 2, which is short of 5, so eof is set.
    const int target = std::clamp(x.pos + distance, 0, int(x.ids.size()) - 1);
    const int moved = target - x.pos;
    if (distance > 0 && moved < distance) eof_ = true;
    else if (distance < 0 && moved > distance) bof_ = true;
    if (moved != 0) {
        x.pos = target;
        if (distance > 0) bof_ = false;
        if (distance < 0) eof_ = false;
        loadCurrent();
        emitScroll();
    }
    return moved;
}

bool Dataset::isEmpty() const {
    requireActive();
    const_cast<Dataset*>(this)->syncIfStale();
    // A new row being inserted into an empty list counts as a row.
    return d->ids.empty() && state_ != State::Insert;
}

int Dataset::recordCount() const {
    requireActive();
    const_cast<Dataset*>(this)->syncIfStale();
    return int(d->ids.size());
}

int Dataset::recNo() const {
    if (!isActive()) return 0;
    // pos is -1 on an empty list, which gives 0. The list is not synced here.
    return d->pos + 1;
}

void Dataset::setRecNo(int recNo) {
    requireActive();
    if (state_ != State::Browse) post();
    syncIfStale();
    Impl& x = *d;
    if (x.ids.empty()) return;
    // Out-of-range numbers clamp: 0 or less goes to the first row, too large to the last.
    x.pos = std::clamp(recNo - 1, 0, int(x.ids.size()) - 1);
    bof_ = eof_ = false;
    loadCurrent();
    emitScroll();
}

// Callers must pass a valid index; nothing is checked or posted here.
void Dataset::moveTo(int pos) {
    Impl& x = *d;
    x.pos = pos;
    bof_ = eof_ = false;
    loadCurrent();
    emitScroll();
}

// ---- keys -----------------------------------------------------------------------------------------

int Dataset::lowerBound(const QVariantList& key) {
    Impl& x = *d;
    // Needs ids sorted by the current order. Only the first key.size() fields are compared, and an
    // equal prefix counts as not-before, so the result is the first row at or after the key. For
    // example, key [10] against rows keyed 8, 10, 10, 12 gives 1.
    auto it = std::partition_point(x.ids.begin(), x.ids.end(), [&](qint64 id) {
        const QVariantList row = rowKey(id);
        for (int i = 0; i < key.size() && i < row.size(); ++i) {
            const int c = compareStored(row[i], key[i]);
            if (c) return c < 0;
        }
        return false;
    });
    return int(it - x.ids.begin());
}

bool Dataset::findKey(const QVariantList& values) {
    requireBrowse("findKey");
    syncIfStale();
    Impl& x = *d;
    if (x.queryMode || x.orderIdx.isEmpty())
        throw DbError(QStringLiteral("キーのないデータセットでは検索できません。"), DbError::Kind::State);
    // Values are brought to storage form so they compare the way the table stores them.
    const QVariantList key = toKey(values);
    const int p = lowerBound(key);
    if (p >= int(x.ids.size())) return false;
    const QVariantList row = rowKey(x.ids[size_t(p)]);
    // Every given key field must equal the row's field; row.value() yields null for missing
    // fields, which fails against a non-null key.
    for (int i = 0; i < key.size(); ++i)
        if (compareStored(row.value(i), key[i]) != 0) return false;
    moveTo(p);
    return true;
}

void Dataset::findNearest(const QVariantList& values) {
    requireBrowse("findNearest");
    syncIfStale();
    Impl& x = *d;
    if (x.queryMode || x.orderIdx.isEmpty())
        throw DbError(QStringLiteral("キーのないデータセットでは検索できません。"), DbError::Kind::State);
    if (x.ids.empty()) return;
    const int p = lowerBound(toKey(values));
    // No row is at or past the key, so the cursor goes to the last row with eof set.
    if (p >= int(x.ids.size())) {
        moveTo(int(x.ids.size()) - 1);
        eof_ = true;
        return;
    }
    moveTo(p);
}

void Dataset::setRange(const QVariantList& start, const QVariantList& end) {
    requireBrowse("setRange");
    if (d->queryMode || d->orderIdx.isEmpty())
        throw DbError(QStringLiteral("キーのないデータセットには範囲を設定できません。"), DbError::Kind::State);
    hasRange_ = true;
    rangeStart_ = start;
    rangeEnd_ = end;
    // The cursor does not keep its row: it goes to the first row of the range.
    rebuild(-1);
    first();
    emitChange();
}

void Dataset::cancelRange() {
    requireBrowse("cancelRange");
    if (!hasRange_) return;
    hasRange_ = false;
    rangeStart_.clear();
    rangeEnd_.clear();
    // Unlike setRange(), the cursor stays on its current row through the rebuild.
    rebuild(bookmark());
    emitChange();
}

bool Dataset::locate(const QString& fields, const QVariantList& values, const LocateOptions& options) {
    requireActive();
    if (state_ != State::Browse) post();
    syncIfStale();
    Impl& x = *d;
    const QStringList names = fields.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    if (names.size() != values.size())
        throw DbError(QStringLiteral("検索するフィールドと値の数が合いません。"), DbError::Kind::State);
    QList<int> idx;
    for (const QString& n : names) {
        Field* f = findField(n.trimmed());
        // Calculated fields have no column to search, so they count as missing.
        if (!f || f->isCalculated())
            throw DbError(QStringLiteral("フィールド %1 がありません。").arg(n), DbError::Kind::NoSuchField);
        idx << f->index();
    }
    QVariantList want;
    for (int i = 0; i < idx.size(); ++i) want << Database::toStorage(x.defs[idx[i]], values[i]);
    // A null wanted value matches only null. Text comparisons show doubles as FloatToStr gives
    // them, and partialKey matches a prefix.
    auto matches = [&](const QVariant& have, const QVariant& w, const FieldDef& def) {
        if (!w.isValid() || w.isNull()) return !have.isValid() || have.isNull();
        if (def.isText() || w.typeId() == QMetaType::QString) {
            QString a = have.toString(), b = w.toString();
            if (have.typeId() == QMetaType::Double) a = pel::text::FloatToStr(have.toDouble());
            const Qt::CaseSensitivity cs = options.caseInsensitive ? Qt::CaseInsensitive : Qt::CaseSensitive;
            if (!have.isValid() || have.isNull()) return false;
            return options.partialKey ? a.startsWith(b, cs) : a.compare(b, cs) == 0;
        }
        return compareStored(have, w) == 0;
    };
    int found = -1;
    if (x.queryMode) {
        // Query mode searches the in-memory result in order, and the first match wins.
        for (int r = 0; r < int(x.ids.size()) && found < 0; ++r) {
            bool ok = true;
            for (int i = 0; i < idx.size() && ok; ++i)
                ok = matches(cellVariant(*x.cellAt(r, idx[i]), x.qarena), want[i], x.defs[idx[i]]);
            if (ok) found = r;
        }
    } else {
        // Candidates from SQL, then the first of them in the current order.
        QStringList conds;
        Params params;
        for (int i = 0; i < idx.size(); ++i) {
            const QString col = Database::quoteIdent(x.defs[idx[i]].name);
            const QVariant& w = want[i];
            if (!w.isValid() || w.isNull()) {
                conds << col + " IS NULL";
            } else if (x.defs[idx[i]].isText() && (options.caseInsensitive || options.partialKey)) {
                const QString l = options.caseInsensitive ? "lower(" + col + ")" : col;
                const QString r = options.caseInsensitive ? QStringLiteral("lower(?)") : QStringLiteral("?");
                if (options.partialKey)
                    conds << "substr(" + l + ",1,length(" + r + "))=" + r, params.add(w).add(w);
                else
                    conds << l + "=" + r, params.add(w);
            } else {
                conds << col + "=?";
                params.add(w);
            }
        }
        // The filter condition and its parameters are added, so filtered-out rows are never
        // candidates.
        if (!x.cond.sql.isEmpty()) {
            conds << "(" + x.cond.sql + ")";
            for (const QVariant& v : x.cond.params) params.add(v);
        }
        QSet<qint64> cand;
        {
            // SQL returns candidates in no particular dataset order; the ids walk below picks the
            // first in the current order, which also skips rows outside the range.
            Query q = db_->query("SELECT rowid FROM " + Database::quoteIdent(x.table) + " WHERE " +
                                     conds.join(QStringLiteral(" AND ")),
                                 params);
            while (q.next()) cand.insert(q.toInt(0));
        }
        if (!cand.isEmpty())
            for (int r = 0; r < int(x.ids.size()); ++r)
                if (cand.contains(x.ids[size_t(r)])) { found = r; break; }
    }
    if (found < 0) return false;
    moveTo(found);
    return true;
}

// ---- bookmarks ------------------------------------------------------------------------------------

Dataset::Bookmark Dataset::bookmark() const {
    const Impl& x = *d;
    // Returns -1 when inactive, empty, or with no current row.
    if (!isActive() || x.pos < 0 || x.pos >= int(x.ids.size())) return -1;
    return x.ids[size_t(x.pos)];
}

bool Dataset::gotoBookmark(Bookmark b) {
    requireActive();
    if (state_ != State::Browse) post();
    syncIfStale();
    Impl& x = *d;
    // A linear search of the list for that id; an id absent from the view leaves the cursor
    // unmoved.
    auto it = std::find(x.ids.begin(), x.ids.end(), b);
    if (it == x.ids.end()) return false;
    moveTo(int(it - x.ids.begin()));
    return true;
}

bool Dataset::bookmarkValid(Bookmark b) const {
    if (!isActive()) return false;
    // Synced first, so a row deleted by others reads as invalid.
    const_cast<Dataset*>(this)->syncIfStale();
    return std::find(d->ids.begin(), d->ids.end(), b) != d->ids.end();
}

}  // namespace pel::db
