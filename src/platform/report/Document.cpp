/*
 * Turns prepared pages into output. resolvePageNumbers fills in page-number texts once every page
 * exists. After that, each page can be flattened to plain text, painted at any resolution, printed
 * on a paged device, written as a PDF or laid out as spreadsheet rows. Item rectangles are in
 * millimetres and renderPage scales them by dpi/25.4, so pageImage, print and the PDF export share
 * one drawing routine. print sets each page's layout before that page starts, and exportPdf drives
 * print on an in-memory PDF writer before writing the bytes to disk in one step.
 */
#include "platform/report/Document.h"
#include "platform/text/Today.h"

#include <QBuffer>
#include <QDate>
#include <QFontDatabase>
#include <QMap>
#include <QPageLayout>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>
#include <QTime>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>

#include "platform/sheet/Workbook.h"

namespace pel::report {

namespace {

// Memos keep a small gap between their frame and the text, as the designer draws them.
constexpr double kTextGapMm = 0.5;

// Evaluation context for deferred page-number texts. resolvePageNumbers sets the four counters
// before evaluating each page; field and aggregate lookups give an invalid QVariant, which
// formatValue turns into empty text.
class PageContext : public EvalContext {
public:
    // page counts within the segment, pageAbs is offset by firstPageNumber, total is the segment's
    // page count and totalAbs is the last absolute number; with firstPageNumber 5 and three pages,
    // pageAbs runs 5, 6, 7 and totalAbs is 7.
    int page = 1, pageAbs = 1, total = 1, totalAbs = 1;
    QVariant field(const QString&, const QString&) override { return {}; }
    // The parser lower-cases variable names, so [PAGE#] arrives here as "page#"; any name not
    // listed gives an invalid QVariant and prints as nothing.
    QVariant variable(const QString& n) override {
        if (n == "page") return page;
        if (n == "page#") return pageAbs;
        if (n == "totalpages") return total;
        if (n == "totalpages#") return totalAbs;
        if (n == "date") return pel::text::today();
        if (n == "time") return QTime::currentTime().toString("hh:mm:ss");
        return {};
    }
    QVariant aggregate(const Node*) override { return {}; }
};

// Zero numbers become empty text when hiding zeros; a date with no format prints as yyyy/MM/dd;
// every other case goes through formatValue.
QString valueText(const QVariant& v, const DisplayFormat& f, bool hideZeros) {
    if (hideZeros && isZeroNumber(v)) return QString();
    if (v.typeId() == QMetaType::QDate && f.isEmpty()) return v.toDate().toString("yyyy/MM/dd");
    return formatValue(v, f);
}

// Margins are zero so item millimetre coordinates map straight onto the page. For Custom paper a
// landscape page's size is transposed before building the QPageSize, and the Landscape orientation
// then swaps width and height back for the painted page.
QPageLayout layoutFor(const PreparedPage& pg) {
    QPageSize size = pg.paper == QPageSize::Custom
                         ? QPageSize(pg.orientation == Orientation::Landscape ? pg.size.transposed() : pg.size,
                                     QPageSize::Millimeter, QString(), QPageSize::ExactMatch)
                         : QPageSize(pg.paper);
    return QPageLayout(size,
                       pg.orientation == Orientation::Landscape ? QPageLayout::Landscape : QPageLayout::Portrait,
                       QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
}

}  // namespace

// The checks run in order and the first match wins. "MS 明朝" hits the Mincho test; "MS ゴシック"
// reaches the fixed-pitch Gothic test; anything unmatched gets the default Gothic family.
QString fontFamilyFor(const QString& name) {
    const QString n = name.toLower();
    if (n.contains("ipaexmincho") || n.contains("ipaex明朝")) return "IPAexMincho";
    if (n.contains("ipaexgothic") || n.contains("ipaexゴシック")) return "IPAexGothic";
    if (n == "ipagothic" || n == "ipaゴシック") return "IPAGothic";
    // Serif-like names are tested before any Gothic test, so a name carrying both a serif word and
    // "gothic" maps to Mincho.
    if (n.contains("明朝") || n.contains("mincho") || n.contains("serif") || n.contains("times")) return "IPAexMincho";
    // Fixed-pitch Gothic faces: names are lined up with blanks in them, so keep one fixed pitch.
    const bool proportional = n.contains(u'ｐ') || n.contains("pgothic") || n.contains("p gothic") ||
                              n.contains("pゴシック") || n.contains("p ゴシック");
    // Only Gothic names that also carry an MS or IPA marker and no proportional marker get the
    // fixed-pitch family. "ＭＳ Ｐゴシック" lower-cases to contain 'ｐ', so it counts as proportional and
    // falls to the default.
    if ((n.contains("ゴシック") || n.contains("gothic")) && !proportional &&
        (n.contains("ms") || n.contains("ｍｓ") || n.contains("ipa")))
        return "IPAGothic";
    // Courier and monospace names share the fixed-pitch Gothic family.
    if (n.contains("courier") || n.contains("mono")) return "IPAGothic";
    return "IPAexGothic";
}

void Document::clear() {
    pages.clear();
    // Resetting the counter makes the next nextSegment() return 1 again.
    segmentCounter_ = 0;
}

// Two passes: first count pages per segment, then walk the pages in order, numbering within each
// segment. Segments [1, 1, 2] with firstPageNumber 1 give page 1, 2, 1, total 2, 2, 1, pageAbs 1,
// 2, 3 and totalAbs 3.
void Document::resolvePageNumbers() {
    std::map<int, int> segCount;
    for (const auto& p : pages) segCount[p.segment]++;
    std::map<int, int> segSeen;
    PageContext ctx;
    ctx.totalAbs = firstPageNumber - 1 + int(pages.size());
    for (size_t i = 0; i < pages.size(); ++i) {
        PreparedPage& pg = pages[i];
        ctx.page = ++segSeen[pg.segment];
        ctx.total = segCount[pg.segment];
        ctx.pageAbs = firstPageNumber + int(i);
        for (Item& it : pg.items) {
            // Only items carrying a compiled deferred text are rebuilt; literal parts are appended
            // as they are, expression parts are evaluated and formatted with the item's own format
            // and zero hiding.
            if (!it.deferred) continue;
            QString s;
            for (const TextPart& part : it.deferred->parts)
                s += part.expr ? valueText(evaluate(part.expr.get(), ctx), it.format, it.hideZeros) : part.literal;
            // CRLF becomes a single LF, so drawText does not see an extra break between lines.
            s.replace(QLatin1String("\r\n"), QLatin1String("\n"));
            it.text = s;
        }
    }
}

// Items whose tops lie within 0.5 mm share one output line, joined by spaces, and lines are joined
// by newlines. Empty texts and non-text items are skipped, and an out-of-range page gives an empty
// string.
QString Document::pageText(int page) const {
    if (page < 0 || page >= pageCount()) return QString();
    std::vector<const Item*> items;
    for (const Item& it : pages[size_t(page)].items)
        if (it.kind == Item::Kind::Text && !it.text.isEmpty()) items.push_back(&it);
    // The stable sort keeps the page's item order for items with equal keys; tops within 0.5 mm of
    // each other are ordered by their left edge instead.
    std::stable_sort(items.begin(), items.end(), [](const Item* a, const Item* b) {
        if (std::fabs(a->rect.top() - b->rect.top()) > 0.5) return a->rect.top() < b->rect.top();
        return a->rect.left() < b->rect.left();
    });
    QString out;
    // The far-off start value makes the first item always open a line, and the isEmpty test keeps
    // a newline from being written before it.
    double lineTop = -1000;
    for (const Item* it : items) {
        // Items are compared with the top of the line's first item, so a row stays one line while
        // its items sit within 0.5 mm of that first top.
        if (std::fabs(it->rect.top() - lineTop) > 0.5) {
            if (!out.isEmpty()) out += '\n';
            lineTop = it->rect.top();
        } else {
            out += ' ';
        }
        out += it->text;
    }
    return out;
}

void Document::renderPage(QPainter& p, int page, double dpi) const {
    if (page < 0 || page >= pageCount()) return;
    // Millimetres to device pixels: at 300 dpi f is about 11.81, so a 10 mm rectangle becomes
    // about 118 pixels.
    const double f = dpi / 25.4;
    auto px = [f](const QRectF& r) { return QRectF(r.x() * f, r.y() * f, r.width() * f, r.height() * f); };
    auto pen = [f](const QColor& c, double mm) {
        QPen pn(c.isValid() ? c : QColor(Qt::black));
        // A 0.5 pixel floor keeps hairlines visible at low resolutions; flat caps stop lines from
        // running past the rectangle's corners.
        pn.setWidthF(std::max(mm * f, 0.5));
        pn.setCapStyle(Qt::FlatCap);
        return pn;
    };
    p.save();
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setRenderHint(QPainter::TextAntialiasing, true);
    for (const Item& it : pages[size_t(page)].items) {
        const QRectF r = px(it.rect);
        switch (it.kind) {
            case Item::Kind::Shape: {
                // A lineWidth of zero or less draws no outline; an invalid fill color leaves the
                // shape unfilled.
                p.setPen(it.lineWidth > 0 ? pen(it.lineColor, it.lineWidth) : QPen(Qt::NoPen));
                p.setBrush(it.color.isValid() ? QBrush(it.color) : QBrush(Qt::NoBrush));
                switch (it.shape) {
                    case ShapeKind::Rectangle: p.drawRect(r); break;
                    // Corner radius is 2 mm whatever the resolution.
                    case ShapeKind::RoundRect: p.drawRoundedRect(r, 2 * f, 2 * f); break;
                    case ShapeKind::Ellipse: p.drawEllipse(r); break;
                    case ShapeKind::Diagonal1: p.drawLine(r.topLeft(), r.bottomRight()); break;
                    case ShapeKind::Diagonal2: p.drawLine(r.bottomLeft(), r.topRight()); break;
                }
                break;
            }
            case Item::Kind::Line:
                p.setPen(pen(it.lineColor, it.lineWidth));
                // Lines use the Item.rect convention: from the top-left corner to the bottom-right
                // corner.
                p.drawLine(r.topLeft(), r.bottomRight());
                break;
            case Item::Kind::Image: {
                if (it.image.isNull()) break;
                QRectF target = r;
                if (it.keepAspect) {
                    // With keepAspect the image is fitted inside the rectangle and centred. A
                    // 200×100 image in a 50×50 rectangle becomes 50×25, placed 12.5 units down.
                    QSizeF s = QSizeF(it.image.size()).scaled(r.size(), Qt::KeepAspectRatio);
                    target = QRectF(r.center().x() - s.width() / 2, r.center().y() - s.height() / 2, s.width(),
                                    s.height());
                }
                p.drawImage(target, it.image);
                break;
            }
            case Item::Kind::Text: {
                if (it.fill.isValid()) p.fillRect(r, it.fill);
                if (!it.text.isEmpty()) {
                    p.setFont(it.font);
                    p.setPen(it.textColor.isValid() ? it.textColor : QColor(Qt::black));
                    // The text is inset by 0.5 mm at the left and right only, while the fill and
                    // frame use the full rectangle.
                    QRectF tr = r.adjusted(kTextGapMm * f, 0, -kTextGapMm * f, 0);
                    int flags = int(it.align);
                    QString t = it.text;
                    // Vertical text puts one character on each line and centres the lines
                    // horizontally, keeping only the vertical part of the alignment; word wrap
                    // does not apply to it.
                    if (it.vertical) {
                        QStringList chars;
                        for (QChar c : it.text) chars << QString(c);
                        t = chars.join('\n');
                        flags = int((it.align & Qt::AlignVertical_Mask) | Qt::AlignHCenter);
                    } else if (it.wordWrap) {
                        flags |= Qt::TextWordWrap;
                    }
                    p.drawText(tr, flags, t);
                }
                // The frame is drawn after the text, so the border lines lie on top of it.
                if (it.frame.any()) {
                    p.setPen(pen(it.frame.color, it.frame.width));
                    if (it.frame.top) p.drawLine(r.topLeft(), r.topRight());
                    if (it.frame.bottom) p.drawLine(r.bottomLeft(), r.bottomRight());
                    if (it.frame.left) p.drawLine(r.topLeft(), r.bottomLeft());
                    if (it.frame.right) p.drawLine(r.topRight(), r.bottomRight());
                }
                break;
            }
        }
    }
    p.restore();
}

QImage Document::pageImage(int page, double dpi) const {
    if (page < 0 || page >= pageCount()) return QImage();
    // The image is sized by rounding up. An A4 width of 210 mm at 96 dpi is about 793.7 pixels and
    // becomes 794.
    const QSizeF mm = pages[size_t(page)].size;
    QImage img(int(std::ceil(mm.width() / 25.4 * dpi)), int(std::ceil(mm.height() / 25.4 * dpi)),
               QImage::Format_RGB32);
    img.setDotsPerMeterX(int(std::lround(dpi / 0.0254)));
    img.setDotsPerMeterY(int(std::lround(dpi / 0.0254)));
    // Format_RGB32 starts with unset pixels, so the page is filled with white before drawing.
    img.fill(Qt::white);
    QPainter p(&img);
    renderPage(p, page, dpi);
    p.end();
    return img;
}

// Page numbers are 1-based and inclusive. Zero or less means the first or the last page, and
// toPage is clamped to the page count. An empty document or an empty range returns true without
// painting.
bool Document::print(QPagedPaintDevice& device, int fromPage, int toPage, Progress* progress) const {
    if (pages.empty()) return true;
    int from = fromPage <= 0 ? 1 : fromPage;
    int to = toPage <= 0 ? pageCount() : std::min(toPage, pageCount());
    if (from > to) return true;
    if (progress) progress->start(QStringLiteral("印刷しています"), to - from + 1);
    // The first page's layout must be set before QPainter begins on the device. Each later page
    // sets its own layout before newPage, so mixed paper sizes and orientations print correctly.
    device.setPageLayout(layoutFor(pages[size_t(from - 1)]));
    QPainter p(&device);
    bool ok = true;
    for (int i = from; i <= to; ++i) {
        if (i > from) {
            device.setPageLayout(layoutFor(pages[size_t(i - 1)]));
            device.newPage();
        }
        // One scale factor from logicalDpiX serves both axes in renderPage.
        renderPage(p, i - 1, device.logicalDpiX());
        // step receives the number of pages done so far; a false answer stops printing, but the
        // painter is still ended and the progress is closed.
        if (progress && !progress->step(i - from + 1)) {
            ok = false;
            break;
        }
    }
    p.end();
    if (progress) progress->end();
    return ok;
}

// The PDF is built in memory at 600 dpi. The writer is destroyed at the end of the inner block,
// which finishes the PDF before its bytes are copied. A cancelled export returns before the target
// path is touched.
bool Document::exportPdf(const QString& path, QString* error, const QString& title, Progress* progress) const {
    QBuffer buf;
    buf.open(QIODevice::WriteOnly);
    {
        QPdfWriter w(&buf);
        w.setResolution(600);
        w.setCreator(QStringLiteral("Pelmora"));
        if (!title.isEmpty()) w.setTitle(title);
        if (pages.empty()) {
            // An empty report still gives a valid file with one blank page.
            QPainter p(&w);
            p.end();
        } else if (!print(w, 0, 0, progress)) {
            if (error) *error = cancelledMessage();
            return false;
        }
    }
    buf.close();
    QSaveFile out(path);
    // A failure to open, a short write or a failed commit all report the path with QSaveFile's
    // error text; QSaveFile replaces the target only on commit.
    if (!out.open(QIODevice::WriteOnly) || out.write(buf.data()) != buf.data().size() || !out.commit()) {
        if (error) *error = QStringLiteral("ファイル「%1」を保存できませんでした。\n%2").arg(path, out.errorString());
        return false;
    }
    return true;
}

bool Document::exportXlsx(const QString& path, QString* error, const QString& sheetName, Progress* progress) const {
    // One spreadsheet row per printed row; columns by the left edges of the memos. Headings that
    // repeat on every page and the page footers are left out.
    struct Cell {
        const Item* item;
        int page;
        double top;
    };
    std::vector<Cell> cells;
    // Left edges are stored as rounded half-millimetre counts, so 10.0 mm and 10.2 mm both round
    // to 20 and share one column.
    std::set<long> lefts;  // 0.5 mm steps
    for (size_t p = 0; p < pages.size(); ++p)
        for (const Item& it : pages[p].items) {
            if (it.kind != Item::Kind::Text || it.repeated) continue;
            // Empty texts are dropped unless they carry a number, so numeric cells survive even
            // when zero hiding has blanked their text.
            if (it.text.isEmpty() && !it.isNumber) continue;
            cells.push_back({&it, int(p), it.rect.top()});
            lefts.insert(std::lround(it.rect.left() * 2));
        }
    // Cells are ordered by page, then by exact top, then by left edge; rows are formed from this
    // order below.
    std::stable_sort(cells.begin(), cells.end(), [](const Cell& a, const Cell& b) {
        if (a.page != b.page) return a.page < b.page;
        if (a.top != b.top) return a.top < b.top;
        return a.item->rect.left() < b.item->rect.left();
    });
    std::vector<long> cols(lefts.begin(), lefts.end());
    auto colOf = [&](const Item* it) {
        // lower_bound finds the item's own left edge, because every edge was inserted into lefts
        // above.
        return int(std::lower_bound(cols.begin(), cols.end(), std::lround(it->rect.left() * 2)) - cols.begin());
    };

    sheet::Workbook book;
    sheet::Worksheet& ws = book.addSheet(sheetName.isEmpty() ? QStringLiteral("Sheet1") : sheetName);
    for (size_t c = 0; c < cols.size(); ++c) {
        // A column's width is the gap to the next column's left edge, and the last column gets 25
        // mm. Half the millimetres is used, clamped to 2–80: a 30 mm gap gives a width of 15.
        double widthMm = c + 1 < cols.size() ? (cols[c + 1] - cols[c]) / 2.0 : 25.0;
        ws.setColumnWidth(int(c), std::clamp(widthMm / 2.0, 2.0, 80.0));
    }
    int row = -1;
    int lastPage = -1;
    double lineTop = 0;
    std::set<int> used;
    if (progress) progress->start(QStringLiteral("Excel ファイルに出力しています"), pageCount());
    for (const Cell& c : cells) {
        // Progress advances once per page change with the 0-based page index. A stop ends the
        // progress, sets the message and returns without saving a file.
        if (progress && c.page != lastPage && !progress->step(c.page)) {
            progress->end();
            if (error) *error = cancelledMessage();
            return false;
        }
        // One row per printed line: a band with memos on two lines (a date over a voucher
        // number) gives two rows, lists printed side by side share their rows.
        if (c.page != lastPage || c.top > lineTop + 1.0) {
            ++row;
            lastPage = c.page;
            lineTop = c.top;
            used.clear();
        }
        const Item* it = c.item;
        int col = colOf(it);
        while (used.count(col)) ++col;
        used.insert(col);
        sheet::CellFormat fmt;
        fmt.bold = it->font.bold();
        // Numbers are written as values with their spreadsheet format rather than as their printed
        // text; bold is copied from the font for both kinds.
        if (it->isNumber) {
            fmt.numberFormat = it->excelFormat;
            ws.writeNumber(row, col, it->number, fmt);
        } else {
            ws.writeText(row, col, it->text, fmt);
        }
    }
    if (progress) progress->end();
    return book.save(path, error);
}

}  // namespace pel::report
