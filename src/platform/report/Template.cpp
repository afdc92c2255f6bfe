/*
 * Turns a JSON template into the `Page`/`Band`/`Object` tree and answers name lookups on it.
 * `loadJson` parses the document, and `Includes` replaces each page's "include" band entries with
 * merged shared bands. `Reader` then converts the result, recording only the first error while it
 * goes on filling defaults. The template's fields are assigned only after every step has
 * succeeded. The lookup helpers search sub-report bands too and compare names ignoring case.
 */
#include "platform/report/Template.h"

#include <QFile>
#include <QHash>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace pel::report {

namespace {

// Converts JSON values to template structs; `error` holds the first failure, and parsing carries
// on with defaults after it.
struct Reader {
    QString error;

    void fail(const QString& what) {
        if (error.isEmpty()) error = what;
    }

    // An absent, null, empty or "none" value gives an invalid colour, meaning none or inherited. A
    // non-string value reads as empty, so it gives one too, without an error. An unreadable string
    // records an error and returns an invalid colour.
    QColor color(const QJsonValue& v, const QString& where) {
        if (v.isUndefined() || v.isNull()) return QColor();
        QString s = v.toString();
        if (s.compare(QLatin1String("none"), Qt::CaseInsensitive) == 0 || s.isEmpty()) return QColor();
        QColor c = QColor::fromString(s);
        if (!c.isValid()) fail(QStringLiteral("%1: 色「%2」が読めません。").arg(where, s));
        return c;
    }

    // A non-object value gives a default, fully inherited font.
    FontSpec font(const QJsonValue& v, const QString& where) {
        FontSpec f;
        if (!v.isObject()) return f;
        QJsonObject o = v.toObject();
        f.name = o.value("name").toString();
        f.size = o.value("size").toDouble(0);
        f.bold = o.value("bold").toBool(false);
        f.italic = o.value("italic").toBool(false);
        f.underline = o.value("underline").toBool(false);
        f.color = color(o.value("color"), where);
        return f;
    }

    // Unknown or missing values fall back to left and top without an error; "centre" is accepted
    // as well as "center".
    Qt::Alignment align(const QJsonObject& o) {
        Qt::Alignment a;
        const QString h = o.value("align").toString("left").toLower();
        if (h == "center" || h == "centre") a |= Qt::AlignHCenter;
        else if (h == "right") a |= Qt::AlignRight;
        else if (h == "justify") a |= Qt::AlignJustify;
        else a |= Qt::AlignLeft;
        const QString v = o.value("valign").toString("top").toLower();
        if (v == "center" || v == "centre") a |= Qt::AlignVCenter;
        else if (v == "bottom") a |= Qt::AlignBottom;
        else a |= Qt::AlignTop;
        return a;
    }

    // Accepts a side string, an array of sides, or an object with "sides", "width" (default 0.1
    // mm) and "color". The colour is replaced only when its key is present, so it otherwise stays
    // black.
    Frame frame(const QJsonValue& v, const QString& where) {
        Frame f;
        QJsonValue sides = v;
        if (v.isObject()) {
            QJsonObject o = v.toObject();
            sides = o.value("sides");
            f.width = o.value("width").toDouble(0.1);
            if (o.contains("color")) f.color = color(o.value("color"), where);
        }
        if (sides.isString()) {
            const QString s = sides.toString().toLower();
            if (s == "all") f.setAll(true);
            else if (!s.isEmpty() && s != "none") sides = QJsonArray{s};
        }
        if (sides.isArray()) {
            for (const QJsonValue& e : sides.toArray()) {
                const QString s = e.toString().toLower();
                if (s == "left") f.left = true;
                else if (s == "top") f.top = true;
                else if (s == "right") f.right = true;
                else if (s == "bottom") f.bottom = true;
                else if (s == "all") f.setAll(true);
                else fail(QStringLiteral("%1: 枠「%2」が読めません。").arg(where, s));
            }
        }
        return f;
    }

    // A plain string sets only the pattern; an object may add a kind, and an unknown kind keeps
    // the default.
    DisplayFormat format(const QJsonValue& v) {
        DisplayFormat f;
        if (v.isString()) {
            f.pattern = v.toString();
        } else if (v.isObject()) {
            QJsonObject o = v.toObject();
            f.pattern = o.value("pattern").toString();
            const QString k = o.value("kind").toString().toLower();
            if (k == "number") f.kind = FormatKind::Number;
            else if (k == "date") f.kind = FormatKind::Date;
            else if (k == "text") f.kind = FormatKind::Text;
        }
        return f;
    }

