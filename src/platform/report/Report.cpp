/*
 * Report keeps a template, named data sources, master-detail links, variables and print hooks, all
 * keyed by lower-case name. Lookups that must succeed throw ReportError through missing().
 * prepare() builds an Engine over this report and the document, points engine_ at it so hooks can
 * read fields and page numbers, and removes the pages added by a run that fails.
 */
#include "platform/report/ReportEngine.h"

namespace pel::report {

// ---- Report ----

Report::Report() = default;
Report::~Report() = default;

bool Report::load(const QString& path, QString* error) { return tmpl_.load(path, error); }

bool Report::loadJson(const QByteArray& json, QString* error, const QString& baseDir) {
    return tmpl_.loadJson(json, error, baseDir);
}

namespace {
// This function-local static is shared by every Report and stays empty until setTemplateFolder()
// is called.
QString& templateFolder() {
    static QString folder;
    return folder;
}
}  // namespace

void Report::setTemplateFolder(const QString& folder) { templateFolder() = folder; }

bool Report::loadNamed(const QString& name, QString* error) {
    // ".json" is added unless already present in any case, so "motocyou" loads "motocyou.json" and
    // the template name becomes "motocyou".
    const QString file = name.endsWith(QLatin1String(".json"), Qt::CaseInsensitive) ? name : name + ".json";
    // ":/reports" is the Qt resource folder that holds the built-in templates.
    const QString dir = templateFolder().isEmpty() ? QStringLiteral(":/reports") : templateFolder();
    tmpl_.name = QFileInfo(file).completeBaseName();
    return tmpl_.load(dir + "/" + file, error);
}

namespace {
// [[noreturn]] lets object(), band() and page() end without a return after a failed lookup.
[[noreturn]] void missing(const Template& t, const QString& what, const QString& name) {
    throw ReportError(QStringLiteral("帳票「%1」に%2「%3」がありません。").arg(t.name, what, name));
}
}  // namespace

Object* Report::object(const QString& name) const {
    if (Object* o = tmpl_.object(name)) return o;
    missing(tmpl_, QStringLiteral("オブジェクト"), name);
}

Band* Report::band(const QString& name) const {
    if (Band* b = tmpl_.band(name)) return b;
    missing(tmpl_, QStringLiteral("バンド"), name);
}

Page* Report::page(const QString& name) const {
    if (Page* p = tmpl_.page(name)) return p;
    missing(tmpl_, QStringLiteral("ページ"), name);
}

// Clearing the data field makes the memo print this text rather than a bound value.
void Report::setText(const QString& name, const QString& text) {
    Object* o = object(name);
    o->text = text;
    o->dataField.clear();
}

void Report::setField(const QString& name, const QString& field, const QString& dataSet) {
    Object* o = object(name);
    o->dataField = field;
    o->dataSet = dataSet;
}

// Objects are searched before bands, so a name that matches both changes only the object.
void Report::setVisible(const QString& name, bool visible) {
    if (Object* o = findObject(name)) {
        o->visible = visible;
        return;
    }
    if (Band* b = findBand(name)) {
        b->visible = visible;
        return;
    }
    missing(tmpl_, QStringLiteral("オブジェクト"), name);
}

// A later source with the same name replaces the earlier one; the pointer must stay valid through
// prepare().
void Report::setDataSource(const QString& name, DataSource* source) { sources_.insert(name.toLower(), source); }

// owned_ keeps a shared source alive for the Report's lifetime, even after the name is bound to
// another source.
void Report::setDataSource(const QString& name, std::shared_ptr<DataSource> source) {
    owned_.push_back(source);
    sources_.insert(name.toLower(), source.get());
}

DataSource* Report::dataSource(const QString& name) const { return sources_.value(name.toLower(), nullptr); }

void Report::setMasterDetail(const QString& detail, const QString& master,
                             const std::vector<std::pair<QString, QString>>& params) {
    links_.insert(detail.toLower(), Link{master, params});
}

void Report::setVariable(const QString& name, const QVariant& value) { vars_.insert(name.toLower(), value); }

void Report::onBeforePrint(const QString& name, Hook hook) {
    // object() is called only to throw when the name is neither a band nor an object.
    if (!findBand(name)) object(name);
    before_[name.toLower()].push_back(std::move(hook));
}

void Report::onAfterPrint(const QString& name, Hook hook) {
    band(name);
    after_[name.toLower()].push_back(std::move(hook));
}

void Report::clearHooks() {
    before_.clear();
    after_.clear();
}

// While preparing, the engine answers, since footers may read a frozen last row. Otherwise the
// source's current row is read, and the value is null for an unknown source or at eof.
QVariant Report::value(const QString& dataSet, const QString& field) const {
    if (engine_) return engine_->field(dataSet, field);
    DataSource* s = dataSource(dataSet);
    if (!s || s->eof()) return {};
    return s->fieldValue(field);
}

int Report::pageNumber() const { return engine_ ? engine_->pageNumber() : 0; }
int Report::pageInGroup() const { return engine_ ? engine_->pageInGroup() : 0; }

bool Report::prepare(Document& doc, bool append, QString* error, Progress* progress) {
    if (!append) doc.clear();
    // The engine lives on this stack frame, so engine_ must be cleared before returning.
    Engine e(*this, doc, progress);
    engine_ = &e;
    const size_t before = doc.pages.size();
    bool ok = false;
    // A total of 0 shows an undetermined progress.
    if (progress) progress->start(QStringLiteral("帳票を作成しています"), 0);
    try {
        ok = e.run(error);
    } catch (const Engine::Cancelled&) {
        if (error) *error = cancelledMessage();
    } catch (const std::exception& ex) {
        // A data source that fails (a query the database refuses) stops the print with its
        // message; nothing half-prepared is kept.
        if (error) *error = QString::fromUtf8(ex.what());
    }
    engine_ = nullptr;
    if (progress) progress->end();
    if (!ok) {
        // Trims to the page count from before this run. With append false that count is 0, so
        // every page goes.
        doc.pages.resize(before);
        doc.resolvePageNumbers();
    }
    return ok;
}

}  // namespace pel::report
