#include "platform/sheet/Workbook.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QSet>
#include <QTemporaryDir>

#include <xlsxwriter.h>

#include <chrono>
#include <future>
#include <thread>

namespace pel::sheet {

namespace {

// Excel's limits: 1,048,576 rows, 16,384 columns, 32,767 characters in a cell.
constexpr int kMaxRows = kSheetRows;
constexpr int kMaxCols = 16384;
constexpr int kMaxCellChars = 32767;

lxw_color_t toLxw(const QColor& c) { return lxw_color_t((c.red() << 16) | (c.green() << 8) | c.blue()); }

QString sanitizeSheetName(QString n) {
    static const QString bad = QStringLiteral("[]:*?/\\");
    for (QChar& ch : n)
        if (bad.contains(ch)) ch = QLatin1Char('_');
    // Excel refuses a name that starts or ends with an apostrophe.
    while (n.startsWith(QLatin1Char('\''))) n.remove(0, 1);
    while (n.endsWith(QLatin1Char('\''))) n.chop(1);
    if (n.size() > 31) n = n.left(31);
    return n;
}

}  // namespace

QString CellFormat::key() const {
    return QStringLiteral("%1|%2|%3|%4|%5|%6|%7|%8|%9|%10|%11|%12|%13")
        .arg(bold)
        .arg(italic)
        .arg(fontName)
        .arg(fontSize)
        .arg(fontColor.isValid() ? fontColor.name() : QString())
        .arg(fill.isValid() ? fill.name() : QString())
        .arg(numberFormat)
        .arg(int(align))
        .arg(wrap)
        .arg(border)
        .arg(border ? int(borderLine) : 0)
        .arg(border && borderColor.isValid() ? borderColor.name() : QString())
        .arg(strikeOut);
}

QString columnName(int col) {
    QString s;
    ++col;
    while (col > 0) {
        int r = (col - 1) % 26;
        s.prepend(QChar('A' + r));
        col = (col - 1) / 26;
    }
    return s;
}

struct Workbook::Impl {
    QTemporaryDir tmp{QDir::tempPath() + "/pel-xlsx-XXXXXX"};
    QString tmpFile;
    QByteArray rowsFolder;  // kept for the book's life: libxlsxwriter may hold the pointer
    lxw_workbook* wb = nullptr;
    std::map<QString, lxw_format*> formats;
    // The formats met last, compared whole: a sheet of a million rows asks for the same few
    // formats for every cell, and making the key each time cost more than writing the cell.
    std::vector<std::pair<CellFormat, void*>> recent;
    QSet<QString> names;  // lower-case sheet names in use (Excel compares them ignoring case)
    bool saved = false;
};

Workbook::Workbook(bool rowByRow) : d_(std::make_unique<Impl>()) {
    d_->tmpFile = d_->tmp.path() + "/book.xlsx";
    if (!d_->tmp.isValid()) return;
    const QByteArray file = QFile::encodeName(d_->tmpFile);
    if (!rowByRow) {
        d_->wb = workbook_new(file.constData());
        return;
    }
    // The rows' temporary files go to the book's own temporary folder.
    d_->rowsFolder = QFile::encodeName(d_->tmp.path());
    lxw_workbook_options options{};
    options.constant_memory = LXW_TRUE;
    options.tmpdir = d_->rowsFolder.data();
    d_->wb = workbook_new_opt(file.constData(), &options);
}

Workbook::~Workbook() {
    // A workbook that was never saved still owns libxlsxwriter's memory; closing it writes the
    // temporary file, which the temporary folder then removes.
    if (d_->wb && !d_->saved) workbook_close(d_->wb);
}

Worksheet& Workbook::addSheet(const QString& name) {
    QString base = sanitizeSheetName(name.trimmed());
    if (base.isEmpty()) base = QStringLiteral("Sheet%1").arg(sheets_.size() + 1);
    QString n = base;
    for (int i = 2; d_->names.contains(n.toLower()); ++i) {
        QString suffix = QStringLiteral("(%1)").arg(i);
        n = base.left(31 - suffix.size()) + suffix;
    }
    d_->names.insert(n.toLower());
    lxw_worksheet* ws = nullptr;
    if (d_->wb && !d_->saved) ws = workbook_add_worksheet(d_->wb, n.toUtf8().constData());
    if (!ws && warning_.isEmpty()) warning_ = QStringLiteral("シート「%1」を追加できません。").arg(n);
    sheets_.push_back(std::unique_ptr<Worksheet>(new Worksheet(this, ws, n)));
    return *sheets_.back();
}

void* Workbook::formatFor(const CellFormat& f) {
    if (!d_->wb) return nullptr;
    for (const auto& [known, fmt] : d_->recent)
        if (known == f) return fmt;
    void* fmt = formatByKey(f);
    constexpr std::size_t kRecent = 8;
    if (d_->recent.size() == kRecent) d_->recent.erase(d_->recent.begin());
    d_->recent.emplace_back(f, fmt);
    return fmt;
}

void* Workbook::formatByKey(const CellFormat& f) {
    const QString k = f.key();
    if (k == CellFormat().key()) return nullptr;
    auto it = d_->formats.find(k);
    if (it != d_->formats.end()) return it->second;
    lxw_format* fmt = workbook_add_format(d_->wb);
    if (f.bold) format_set_bold(fmt);
    if (f.italic) format_set_italic(fmt);
    if (f.strikeOut) format_set_font_strikeout(fmt);
    if (!f.fontName.isEmpty()) format_set_font_name(fmt, f.fontName.toUtf8().constData());
    if (f.fontSize > 0) format_set_font_size(fmt, f.fontSize);
    if (f.fontColor.isValid()) format_set_font_color(fmt, toLxw(f.fontColor));
    if (f.fill.isValid()) {
        format_set_pattern(fmt, LXW_PATTERN_SOLID);
        format_set_bg_color(fmt, toLxw(f.fill));
    }
    if (!f.numberFormat.isEmpty()) format_set_num_format(fmt, f.numberFormat.toUtf8().constData());
    switch (f.align) {
        case CellFormat::Align::Left: format_set_align(fmt, LXW_ALIGN_LEFT); break;
        case CellFormat::Align::Center: format_set_align(fmt, LXW_ALIGN_CENTER); break;
        case CellFormat::Align::Right: format_set_align(fmt, LXW_ALIGN_RIGHT); break;
        case CellFormat::Align::General: break;
    }
    if (f.wrap) format_set_text_wrap(fmt);
    if (f.border) {
        switch (f.borderLine) {
            case CellFormat::Line::Hair: format_set_border(fmt, LXW_BORDER_HAIR); break;
            case CellFormat::Line::Thin: format_set_border(fmt, LXW_BORDER_THIN); break;
            case CellFormat::Line::Medium: format_set_border(fmt, LXW_BORDER_MEDIUM); break;
            case CellFormat::Line::Thick: format_set_border(fmt, LXW_BORDER_THICK); break;
        }
        if (f.borderColor.isValid()) format_set_border_color(fmt, toLxw(f.borderColor));
    }
    d_->formats.emplace(k, fmt);
    return fmt;
}

bool Workbook::save(const QString& path, QString* error, const std::function<bool()>& waiting) {
    auto fail = [&](const QString& why) {
        if (error) *error = QStringLiteral("ファイル「%1」を保存できませんでした。\n%2").arg(path, why);
        return false;
    };
    bool stopped = false;
    auto going = [&] {
        if (waiting && !stopped && !waiting()) stopped = true;
        return !stopped;
    };
    auto stop = [&] {
        if (error) error->clear();
        return false;
    };
    // A step that blocks for long (packing, the disk's flush) runs on a thread of its own while
    // the caller is told to wait; without a caller to tell, in place.
    auto aside = [&](auto step) {
        if (!waiting) return step();
        using R = decltype(step());
        std::promise<R> done;
        std::future<R> result = done.get_future();
        std::thread worker([&step, &done] { done.set_value(step()); });
        while (result.wait_for(std::chrono::milliseconds(50)) != std::future_status::ready) going();
        worker.join();
        return result.get();
    };
    if (!d_->wb || d_->saved) return fail(QStringLiteral("ブックが作成されていません。"));
    if (sheets_.empty()) addSheet();
    d_->saved = true;
    // Packing the sheets into the file takes seconds for a long book. Nothing else touches the
    // book meanwhile.
    const lxw_error rc = aside([wb = d_->wb] { return workbook_close(wb); });
    d_->wb = nullptr;
    if (rc != LXW_NO_ERROR) return fail(QString::fromUtf8(lxw_strerror(rc)));
    if (!going()) return stop();

    QFile in(d_->tmpFile);
    if (!in.open(QIODevice::ReadOnly)) return fail(in.errorString());
    // Written beside the target and renamed over it, so that a failed export never leaves a
    // half-written file in place of a good one; copied a piece at a time (a book may be large).
    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly)) return fail(out.errorString());
    QByteArray piece;
    while (!(piece = in.read(1 << 20)).isEmpty()) {
        if (!going()) {
            out.cancelWriting();
            return stop();
        }
        if (out.write(piece) != piece.size()) {
            out.cancelWriting();
            return fail(out.errorString());
        }
    }
    if (in.error() != QFileDevice::NoError) {
        out.cancelWriting();
        return fail(in.errorString());
    }
    in.close();
    // The file is flushed to the disk as it is committed (on a disk other work keeps busy a long
    // book's flush takes seconds) and the packed copy let go, each while the caller waits; nothing
    // else touches the file meanwhile.
    if (!going()) {
        out.cancelWriting();
        return stop();
    }
    if (!aside([&out] { return out.commit(); })) return fail(out.errorString());
    going();
    aside([this] { return QFile::remove(d_->tmpFile); });
    going();
    return true;
}

