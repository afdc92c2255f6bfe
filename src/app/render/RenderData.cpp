/*
 * Turns a hand-written JSON data file into the inputs of an already loaded report and prints it to
 * PDF. Each entry under "sources" becomes an in-memory table registered under its key as a data
 * source. The "texts", "visible" and "variables" entries set the template's objects and variables
 * by name. renderToPdf runs the whole path: load the template, read the file, apply it, prepare
 * the document, export it. The tables are owned by the caller's RenderData, because the report is
 * handed only raw pointers to them.
 */
#include "app/render/RenderData.h"

#include "platform/report/Report.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace pel::app {

namespace {

// Accepts two shapes. In the list-of-objects shape the fields are the union of the rows' keys, and
// a row lacking a key gets an empty QVariant: rows [{"a":1},{"b":2}] give fields a, b and rows (1,
// empty), (empty, 2). In the fields-and-rows shape every row must have exactly as many values as
// there are fields. Anything else, such as a bare string or number, is refused with a message.
std::shared_ptr<report::MemoryTable> tableOf(const QJsonValue& v, const QString& name, QString* error) {
    auto t = std::make_shared<report::MemoryTable>();
    if (v.isArray()) {
        QStringList fields;
        const QJsonArray rows = v.toArray();
        // QJsonObject hands back its keys sorted, so within one row the new fields join in key
        // order rather than in the order they were written.
        for (const QJsonValue& r : rows)
            for (const QString& k : r.toObject().keys())
                if (!fields.contains(k)) fields << k;
        t->setFields(fields);
        for (const QJsonValue& r : rows) {
            QVariantList values;
            for (const QString& f : fields) values << r.toObject().value(f).toVariant();
            t->addRow(values);
        }
        return t;
    }
    if (v.isObject()) {
        QStringList fields;
        for (const QJsonValue& f : v.toObject().value("fields").toArray()) fields << f.toString();
        t->setFields(fields);
        for (const QJsonValue& r : v.toObject().value("rows").toArray()) {
            QVariantList values = r.toArray().toVariantList();
            // A single short or long row rejects the whole source, and no table is returned for
            // it.
            if (values.size() != fields.size()) {
                if (error)
                    *error = QStringLiteral("データ「%1」の行の項目数が %2 ではありません。").arg(name).arg(fields.size());
                return nullptr;
            }
            t->addRow(values);
        }
        return t;
    }
    if (error) *error = QStringLiteral("データ「%1」が読めません。").arg(name);
    return nullptr;
}

}  // namespace

// A parse error reports the character offset where reading stopped. A ReportError thrown by any of
// the setters, for example for a name the template lacks, ends the call with that message. Sources
// registered before the failure stay in the report and in keep.
bool applyRenderData(report::Report& r, const QByteArray& json, RenderData& keep, QString* error) {
    QJsonParseError pe;
    const QJsonDocument doc = QJsonDocument::fromJson(json, &pe);
    if (pe.error != QJsonParseError::NoError || !doc.isObject()) {
        if (error) *error = QStringLiteral("データファイルが読めません（%1 文字目: %2）。").arg(pe.offset).arg(pe.errorString());
        return false;
    }
    const QJsonObject root = doc.object();
    try {
        const QJsonObject sources = root.value("sources").toObject();
        for (auto it = sources.begin(); it != sources.end(); ++it) {
            auto t = tableOf(it.value(), it.key(), error);
            if (!t) return false;
            keep.sources.push_back(t);
            // The report receives only the raw pointer, so keep must outlive every use of the
            // report.
            r.setDataSource(it.key(), t.get());
        }
        const QJsonObject texts = root.value("texts").toObject();
        for (auto it = texts.begin(); it != texts.end(); ++it) r.setText(it.key(), it.value().toString());
        const QJsonObject visible = root.value("visible").toObject();
        for (auto it = visible.begin(); it != visible.end(); ++it) r.setVisible(it.key(), it.value().toBool());
        const QJsonObject vars = root.value("variables").toObject();
        for (auto it = vars.begin(); it != vars.end(); ++it) r.setVariable(it.key(), it.value().toVariant());
    } catch (const report::ReportError& e) {
        if (error) *error = e.message();
        return false;
    }
    return true;
}

bool renderToPdf(const QString& templ, const QString& dataFile, const QString& pdf, QString* error) {
    report::Report r;
    // Only an existing path ending in .json is read as a file; "x.json" that does not exist is
    // looked up as a template name.
    const bool isFile = templ.endsWith(QLatin1String(".json"), Qt::CaseInsensitive) && QFileInfo::exists(templ);
    if (!(isFile ? r.load(templ, error) : r.loadNamed(templ, error))) return false;
    QFile f(dataFile);
    if (!f.open(QIODevice::ReadOnly)) {
        if (error) *error = QStringLiteral("データファイル「%1」を開けません。").arg(dataFile);
        return false;
    }
    // keep is declared here so the tables live through prepare and export below.
    RenderData keep;
    if (!applyRenderData(r, f.readAll(), keep, error)) return false;
    report::Document doc;
    if (!r.prepare(doc, false, error)) return false;
    return doc.exportPdf(pdf, error, r.name());
}

}  // namespace pel::app
