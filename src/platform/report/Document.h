#pragma once
// A prepared report: pages of positioned items (in millimetres), ready to preview, print or
// export. Several templates may be prepared into one document one after another; pages are then
// numbered continuously ([PAGE#]) while [PAGE] counts within each template or page-number group.
#include <QFont>
#include <QImage>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QVariant>

#include <memory>
#include <vector>

#include "platform/report/Expr.h"
#include "platform/report/Progress.h"
#include "platform/report/Template.h"

class QPainter;
class QPagedPaintDevice;

namespace pel::report {

struct Item {
    enum class Kind { Text, Shape, Line, Image } kind = Kind::Text;
    QRectF rect;  // mm on the page; a line runs from rect.topLeft() to rect.bottomRight()

    // Text
    QString text;
    QFont font;
    QColor textColor = Qt::black;
    Qt::Alignment align = Qt::AlignLeft | Qt::AlignTop;
    bool wordWrap = true;
    bool vertical = false;
    Frame frame;
    QColor fill;

    // Shape and line
    ShapeKind shape = ShapeKind::Rectangle;
    QColor color;
    double lineWidth = 0.1;
    QColor lineColor = Qt::black;

    // Image
    QImage image;
    bool keepAspect = true;

    // Page-number texts, finished when the pages are known.
    std::shared_ptr<const CompiledText> deferred;
    DisplayFormat format;
    bool hideZeros = false;

    // Spreadsheet export
    bool isNumber = false;
    double number = 0;
    QString excelFormat;
    bool repeated = false; // page headers after the first page, reprinted group headers, page footers
};

struct PreparedPage {
    QSizeF size;  // mm
    QPageSize::PageSizeId paper = QPageSize::A4;
    Orientation orientation = Orientation::Portrait;
    std::vector<Item> items;
    int segment = 0;  // [PAGE] and [TOTALPAGES] count within a segment
    QString templateName;
};

class Document {
public:
    std::vector<PreparedPage> pages;
    // The number of the first page for [PAGE#] and [TOTALPAGES#] (a start-page option).
    int firstPageNumber = 1;

    int pageCount() const { return int(pages.size()); }
    void clear();

    // Fills in the page numbers and counts of every page-number text. The report calls it after
    // each prepare; call it again after changing firstPageNumber.
    void resolvePageNumbers();

    // The plain text of one page (items top to bottom, left to right), for tests and searching.
    QString pageText(int page) const;

    // Draws one page on a painter whose device has the given resolution (dots per inch).
    void renderPage(QPainter& p, int page, double dpi) const;
    QImage pageImage(int page, double dpi) const;

    // Exports; on failure false with a Japanese message in *error. The file is written beside
    // its target and renamed over it, so a failed export leaves no half-written file.
    // With a progress, each page is a step, and a stop leaves no file.
    bool exportPdf(const QString& path, QString* error = nullptr, const QString& title = {},
                   Progress* progress = nullptr) const;
    bool exportXlsx(const QString& path, QString* error = nullptr, const QString& sheetName = {},
                    Progress* progress = nullptr) const;
    // Prints pages from..to (1-based, inclusive; 0 for all) on a paged device (a QPrinter).
    // Returns false when the user stopped it through progress.
    bool print(QPagedPaintDevice& device, int fromPage = 0, int toPage = 0, Progress* progress = nullptr) const;

    int nextSegment() { return ++segmentCounter_; }
    int currentSegment() const { return segmentCounter_; }

private:
    int segmentCounter_ = 0;
};

// The installed font family that stands for a template's font name: the IPAex Mincho for Mincho
// faces, the fixed-pitch IPA Gothic for fixed-pitch Gothic faces, the IPAex Gothic otherwise.
QString fontFamilyFor(const QString& templateFontName);

}  // namespace pel::report