void Worksheet::note(int err, const QString& what) {
    if (err == LXW_NO_ERROR || !book_->warning_.isEmpty()) return;
    book_->warning_ = QStringLiteral("%1: %2").arg(what, QString::fromUtf8(lxw_strerror(lxw_error(err))));
}

static bool inSheet(int row, int col) { return row >= 0 && row < kMaxRows && col >= 0 && col < kMaxCols; }

void Worksheet::writeText(int row, int col, const QString& text, const CellFormat& fmt) {
    if (!ws_) return;
    if (!inSheet(row, col)) {
        note(LXW_ERROR_WORKSHEET_INDEX_OUT_OF_RANGE, columnName(qMax(col, 0)) + QString::number(row + 1));
        return;
    }
    QString t = text;
    if (t.size() > kMaxCellChars) {
        note(LXW_ERROR_MAX_STRING_LENGTH_EXCEEDED, columnName(col) + QString::number(row + 1));
        t = t.left(kMaxCellChars);
        if (t.back().isHighSurrogate()) t.chop(1);
    }
    auto* f = static_cast<lxw_format*>(book_->formatFor(fmt));
    lxw_error rc;
    // An empty string is a blank cell to Excel; keep the format (frame) all the same.
    if (t.isEmpty())
        rc = f ? worksheet_write_blank(static_cast<lxw_worksheet*>(ws_), lxw_row_t(row), lxw_col_t(col), f)
               : LXW_NO_ERROR;
    else
        rc = worksheet_write_string(static_cast<lxw_worksheet*>(ws_), lxw_row_t(row), lxw_col_t(col),
                                    t.toUtf8().constData(), f);
    note(rc, columnName(col) + QString::number(row + 1));
}

