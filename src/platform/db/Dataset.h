#pragma once
// A cursor over a table (in key order or the order of a named index) or over the result of a
// query: what the screens and routines do with the engine's table and query components.
//
// Table mode keeps the ordered list of row ids of the visible rows (filter and range applied) and
// reads row contents a page at a time, so a large table is not loaded whole. Query mode reads the
// query's result into memory (queries are read-only).
//
// Positioning rules, as the screens rely on them:
//  - After post() the cursor is on the posted row, wherever its (possibly changed) key puts it;
//    a row that no longer passes the filter or range leaves the view and the cursor goes to the
//    row that followed it.
//  - After deleteRecord() the cursor is on the row that followed the deleted one (the new last
//    row when the last was deleted).
//  - next() on the last row sets eof() and stays there; prior() on the first sets bof().
//  - Writes made by others on the same Database (SQL, another Dataset) are noticed on the next
//    navigation: the row list is read again and the cursor stays on its row when it still exists.
//
// Events: Qt signals for notifications (afterScroll, dataChanged, stateChanged, afterPost,
// afterDelete); std::function hooks for handlers that may refuse (beforeInsert, beforePost,
// beforeDelete return false to refuse: nothing happens and no error is raised) and for
// calculated fields (onCalcFields, called whenever the current row is loaded or edited).
#include "platform/db/Database.h"

#include <QObject>

#include <memory>
#include <vector>

namespace pel::db {

class Dataset;

class Field {
public:
    const QString& name() const { return def_.name; }
    FieldType type() const { return def_.type; }
    int size() const { return def_.size; }
    const FieldDef& def() const { return def_; }
    int index() const { return index_; }
    bool isCalculated() const { return calculated_; }

    // Value of the current row in the field's C++ type: qlonglong (integers, autoinc), double
    // (money, float), QDate, bool, QString, QByteArray; null QVariant when empty.
    QVariant value() const;
    bool isNull() const;
    // "" when null; dates "yyyy/MM/dd"; booleans "True"/"False"; floats as FloatToStr.
    QString asString() const;
    int asInteger() const;         // 0 when null
    qint64 asLargeInt() const;
    double asFloat() const;
    Currency asCurrency() const;
    QDate asDate() const;          // invalid when null
    bool asBoolean() const;
    QByteArray asBytes() const;

    // Setters need the dataset in Edit or Insert state (calculated fields: inside onCalcFields).
    // The value is converted to the field's type as the layer stores it: text cut to the width,
    // money rounded to 4 decimals, "" stores NULL in a number or date field; DbError when it
    // does not convert.
    void setValue(const QVariant& v);
    void setAsString(const QString& v) { setValue(v); }
    void setAsInteger(qint64 v) { setValue(QVariant::fromValue<qlonglong>(v)); }
    void setAsFloat(double v) { setValue(v); }
    void setAsCurrency(Currency v) { setValue(QVariant::fromValue(v)); }
    void setAsDate(const QDate& v) { setValue(v); }
    void setAsBoolean(bool v) { setValue(v); }
    void clear() { setValue(QVariant()); }

    // Display metadata, for grids and reports.
    QString displayLabel() const { return label_.isEmpty() ? def_.name : label_; }
    void setDisplayLabel(const QString& s) { label_ = s; }
    bool hasDisplayLabel() const { return !label_.isEmpty(); }
    QString displayFormat() const { return format_; }
    void setDisplayFormat(const QString& s) { format_ = s; }
    int displayWidth() const;  // characters; default from the field's size
    void setDisplayWidth(int w) { width_ = w; }
    bool visible() const { return visible_; }
    void setVisible(bool v) { visible_ = v; }
    bool readOnly() const { return readOnly_; }
    void setReadOnly(bool v) { readOnly_ = v; }
    // asString(), or with a display format the value through the engine's format routines
    // (FormatFloat patterns like "###,###,##0" for numbers, exact for money; FormatDateTime
    // patterns for dates), or through the formatter installed with setFormatter().
    QString displayText() const;
    // Replaces the built-in formatting of displayText() (null restores it).
    using Formatter = std::function<QString(const QVariant& value, const QString& format)>;
    static void setFormatter(Formatter f);

private:
    friend class Dataset;
    const void* browseCell() const;  // the page cell of the current row in Browse state, or null
    Field(Dataset* ds, FieldDef def, int index, bool calculated)
        : ds_(ds), def_(std::move(def)), index_(index), calculated_(calculated) {}
    Dataset* ds_;
    FieldDef def_;
    int index_;
    bool calculated_;
    QString label_, format_;
    int width_ = 0;
    bool visible_ = true;
    bool readOnly_ = false;
};

struct LocateOptions {
    bool caseInsensitive = false;
    bool partialKey = false;  // text fields match by prefix
};

class Dataset : public QObject {
    Q_OBJECT
public:
    enum class State { Inactive, Browse, Edit, Insert };
    using Bookmark = qint64;  // row id in table mode, row number in query mode

    explicit Dataset(Database& db, QObject* parent = nullptr);
    explicit Dataset(QObject* parent = nullptr);
    ~Dataset() override;

    void setDatabase(Database* db);  // only while closed
    Database* database() const { return db_; }

    // ---- what the dataset shows (set while closed; index, filter and range also while open) ---
    void setTableName(const QString& table);
    QString tableName() const { return table_; }
    // Order by a named index of the table ("hizuke"); empty: key order (insertion order for a
    // table without key).
    void setIndexName(const QString& index);
    QString indexName() const { return indexName_; }
    // Order by these fields ("SNo;Sub_No"); an index on them need not exist.
    void setIndexFieldNames(const QString& fields);
    QStringList indexFields() const;  // fields of the current order
    // Query mode: the dataset is the result of this SELECT (read-only).
    void setSql(const QString& sql, const Params& params = {});
    QString sql() const { return sql_; }
    void setReadOnly(bool readOnly) { readOnlyDs_ = readOnly; }
    bool isReadOnly() const;