    std::unique_ptr<Object> object(const QJsonObject& o, const QString& where) {
        auto obj = std::make_unique<Object>();
        // A missing kind means memo; an unknown kind records an error and leaves the default kind.
        const QString kind = o.value("kind").toString("memo").toLower();
        if (kind == "memo") obj->kind = ObjectKind::Memo;
        else if (kind == "sysmemo") obj->kind = ObjectKind::SysMemo;
        else if (kind == "shape") obj->kind = ObjectKind::Shape;
        else if (kind == "line") obj->kind = ObjectKind::Line;
        else if (kind == "picture") obj->kind = ObjectKind::Picture;
        else if (kind == "subreport") obj->kind = ObjectKind::SubReport;
        else fail(QStringLiteral("%1: 部品の種類「%2」が読めません。").arg(where, kind));
        obj->name = o.value("name").toString();
        // The object's path, built from the location and its name, goes into the messages for its
        // font, frame and colours.
        const QString here = where + "/" + obj->name;
        obj->x = o.value("x").toDouble(0);
        obj->y = o.value("y").toDouble(0);
        obj->width = o.value("width").toDouble(0);
        obj->height = o.value("height").toDouble(0);
        obj->visible = o.value("visible").toBool(true);
        obj->text = o.value("text").toString();
        obj->dataSet = o.value("dataset").toString();
        obj->dataField = o.value("field").toString();
        obj->font = font(o.value("font"), here);
        obj->align = align(o);
        obj->wordWrap = o.value("wordWrap").toBool(true);
        obj->frame = frame(o.value("frame"), here);
        obj->fill = color(o.value("fill"), here);
        obj->format = format(o.value("format"));
        obj->hideZeros = o.value("hideZeros").toBool(false);
        obj->suppressRepeated = o.value("suppressRepeated").toBool(false);
        obj->vertical = o.value("vertical").toBool(false);
        obj->shrinkToFit = o.value("shrinkToFit").toBool(false);
        const QString st = o.value("stretch").toString("none").toLower();
        // Unknown stretch and shape names fall back silently to none and rectangle; "diagonal" is
        // the same as "diagonal1".
        obj->stretch = st == "actual" ? StretchMode::Actual : st == "maxheight" ? StretchMode::MaxHeight : StretchMode::None;
        const QString sh = o.value("shape").toString("rectangle").toLower();
        obj->shape = sh == "ellipse" ? ShapeKind::Ellipse
                     : sh == "roundrect" ? ShapeKind::RoundRect
                     : sh == "diagonal1" || sh == "diagonal" ? ShapeKind::Diagonal1
                     : sh == "diagonal2" ? ShapeKind::Diagonal2
                                         : ShapeKind::Rectangle;
        obj->color = color(o.value("color"), here);
        obj->lineWidth = o.value("lineWidth").toDouble(0.1);
        // `lineColor` is set only when present, so it otherwise keeps its black default.
        if (o.contains("lineColor")) obj->lineColor = color(o.value("lineColor"), here);
        obj->file = o.value("file").toString();
        obj->keepAspect = o.value("keepAspect").toBool(true);
        // Nested "bands" are read for any kind of object, recursing through `band`.
        for (const QJsonValue& b : o.value("bands").toArray()) obj->bands.push_back(band(b.toObject(), here));
        return obj;
    }

    std::unique_ptr<Band> band(const QJsonObject& o, const QString& where) {
        auto b = std::make_unique<Band>();
        static const QHash<QString, BandKind> kinds = {
            {"reporttitle", BandKind::ReportTitle}, {"pageheader", BandKind::PageHeader},
            {"header", BandKind::Header},           {"groupheader", BandKind::GroupHeader},
            {"masterdata", BandKind::MasterData},   {"detaildata", BandKind::DetailData},
            {"child", BandKind::Child},             {"groupfooter", BandKind::GroupFooter},
            {"footer", BandKind::Footer},           {"summary", BandKind::Summary},
            {"pagefooter", BandKind::PageFooter},
        };
        const QString kind = o.value("kind").toString().toLower();
        b->name = o.value("name").toString();
        // Kinds are matched in lower case; an unknown kind records an error and the band is read
        // as master data.
        if (!kinds.contains(kind)) fail(QStringLiteral("%1/%2: 帯の種類「%3」が読めません。").arg(where, b->name, kind));
        b->kind = kinds.value(kind, BandKind::MasterData);
        const QString here = where + "/" + b->name;
        b->height = o.value("height").toDouble(0);
        b->visible = o.value("visible").toBool(true);
        b->dataSet = o.value("dataset").toString();
        b->condition = o.value("condition").toString();
        b->child = o.value("child").toString();
        b->group = o.value("group").toString();
        b->startNewPage = o.value("startNewPage").toBool(false);
        b->reprintOnNewPage = o.value("reprintOnNewPage").toBool(false);
        b->keepTogether = o.value("keepTogether").toBool(false);
        b->resetPageNumbers = o.value("resetPageNumbers").toBool(false);
        b->printOnFirstPage = o.value("printOnFirstPage").toBool(true);
        b->printOnLastPage = o.value("printOnLastPage").toBool(true);
        b->stretch = o.value("stretch").toBool(false);
        b->rows = o.value("rows").toInt(0);
        b->font = font(o.value("font"), here);
        for (const QJsonValue& v : o.value("objects").toArray()) b->objects.push_back(object(v.toObject(), here));
        return b;
    }