void Worksheet::writeNumber(int row, int col, double value, const CellFormat& fmt) {
    if (!ws_) return;
    if (!inSheet(row, col)) {
        note(LXW_ERROR_WORKSHEET_INDEX_OUT_OF_RANGE, columnName(qMax(col, 0)) + QString::number(row + 1));
        return;
    }
    auto* f = static_cast<lxw_format*>(book_->formatFor(fmt));
    note(worksheet_write_number(static_cast<lxw_worksheet*>(ws_), lxw_row_t(row), lxw_col_t(col), value, f),
         columnName(col) + QString::number(row + 1));
}

void Worksheet::writeDate(int row, int col, const QDate& date, const CellFormat& fmt) {
    if (!ws_) return;
    if (!date.isValid() || date.year() < 1900 || date.year() > 9999) {
        writeText(row, col, date.isValid() ? date.toString(QStringLiteral("yyyy/MM/dd")) : QString(), fmt);
        return;
    }
    if (!inSheet(row, col)) {
        note(LXW_ERROR_WORKSHEET_INDEX_OUT_OF_RANGE, columnName(qMax(col, 0)) + QString::number(row + 1));
        return;
    }
    CellFormat f = fmt;
    if (f.numberFormat.isEmpty()) f.numberFormat = QStringLiteral("yyyy/mm/dd");
    lxw_datetime dt{date.year(), date.month(), date.day(), 0, 0, 0};
    note(worksheet_write_datetime(static_cast<lxw_worksheet*>(ws_), lxw_row_t(row), lxw_col_t(col), &dt,
                                  static_cast<lxw_format*>(book_->formatFor(f))),
         columnName(col) + QString::number(row + 1));
}

void Worksheet::writeBlank(int row, int col, const CellFormat& fmt) {
    if (!ws_ || !inSheet(row, col)) return;
    auto* f = static_cast<lxw_format*>(book_->formatFor(fmt));
    if (f) worksheet_write_blank(static_cast<lxw_worksheet*>(ws_), lxw_row_t(row), lxw_col_t(col), f);
}

void Worksheet::setColumnWidth(int col, double width) { setColumnWidth(col, col, width); }

void Worksheet::setColumnWidth(int firstCol, int lastCol, double width) {
    if (!ws_ || firstCol < 0 || lastCol < firstCol || lastCol >= kMaxCols) return;
    note(worksheet_set_column(static_cast<lxw_worksheet*>(ws_), lxw_col_t(firstCol), lxw_col_t(lastCol), width,
                              nullptr),
         columnName(firstCol));
}

void Worksheet::setRowHeight(int row, double points) {
    if (!ws_ || row < 0 || row >= kMaxRows) return;
    note(worksheet_set_row(static_cast<lxw_worksheet*>(ws_), lxw_row_t(row), points, nullptr),
         QString::number(row + 1));
}

void Worksheet::freezePanes(int row, int col) {
    if (!ws_ || !inSheet(row, col)) return;
    worksheet_freeze_panes(static_cast<lxw_worksheet*>(ws_), lxw_row_t(row), lxw_col_t(col));
}

void Worksheet::setLandscape(bool landscape) {
    if (!ws_) return;
    if (landscape) worksheet_set_landscape(static_cast<lxw_worksheet*>(ws_));
    else worksheet_set_portrait(static_cast<lxw_worksheet*>(ws_));
}

void Worksheet::setHeader(const QString& codes) {
    if (!ws_) return;
    note(worksheet_set_header(static_cast<lxw_worksheet*>(ws_), codes.toUtf8().constData()),
         QStringLiteral("ヘッダー"));
}

}  // namespace pel::sheet
