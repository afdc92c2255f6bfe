#pragma once
// A small spreadsheet (.xlsx) writer over libxlsxwriter. Text cells are always written as strings:
// an account code "0012" keeps its leading zeros and a memo starting with "=" stays text, never a
// formula. Numbers carry an Excel number format ("#,##0", "0.00%" ...).
//
// Usage:
//   pel::sheet::Workbook book;
//   pel::sheet::Worksheet& ws = book.addSheet("元帳");
//   ws.writeText(0, 0, "0012");
//   ws.writeNumber(0, 1, 1234567, pel::sheet::CellFormat::number("#,##0"));
//   QString err;
//   if (!book.save("/path/out.xlsx", &err)) ... show err
#include <QColor>
#include <QDate>
#include <QString>

#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace pel::sheet {

struct CellFormat {
    enum class Align { General, Left, Center, Right };
    // Line styles of a cell frame, thinnest to thickest.
    enum class Line { Hair, Thin, Medium, Thick };

    bool bold = false;
    bool italic = false;
    bool strikeOut = false;
    QString fontName;        // empty: the workbook's default font
    double fontSize = 0;     // points; 0: default
    QColor fontColor;        // invalid: default
    QColor fill;             // invalid: no fill
    QString numberFormat;    // Excel number format; empty: General
    Align align = Align::General;
    bool wrap = false;
    bool border = false;     // a frame on all four sides, drawn as below
    Line borderLine = Line::Thin;
    QColor borderColor;      // invalid: automatic (black)

    static CellFormat number(const QString& fmt) {
        CellFormat f;
        f.numberFormat = fmt;
        return f;
    }
    static CellFormat boldText() {
        CellFormat f;
        f.bold = true;
        return f;
    }
    // A key that identifies equal formats, so that one libxlsxwriter format serves all of them.
    QString key() const;
    bool operator==(const CellFormat&) const = default;
};

class Workbook;

class Worksheet {
public:
    // Cells are counted from 0 (row 0, column 0 is A1).
    void writeText(int row, int col, const QString& text, const CellFormat& fmt = {});
    void writeNumber(int row, int col, double value, const CellFormat& fmt = {});
    // A date as a spreadsheet date; without a number format in fmt it shows as "yyyy/mm/dd".
    // An invalid date or one before 1900 is written as its text.
    void writeDate(int row, int col, const QDate& date, const CellFormat& fmt = {});
    // An empty cell that still carries a format (frame, fill).
    void writeBlank(int row, int col, const CellFormat& fmt);
    // Column width in character units as Excel shows them.
    void setColumnWidth(int col, double width);
    void setColumnWidth(int firstCol, int lastCol, double width);
    // Row height in points.
    void setRowHeight(int row, double points);
    // Keeps the rows above `row` and the columns left of `col` in view while scrolling.
    void freezePanes(int row, int col);
    // Prints the sheet across (landscape) or down (portrait, the default) the paper.
    void setLandscape(bool landscape);
    // The printed page header in Excel's header codes: "&L", "&C", "&R" start the left, centre
    // and right parts, "&A" is the sheet's name, "&P" the page number, "&&" a plain "&".
    // At most 255 characters; a longer header is left out with a warning.
    void setHeader(const QString& codes);

    QString name() const { return name_; }

private:
    friend class Workbook;
    Worksheet(Workbook* book, void* ws, const QString& name) : book_(book), ws_(ws), name_(name) {}
    void note(int err, const QString& what);

    Workbook* book_;
    void* ws_;  // lxw_worksheet*
    QString name_;
};

class Workbook {
public:
    // rowByRow: each row goes to the sheet's temporary file as soon as a later row is written, so
    // that a sheet of a million rows is never held (for exports of any length). Rows must then
    // be written in order (a cell above the last row written is lost with a warning), and texts
    // are kept in their cells rather than in the book's shared list; a spreadsheet shows the same.
    explicit Workbook(bool rowByRow = false);
    ~Workbook();
    Workbook(const Workbook&) = delete;
    Workbook& operator=(const Workbook&) = delete;

    // Adds a sheet. Names are made valid for Excel (at most 31 characters, no []:*?/\, unique);
    // an empty name becomes "Sheet<n>".
    Worksheet& addSheet(const QString& name = {});
    int sheetCount() const { return int(sheets_.size()); }
    Worksheet& sheet(int i) { return *sheets_.at(size_t(i)); }

    // Writes the workbook to path (an existing file is replaced only when writing succeeded).
    // On failure returns false and puts a Japanese message for the user in *error. A workbook
    // is saved once; a second save fails.
    // waiting, when given, is called about every 50 ms while the book is packed and copied (a
    // book of a million rows takes seconds): the caller keeps its window alive there. When it
    // answers false the save ends as soon as the packing does: false with *error empty, and
    // nothing written to path.
    bool save(const QString& path, QString* error = nullptr, const std::function<bool()>& waiting = {});

    // The first problem met while writing cells (a text too long for a cell, a row outside the
    // sheet), empty when none. Such a cell is written cut or skipped, and save() still succeeds.
    QString firstWarning() const { return warning_; }

private:
    friend class Worksheet;
    void* formatFor(const CellFormat& fmt);  // lxw_format*, nullptr for the default
    void* formatByKey(const CellFormat& fmt);  // the same, found or made by the format's key

    struct Impl;
    std::unique_ptr<Impl> d_;
    std::vector<std::unique_ptr<Worksheet>> sheets_;
    QString warning_;
};

// The rows a sheet holds.
inline constexpr int kSheetRows = 1048576;

// Excel's column letters for a 0-based column: 0 -> "A", 27 -> "AB".
QString columnName(int col);

}  // namespace pel::sheet