    std::unique_ptr<Page> page(const QJsonObject& o) {
        auto p = std::make_unique<Page>();
        p->name = o.value("name").toString();
        bool ok = true;
        // A missing paper means A4; an unknown name records an error and also gives A4.
        p->paper = paperFromName(o.value("paper").toString("A4"), &ok);
        if (!ok) fail(QStringLiteral("%1: 用紙「%2」が読めません。").arg(p->name, o.value("paper").toString()));
        // The custom size is always read but is used only for custom paper (see `paperSize`).
        p->customWidth = o.value("width").toDouble(210);
        p->customHeight = o.value("height").toDouble(297);
        p->orientation = o.value("orientation").toString().toLower() == "landscape" ? Orientation::Landscape
                                                                                      : Orientation::Portrait;
        QJsonArray m = o.value("margins").toArray();
        // Margins are taken only from an array of exactly four numbers; otherwise the 10 mm
        // defaults stay.
        if (m.size() == 4) {
            p->leftMargin = m[0].toDouble();
            p->topMargin = m[1].toDouble();
            p->rightMargin = m[2].toDouble();
            p->bottomMargin = m[3].toDouble();
        }
        // At least one column, whatever the file says.
        p->columns = qMax(1, o.value("columns").toInt(1));
        p->columnWidth = o.value("columnWidth").toDouble(0);
        p->columnGap = o.value("columnGap").toDouble(0);
        p->visible = o.value("visible").toBool(true);
        p->resetPageNumbers = o.value("resetPageNumbers").toBool(false);
        p->font = font(o.value("font"), p->name);
        for (const QJsonValue& v : o.value("bands").toArray()) p->bands.push_back(band(v.toObject(), p->name));
        return p;
    }
};

// Shared bands: a band entry {"include": "standard", "band": "ReportTitle1", ...} is the band of
// that name from the template file "standard.json" (beside the including file, else among the
// templates built into the program). The entry's other keys replace the band's; its "objects" are
// added (an object of the same name replaces the shared one) and "omit" lists shared objects
// left out. Shared bands may themselves include others.
class Includes {
public:
    // `dir_` is searched for included files before the built-in templates.
    explicit Includes(QString dir) : dir_(std::move(dir)) {}
    QString error;

    // Entries without "include" are copied unchanged. Expansion stops at the first error and
    // returns what was built so far. `depth` grows by one per included file, so a chain deeper
    // than 8 is reported as a cycle.
    QJsonArray expand(const QJsonArray& bands, int depth = 0) {
        QJsonArray out;
        for (const QJsonValue& v : bands) {
            const QJsonObject b = v.toObject();
            if (!b.contains(QLatin1String("include"))) {
                out.append(v);
                continue;
            }
            if (depth > 8) {
                fail(QStringLiteral("帳票定義の取り込みが循環しています（%1）。").arg(b.value("include").toString()));
                return out;
            }
            QJsonObject shared = sharedBand(b.value("include").toString(), b.value("band").toString(), depth);
            if (!error.isEmpty()) return out;
            out.append(merge(shared, b));
        }
        return out;
    }

private:
    void fail(const QString& what) {
        if (error.isEmpty()) error = what;
    }