    // Filter text in the engine's syntax: comparisons (= <> < > <= >=), and/or/not, parentheses,
    // "is null" / "is not null", "like" with % and _, "in (...)", + - * /, True/False, numbers,
    // 'text'; field names bare, in [brackets] or in "double quotes". A numeric field compared as
    // a number counts NULL as 0. Raises DbError(Kind::BadFilter) for text it cannot read or an
    // unknown field. Takes effect while filtered() is on.
    void setFilter(const QString& filter);
    QString filter() const { return filter_; }
    void setFiltered(bool on);
    bool filtered() const { return filtered_; }

    void open();
    void close();
    bool isActive() const { return state_ != State::Inactive; }
    // Reads the rows again; the cursor stays on its row when it still exists.
    void refresh();

    // ---- navigation ---------------------------------------------------------------------------
    void first();
    void last();
    void next();
    void prior();
    int moveBy(int distance);  // returns how far it moved
    bool eof() const { return eof_; }
    bool bof() const { return bof_; }
    bool isEmpty() const;
    int recordCount() const;
    int recNo() const;        // 1-based position, 0 when empty
    void setRecNo(int recNo);

    // ---- keys (on the fields of the current order) --------------------------------------------
    // Exact match on the first values.size() fields of the current order; true and positioned on
    // the first match, false and unmoved otherwise.
    bool findKey(const QVariantList& values);
    // Positions on the first row whose leading fields are >= values; on the last row (eof set)
    // when there is none.
    void findNearest(const QVariantList& values);
    // Limits the rows to those whose leading fields lie between start and end (inclusive); fewer
    // values than fields compare on a prefix. Moves to the first row.
    void setRange(const QVariantList& start, const QVariantList& end);
    void cancelRange();
    bool hasRange() const { return hasRange_; }
    // First row (in the current order) whose fields ("a;b") equal values; true and positioned on
    // it, false and unmoved otherwise.
    bool locate(const QString& fields, const QVariantList& values, const LocateOptions& options = {});

    // ---- bookmarks ------------------------------------------------------------------------------
    Bookmark bookmark() const;  // -1 when empty
    bool gotoBookmark(Bookmark b);
    bool bookmarkValid(Bookmark b) const;

    // ---- editing --------------------------------------------------------------------------------
    State state() const { return state_; }
    void edit();
    // A new row after the last (append) or before the current one (insert); where it lands
    // after post() follows from its key either way.
    void append();
    void insert();
    void post();
    void cancel();
    void deleteRecord();
    void appendRecord(const QVariantList& values);  // by position; append + values + post
    bool modified() const { return modified_; }

    // ---- fields ---------------------------------------------------------------------------------
    int fieldCount() const { return int(fields_.size()); }
    Field& field(const QString& name);  // DbError(NoSuchField) when missing
    Field& field(int i);
    Field* findField(const QString& name);
    Field& operator[](const QString& name) { return field(name); }
    QStringList fieldNames() const;
    QVariant value(const QString& name) { return field(name).value(); }
    void setValue(const QString& name, const QVariant& v) { field(name).setValue(v); }
    // Adds a calculated field (before open); its value is set by onCalcFields.
    void addCalculatedField(const FieldDef& def);

    // Hooks (see top of file).
    std::function<bool(Dataset&)> beforeInsert;
    std::function<bool(Dataset&)> beforePost;
    std::function<bool(Dataset&)> beforeDelete;
    std::function<void(Dataset&)> onCalcFields;

    // While disabled, afterScroll and dataChanged are held back; enableControls() sends one
    // dataChanged when anything was held.
    void disableControls();
    void enableControls();
    bool controlsDisabled() const { return disabled_ > 0; }

signals:
    void afterScroll();
    void dataChanged();
    void stateChanged();
    void afterPost();
    void afterDelete();
    void afterOpen();
    void afterClose();

private:
    friend class Field;
    struct Impl;
    std::unique_ptr<Impl> d;
    Database* db_ = nullptr;
    QString table_, indexName_, indexFieldNames_, sql_, filter_;
    Params params_;
    bool filtered_ = false;
    bool readOnlyDs_ = false;
    bool hasRange_ = false;
    QVariantList rangeStart_, rangeEnd_;
    State state_ = State::Inactive;
    bool eof_ = true, bof_ = true, modified_ = false;
    int disabled_ = 0;
    bool heldScroll_ = false, heldChange_ = false;
    std::vector<std::unique_ptr<Field>> fields_;
    QList<FieldDef> calcDefs_;

    void requireActive() const;
    void requireBrowse(const char* what) const;
    void syncIfStale();
    void loadCurrent();
    void emitScroll();
    void emitChange();
    void setState(State s);
    QVariant currentValue(int index) const;
    void setBufferValue(int index, const QVariant& storedOrCalc);
    void rebuild(qint64 keepRowId);
    void buildFields();
    QVariantList rowKey(qint64 id);
    QVariantList rowKeyAt(int pos);
    void readRow(qint64 id, void* cells);
    void readFields(Statement& st, const QByteArray& mask, qint64 id, void* cells);
    QVariantList toKey(const QVariantList& values) const;
    int lowerBound(const QVariantList& key);
    void moveTo(int pos);
    void requireWritable() const;
    void startInsert();
};

}  // namespace pel::db
