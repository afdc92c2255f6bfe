#pragma once
// One report: a template, the data sources its bands read, and the hooks that the print screen
// runs before and after bands print (in place of template scripts). prepare() lays the report out
// into a Document; several reports may be prepared into one document one after another.
//
//   pel::report::Report r;
//   if (!r.load(reportsDir + "/kessansyo.json", &err)) ...
//   r.setText("memoTitle", "貸借対照表");
//   r.setDataSource("frxDBDataset1", &query);
//   r.onBeforePrint("MasterData1", [&] { r.object("ShapeColor")->color = ...; });
//   pel::report::Document doc;
//   r.prepare(doc);
#include <QHash>
#include <QString>
#include <QVariant>

#include <functional>
#include <memory>
#include <stdexcept>
#include <vector>

#include "platform/report/DataSource.h"
#include "platform/report/Document.h"
#include "platform/report/Progress.h"
#include "platform/report/Template.h"

namespace pel::report {

using Hook = std::function<void()>;

// A print screen named an object, band or page that its template lacks: a fault of the screen or
// of the template, which the caller sees (and a test fails on) rather than a print that silently
// lacks a title or a seal box.
class ReportError : public std::runtime_error {
public:
    explicit ReportError(const QString& message)
        : std::runtime_error(message.toStdString()), message_(message) {}
    const QString& message() const { return message_; }

private:
    QString message_;
};

class Report {
public:
    Report();
    ~Report();
    Report(const Report&) = delete;
    Report& operator=(const Report&) = delete;

    // Loads the template; on failure false with a Japanese message in *error.
    bool load(const QString& path, QString* error = nullptr);
    bool loadJson(const QByteArray& json, QString* error = nullptr, const QString& baseDir = {});
    // Loads a template of the program by its name ("motocyou" for reports/motocyou.json): from
    // the folder set with setTemplateFolder() when there is one, else from the templates built
    // into the program.
    bool loadNamed(const QString& name, QString* error = nullptr);
    static void setTemplateFolder(const QString& folder);
    Template& tmpl() { return tmpl_; }
    const Template& tmpl() const { return tmpl_; }
    QString name() const { return tmpl_.name; }

    // Objects, bands and pages by name, ignoring case; never null: ReportError when the template
    // has none.
    Object* object(const QString& name) const;
    Band* band(const QString& name) const;
    Page* page(const QString& name) const;
    // The same for the options a template may lack on purpose: nullptr when it has none.
    Object* findObject(const QString& name) const { return tmpl_.object(name); }
    Band* findBand(const QString& name) const { return tmpl_.band(name); }
    Page* findPage(const QString& name) const { return tmpl_.page(name); }
    // A memo's text (its data field unbound); ReportError when the template lacks the object.
    void setText(const QString& object, const QString& text);
    // Binds a memo or picture to a field (of `dataSet`, or the band's when empty).
    void setField(const QString& object, const QString& field, const QString& dataSet = {});
    // An object's or a band's visibility; ReportError when the template has neither.
    void setVisible(const QString& name, bool visible);

    // Data sources by the names the templates use ("frxDBDataset1"); not owned unless shared.
    void setDataSource(const QString& name, DataSource* source);
    void setDataSource(const QString& name, std::shared_ptr<DataSource> source);
    DataSource* dataSource(const QString& name) const;
    // The detail source receives, before each walk, the master's current value of each field
    // as the parameter of the same position: params = {{"SNo", "SNo"}} (parameter, master field).
    void setMasterDetail(const QString& detail, const QString& master,
                         const std::vector<std::pair<QString, QString>>& params);
    // A report variable, read in memos as [name] or [<name>].
    void setVariable(const QString& name, const QVariant& value);

    // Hooks run before and after a band (or, before only, an object) prints each time; once per
    // band printed, also when keep-together lays a block out again. ReportError when the loaded
    // template has no band or object of that name.
    void onBeforePrint(const QString& bandOrObject, Hook hook);
    void onAfterPrint(const QString& band, Hook hook);
    void clearHooks();

    // While preparing (inside hooks): a field of a data source's current row, the absolute page
    // number ([PAGE#]) and the page number within the group ([PAGE]) of the page being filled.
    QVariant value(const QString& dataSet, const QString& field) const;
    int pageNumber() const;
    int pageInGroup() const;

    // Lays the report out. append = false drops the document's earlier pages first. Opens the
    // data sources. On failure (a band bound to a missing data source, a query the database
    // refuses, the user stopping it through progress) false with a message; the document then
    // keeps only the pages it had.
    bool prepare(Document& doc, bool append = false, QString* error = nullptr, Progress* progress = nullptr);

private:
    friend class Engine;
    Template tmpl_;
    QHash<QString, DataSource*> sources_;  // lower-case name
    std::vector<std::shared_ptr<DataSource>> owned_;
    struct Link {
        QString master;
        std::vector<std::pair<QString, QString>> params;
    };
    QHash<QString, Link> links_;  // lower-case detail name
    QHash<QString, QVariant> vars_;
    QHash<QString, std::vector<Hook>> before_, after_;
    class Engine* engine_ = nullptr;  // while preparing
};

}  // namespace pel::report