    QJsonObject loadFile(const QString& name) {
        // Results are cached by name, failed loads included (as an empty object).
        if (auto it = files_.constFind(name); it != files_.constEnd()) return it.value();
        const QString file = name + QStringLiteral(".json");
        // A file beside the including template wins over the built-in resource of the same name.
        QFile f(!dir_.isEmpty() && QFileInfo::exists(dir_ + "/" + file) ? dir_ + "/" + file
                                                                          : QStringLiteral(":/reports/") + file);
        QJsonObject root;
        if (!f.open(QIODevice::ReadOnly)) {
            fail(QStringLiteral("取り込む帳票定義「%1」がありません。").arg(name));
        } else {
            QJsonParseError pe;
            const QJsonDocument doc = QJsonDocument::fromJson(f.readAll(), &pe);
            if (pe.error != QJsonParseError::NoError || !doc.isObject())
                fail(QStringLiteral("取り込む帳票定義「%1」が読めません（%2 文字目: %3）。")
                         .arg(name)
                         .arg(pe.offset)
                         .arg(pe.errorString()));
            root = doc.object();
        }
        files_.insert(name, root);
        return root;
    }

    // Expands every page of the shared file, resolving its own includes one level deeper, before
    // looking up the band. The first band whose name matches, ignoring case, wins.
    QJsonObject sharedBand(const QString& file, const QString& band, int depth) {
        const QJsonObject root = loadFile(file);
        if (!error.isEmpty()) return {};
        for (const QJsonValue& p : root.value("pages").toArray()) {
            const QJsonArray bands = expand(p.toObject().value("bands").toArray(), depth + 1);
            for (const QJsonValue& b : bands)
                if (b.toObject().value("name").toString().compare(band, Qt::CaseInsensitive) == 0)
                    return b.toObject();
        }
        // A missing band is reported only if nothing failed earlier, so the first cause is the one
        // kept.
        if (error.isEmpty()) fail(QStringLiteral("帳票定義「%1」にバンド「%2」がありません。").arg(file, band));
        return {};
    }

    // The shared band's objects are kept in order unless omitted or replaced by name, ignoring
    // case. The entry's objects follow them, so a replacement moves to the end. Every other key of
    // the entry, such as "height" or "name", overwrites the band's.
    static QJsonObject merge(QJsonObject band, const QJsonObject& entry) {
        QStringList omit;
        for (const QJsonValue& o : entry.value("omit").toArray()) omit << o.toString().toLower();
        QJsonArray objects;
        auto replaced = [&](const QString& name) {
            for (const QJsonValue& o : entry.value("objects").toArray())
                if (o.toObject().value("name").toString().compare(name, Qt::CaseInsensitive) == 0) return true;
            return false;
        };
        for (const QJsonValue& o : band.value("objects").toArray()) {
            const QString name = o.toObject().value("name").toString();
            if (!omit.contains(name.toLower()) && !replaced(name)) objects.append(o);
        }
        for (const QJsonValue& o : entry.value("objects").toArray()) objects.append(o);
        for (auto it = entry.begin(); it != entry.end(); ++it)
            if (it.key() != QLatin1String("include") && it.key() != QLatin1String("band") &&
                it.key() != QLatin1String("omit") && it.key() != QLatin1String("objects"))
                band.insert(it.key(), it.value());
        band.insert(QStringLiteral("objects"), objects);
        return band;
    }

    QString dir_;
    QHash<QString, QJsonObject> files_;
};

// Depth first: each object is tested before the bands of its sub-report, and the first match in
// that order wins.
Object* findIn(const std::vector<std::unique_ptr<Band>>& bands, const QString& name) {
    for (const auto& b : bands)
        for (const auto& o : b->objects) {
            if (o->name.compare(name, Qt::CaseInsensitive) == 0) return o.get();
            if (Object* sub = findIn(o->bands, name)) return sub;
        }
    return nullptr;
}

// Collects each band in order, followed at once by the bands of its sub-reports.
void collectBands(const std::vector<std::unique_ptr<Band>>& bands, std::vector<Band*>& out) {
    for (const auto& b : bands) {
        out.push_back(b.get());
        for (const auto& o : b->objects) collectBands(o->bands, out);
    }
}

}  // namespace

// A bound field becomes an expression, with the data set falling back to the band's. For example,
// field `Name` in band set `frxDBDataset1` gives `[frxDBDataset1."Name"]`.
QString ObjectProps::sourceText(const QString& bandDataSet) const {
    if (dataField.isEmpty()) return text;
    const QString ds = dataSet.isEmpty() ? bandDataSet : dataSet;
    return QStringLiteral("[%1.\"%2\"]").arg(ds, dataField);
}

Object* Band::object(const QString& n) const {
    for (const auto& o : objects)
        if (o->name.compare(n, Qt::CaseInsensitive) == 0) return o.get();
    return nullptr;
}

