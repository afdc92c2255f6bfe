#pragma once
// The report template: pages, bands and objects, loaded from a JSON file (units in millimetres).
// The print screens find objects and bands by name (ignoring case) and change them before the
// report is prepared; the objects keep what the last print set, as the screens expect.
//
// File layout (one template per file under reports/):
// { "name": "frxReport1",
//   "pages": [ { "name": "page1", "paper": "A4" | "A3" | "A5" | "B5" | "custom",
//                "width": 210, "height": 297,            // custom paper only
//                "orientation": "portrait" | "landscape",
//                "margins": [left, top, right, bottom],
//                "columns": 1, "columnWidth": 0, "columnGap": 0,
//                "font": { "name": "IPAexMincho", "size": 9 },
//                "bands": [ { "kind": "masterData", "name": "MasterData1", "height": 5,
//                             "dataset": "frxDBDataset1", "objects": [ ... ] }, ... ] } ] }
// Band kinds: reportTitle, pageHeader, header (column header of the data), groupHeader,
//   masterData, detailData, child, groupFooter, footer, summary, pageFooter.
// Object kinds: memo, sysMemo, shape, line, picture, subReport (with its own "bands").
#include <QColor>
#include <QFont>
#include <QPageSize>
#include <QRectF>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

#include "platform/report/Format.h"

namespace pel::report {

// Report units of the templates' own designer: 3.7795 to the millimetre.
constexpr double kUnitsPerMm = 3.7795;
inline double unitsToMm(double units) { return units / kUnitsPerMm; }

struct FontSpec {
    QString name;  // empty: the band's (and then the page's) font
    double size = 0;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    QColor color;  // invalid: inherited (black)
    bool isSet() const { return !name.isEmpty() || size > 0 || bold || italic || underline || color.isValid(); }
};

struct Frame {
    bool left = false, top = false, right = false, bottom = false;
    double width = 0.1;  // mm
    QColor color = Qt::black;
    bool any() const { return left || top || right || bottom; }
    void setAll(bool on) { left = top = right = bottom = on; }
};

enum class ObjectKind { Memo, SysMemo, Shape, Line, Picture, SubReport };
enum class ShapeKind { Rectangle, RoundRect, Ellipse, Diagonal1, Diagonal2 };  // Diagonal1: top-left to bottom-right
enum class StretchMode { None, Actual, MaxHeight };  // Actual: grow with the text; MaxHeight: to the band's height

struct Band;

// What a print screen or a hook may change on an object (everything but its sub-report bands),
// copyable so that the layout can put an object back as a hook left it.
struct ObjectProps {
    ObjectKind kind = ObjectKind::Memo;
    QString name;
    double x = 0, y = 0, width = 0, height = 0;  // mm, relative to the band
    bool visible = true;

    // Memo
    QString text;        // literal text with [expressions]
    QString dataSet;     // with dataField: the memo shows that field (dataSet empty: the band's)
    QString dataField;
    FontSpec font;
    Qt::Alignment align = Qt::AlignLeft | Qt::AlignTop;
    bool wordWrap = true;
    Frame frame;
    QColor fill;         // invalid: transparent
    DisplayFormat format;
    bool hideZeros = false;
    bool suppressRepeated = false;
    bool vertical = false;  // Japanese vertical writing, top to bottom
    // One line whatever its length: a text wider than the memo is printed in a font made smaller
    // until it fits (down to a floor of 5 points, past which it is cut at the memo's edge).
    bool shrinkToFit = false;
    StretchMode stretch = StretchMode::None;

    // Shape, line
    ShapeKind shape = ShapeKind::Rectangle;
    QColor color;           // shape fill colour (the templates' "Color"); invalid: none
    double lineWidth = 0.1; // mm
    QColor lineColor = Qt::black;

    // Picture
    QString file;           // relative to the template's folder
    bool keepAspect = true;

    QRectF rect() const { return QRectF(x, y, width, height); }
    // The memo's text as printed before expressions are evaluated (the data field when bound).
    QString sourceText(const QString& bandDataSet) const;
};

struct Object : ObjectProps {
    // Sub-report: its own bands, laid out at the object's position.
    std::vector<std::unique_ptr<Band>> bands;
};

enum class BandKind {
    ReportTitle, PageHeader, Header, GroupHeader, MasterData, DetailData, Child, GroupFooter, Footer, Summary,
    PageFooter
};

// A band's own settings (everything but its objects), copyable like ObjectProps.
struct BandProps {
    BandKind kind = BandKind::MasterData;
    QString name;
    double height = 0;  // mm
    bool visible = true;
    QString dataSet;     // master and detail data
    QString condition;   // group header: the expression whose change starts a group
    QString child;       // name of the child band printed after this one
    QString group;       // group footer: its header's name (empty: paired by order)
    bool startNewPage = false;
    bool reprintOnNewPage = false;   // group header / header: again at the top of every page
    // Group header: the group (header, rows, footer) starts a new page rather than split, unless
    // it is taller than a page. Other bands: the band with its child bands (a master band: with
    // its detail rows) likewise.
    bool keepTogether = false;
    bool resetPageNumbers = false;   // group header: [PAGE] and [TOTALPAGES] count from each group
    bool printOnFirstPage = true;    // page header / footer
    bool printOnLastPage = true;     // page footer
    bool stretch = false;            // height follows the tallest object
    int rows = 0;                    // master data without data set: prints this many times
    FontSpec font;                   // the memos take the band's font where they set none
};

struct Band : BandProps {
    std::vector<std::unique_ptr<Object>> objects;

    Object* object(const QString& name) const;
};

enum class Orientation { Portrait, Landscape };

struct Page {
    QString name;
    QPageSize::PageSizeId paper = QPageSize::A4;
    double customWidth = 210, customHeight = 297;  // mm, portrait, for paper Custom
    Orientation orientation = Orientation::Portrait;
    double leftMargin = 10, topMargin = 10, rightMargin = 10, bottomMargin = 10;
    int columns = 1;
    double columnWidth = 0;  // 0: the usable width shared out
    double columnGap = 0;
    bool visible = true;
    bool resetPageNumbers = false;  // [PAGE] counts from 1 again where this page starts
    FontSpec font;
    std::vector<std::unique_ptr<Band>> bands;

    // Paper size in mm, oriented.
    QSizeF paperSize() const;
    Band* band(const QString& name) const;
};

class Template {
public:
    Template() = default;
    Template(const Template&) = delete;
    Template& operator=(const Template&) = delete;

    // Reads a template file; on failure returns false with a Japanese message in *error.
    bool load(const QString& path, QString* error = nullptr);
    bool loadJson(const QByteArray& json, QString* error = nullptr, const QString& baseDir = {});

    QString name;
    QString baseDir;  // where relative picture files are looked up
    std::vector<std::unique_ptr<Page>> pages;

    // Lookups by name, ignoring case; nullptr when missing (the screens then skip that option).
    Object* object(const QString& name) const;
    Band* band(const QString& name) const;
    Page* page(const QString& name) const;
    // Every band, sub-report bands included.
    std::vector<Band*> allBands() const;
};

// Names of paper sizes in files and QPageSize ids: "A3", "A4", "A5", "B5" (JIS B5), "custom".
QPageSize::PageSizeId paperFromName(const QString& s, bool* ok = nullptr);
QString paperName(QPageSize::PageSizeId id);

}  // namespace pel::report