// The size is taken as portrait, custom paper included, and is swapped when the orientation
// disagrees with its shape. For example, A4 landscape gives 297 × 210.
QSizeF Page::paperSize() const {
    QSizeF s = paper == QPageSize::Custom ? QSizeF(customWidth, customHeight)
                                          : QPageSize(paper).size(QPageSize::Millimeter);
    if ((orientation == Orientation::Landscape) != (s.width() > s.height())) s.transpose();
    return s;
}

// Also finds bands inside sub-reports, in the order of `collectBands`.
Band* Page::band(const QString& n) const {
    std::vector<Band*> all;
    collectBands(bands, all);
    for (Band* b : all)
        if (b->name.compare(n, Qt::CaseInsensitive) == 0) return b;
    return nullptr;
}

bool Template::load(const QString& path, QString* error) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        if (error) *error = QStringLiteral("帳票定義「%1」を開けません。\n%2").arg(path, f.errorString());
        return false;
    }
    // The file's base name is used only when no name is set, and a "name" in the JSON replaces it
    // later.
    if (name.isEmpty()) name = QFileInfo(path).completeBaseName();
    // The file's absolute folder becomes the base for includes and picture files.
    return loadJson(f.readAll(), error, QFileInfo(path).absolutePath());
}

// On any failure the template keeps its old pages, name and base directory. An include error
// returns at once; errors from `Reader` are checked only after every page is read.
bool Template::loadJson(const QByteArray& json, QString* error, const QString& dir) {
    QJsonParseError pe;
    QJsonDocument doc = QJsonDocument::fromJson(json, &pe);
    if (pe.error != QJsonParseError::NoError || !doc.isObject()) {
        if (error) *error = QStringLiteral("帳票定義が読めません（%1 文字目: %2）。").arg(pe.offset).arg(pe.errorString());
        return false;
    }
    Reader r;
    QJsonObject root = doc.object();
    Includes includes(dir);
    std::vector<std::unique_ptr<Page>> ps;
    for (const QJsonValue& v : root.value("pages").toArray()) {
        QJsonObject page = v.toObject();
        page.insert(QStringLiteral("bands"), includes.expand(page.value("bands").toArray()));
        if (!includes.error.isEmpty()) {
            if (error) *error = QStringLiteral("帳票定義が読めません。\n%1").arg(includes.error);
            return false;
        }
        ps.push_back(r.page(page));
    }
    // A template without pages is an error.
    if (ps.empty()) r.fail(QStringLiteral("ページがありません。"));
    if (!r.error.isEmpty()) {
        if (error) *error = QStringLiteral("帳票定義が読めません。\n%1").arg(r.error);
        return false;
    }
    if (root.contains("name")) name = root.value("name").toString();
    baseDir = dir;
    pages = std::move(ps);
    return true;
}

// Pages are searched in order, and the first match wins.
Object* Template::object(const QString& n) const {
    for (const auto& p : pages)
        if (Object* o = findIn(p->bands, n)) return o;
    return nullptr;
}

Band* Template::band(const QString& n) const {
    for (const auto& p : pages)
        if (Band* b = p->band(n)) return b;
    return nullptr;
}

Page* Template::page(const QString& n) const {
    for (const auto& p : pages)
        if (p->name.compare(n, Qt::CaseInsensitive) == 0) return p.get();
    return nullptr;
}

std::vector<Band*> Template::allBands() const {
    std::vector<Band*> out;
    for (const auto& p : pages) collectBands(p->bands, out);
    return out;
}

// Names are trimmed and compared in upper case, and "B4"/"B5" mean the JIS sizes. An unknown name
// returns A4 with `*ok` false; `ok` may be null.
QPageSize::PageSizeId paperFromName(const QString& s, bool* ok) {
    if (ok) *ok = true;
    const QString n = s.trimmed().toUpper();
    if (n == "A3") return QPageSize::A3;
    if (n == "A4") return QPageSize::A4;
    if (n == "A5") return QPageSize::A5;
    if (n == "B5" || n == "JISB5" || n == "JIS B5") return QPageSize::JisB5;
    if (n == "B4" || n == "JISB4" || n == "JIS B4") return QPageSize::JisB4;
    if (n == "CUSTOM") return QPageSize::Custom;
    if (ok) *ok = false;
    return QPageSize::A4;
}

// Any id not listed here reads back as "custom", so only these sizes survive a round trip through
// `paperFromName`.
QString paperName(QPageSize::PageSizeId id) {
    switch (id) {
        case QPageSize::A3: return "A3";
        case QPageSize::A4: return "A4";
        case QPageSize::A5: return "A5";
        case QPageSize::JisB5: return "B5";
        case QPageSize::JisB4: return "B4";
        default: return "custom";
    }
}

}  // namespace pel::report
