// The report templates of the program: every file under reports/ loads (shared bands included),
// and every name a print screen sets on its template exists there, so that a misspelt or removed
// object fails here rather than in front of the user.
#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>

#include "common/TempDir.h"
#include "platform/report/Report.h"

using namespace pel::report;

namespace {

const QString kReports = QStringLiteral(PEL_SOURCE_DIR "/reports");

// The template names a source file loads and the names it sets on them (texts, fields,
// visibility, properties through object/band/page, hooks). Optional lookups (findObject …) are
// not collected: a template may lack those on purpose.
struct Uses {
    QStringList templates;
    QStringList names;
};

Uses scan(const QString& source) {
    static const QRegularExpression load(
        QStringLiteral(R"re(loadNamed\(\s*(?:QStringLiteral\()?\s*"([^"]+)")re"));
    static const QRegularExpression set(QStringLiteral(
        R"re(\b(?:setText|setField|setVisible|object|band|page|onBeforePrint|onAfterPrint)\(\s*(?:QStringLiteral\()?\s*"([^"]+)")re"));
    Uses u;
    for (auto it = load.globalMatch(source); it.hasNext();) u.templates << it.next().captured(1);
    if (u.templates.isEmpty()) return u;
    for (auto it = set.globalMatch(source); it.hasNext();) u.names << it.next().captured(1);
    u.names.removeDuplicates();
    return u;
}

bool has(const Report& r, const QString& name) {
    return r.findObject(name) || r.findBand(name) || r.findPage(name);
}

QStringList templateFiles() {
    QStringList names;
    for (const QString& f : QDir(kReports).entryList({QStringLiteral("*.json")}, QDir::Files))
        names << f.chopped(5);
    return names;
}

}  // namespace

TEST(Template, EveryTemplateLoadsFromTheFolderAndFromTheProgram) {
    const QStringList names = templateFiles();
    ASSERT_TRUE(names.contains(QStringLiteral("standard")));
    for (const QString& name : names) {
        SCOPED_TRACE(name.toStdString());
        for (const QString& folder : {kReports, QString()}) {
            Report::setTemplateFolder(folder);
            Report r;
            QString err;
            EXPECT_TRUE(r.loadNamed(name, &err)) << err.toStdString();
        }
    }
    Report::setTemplateFolder({});
}

TEST(Template, EveryNameAScreenSetsExistsInItsTemplate) {
    // The scanner itself, on a print screen as it would be written.
    const Uses sample = scan(QStringLiteral(
        R"src(r.loadNamed(QStringLiteral("motocyou")); r.setText("memoTitle", t); r.object(QStringLiteral("ShapeColor"))->color = c;
           r.onBeforePrint("MasterData1", h); if (auto* o = r.findObject("memoOpt")) o->visible = false;)src"));
    EXPECT_EQ(sample.templates, QStringList{"motocyou"});
    EXPECT_EQ(sample.names, (QStringList{"memoTitle", "ShapeColor", "MasterData1"}));

    const QStringList available = templateFiles();
    QDirIterator it(QStringLiteral(PEL_SOURCE_DIR "/src"), {QStringLiteral("*.cpp"), QStringLiteral("*.h")},
                    QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        if (path.contains(QLatin1String("/platform/report/"))) continue;  // the engine, not a screen
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
        const Uses u = scan(QString::fromUtf8(f.readAll()));
        if (u.templates.isEmpty()) continue;
        SCOPED_TRACE(path.toStdString());
        std::vector<std::unique_ptr<Report>> loaded;
        for (const QString& t : u.templates) {
            EXPECT_TRUE(available.contains(t)) << "no template " << t.toStdString() << " under reports/";
            auto r = std::make_unique<Report>();
            if (r->loadNamed(t)) loaded.push_back(std::move(r));
        }
        // A screen with several templates sets each name on one of them.
        for (const QString& n : u.names)
            EXPECT_TRUE(std::any_of(loaded.begin(), loaded.end(), [&](const auto& r) { return has(*r, n); }))
                << n.toStdString() << " is in none of " << u.templates.join(", ").toStdString();
    }
}

// The standard objects every print shares are written once and included: a template takes the
// shared band, changes what it needs, adds its own objects and leaves some out.
TEST(Template, SharedBandsAreIncludedWithTheTemplatesOwnChanges) {
    peltest::TempDir dir;
    QFile base(dir.path() + "/base.json");
    ASSERT_TRUE(base.open(QIODevice::WriteOnly));
    base.write(R"({"pages":[{"bands":[
      {"kind":"reportTitle","name":"Title","height":20,"objects":[
        {"name":"memoTitle","width":100,"height":8,"text":"見出し"},
        {"name":"SealBox5","width":20,"height":20,"text":""},
        {"name":"memoEnd","width":50,"height":5,"text":"基"}]},
      {"kind":"pageFooter","name":"Footer","include":"standard","band":"PageFooter1"}]}]})");
    base.close();
    QFile own(dir.path() + "/own.json");
    ASSERT_TRUE(own.open(QIODevice::WriteOnly));
    own.write(R"({"pages":[{"bands":[
      {"include":"base","band":"Title","name":"ReportTitle1","height":30,"omit":["SealBox5"],
       "objects":[{"name":"memoEnd","width":50,"height":5,"text":"自分"},
                  {"name":"youshiki","width":30,"height":5,"text":"第一号様式"}]},
      {"include":"base","band":"Footer"}]}]})");
    own.close();
    Report r;
    QString err;
    ASSERT_TRUE(r.load(dir.path() + "/own.json", &err)) << err.toStdString();
    EXPECT_EQ(r.band("ReportTitle1")->height, 30);
    EXPECT_EQ(r.object("memoTitle")->text, QStringLiteral("見出し"));
    EXPECT_EQ(r.object("memoEnd")->text, QStringLiteral("自分"));
    EXPECT_EQ(r.object("youshiki")->text, QStringLiteral("第一号様式"));
    EXPECT_EQ(r.findObject("SealBox5"), nullptr);
    // Included twice over: base takes its footer from the program's standard template.
    EXPECT_EQ(r.object("memoPage")->text, QStringLiteral("[PAGE#] / [TOTALPAGES#]"));
    EXPECT_EQ(r.band("Footer")->kind, BandKind::PageFooter);
}

TEST(Template, IncludeErrorsAreReported) {
    peltest::TempDir dir;
    auto write = [&](const QString& name, const QByteArray& json) {
        QFile f(dir.path() + "/" + name + ".json");
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(json);
    };
    write("loopA", R"({"pages":[{"bands":[{"include":"loopB","band":"B"}]}]})");
    write("loopB", R"({"pages":[{"bands":[{"include":"loopA","band":"B"}]}]})");
    struct Case {
        const char* name;
        QByteArray json;
        QString error;
    };
    const Case cases[] = {
        {"missing file", R"({"pages":[{"bands":[{"include":"nowhere","band":"B"}]}]})",
         QStringLiteral("取り込む帳票定義「nowhere」がありません。")},
        {"missing band", R"({"pages":[{"bands":[{"include":"standard","band":"Summary9"}]}]})",
         QStringLiteral("帳票定義「standard」にバンド「Summary9」がありません。")},
        {"cycle", R"({"pages":[{"bands":[{"include":"loopA","band":"B"}]}]})",
         QStringLiteral("帳票定義の取り込みが循環しています")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Template t;
        QString err;
        EXPECT_FALSE(t.loadJson(c.json, &err, dir.path()));
        EXPECT_TRUE(err.contains(c.error)) << err.toStdString();
    }
}

// The standard template carries every object the print conventions name.
TEST(Template, StandardObjectsAreThere) {
    Report r;
    QString err;
    ASSERT_TRUE(r.loadNamed("standard", &err)) << err.toStdString();
    for (const char* n : {"memoTitle", "Memohoujinmei", "MemoBumon", "memoStart", "memoEnd", "SysMemo2",
                          "SealTitle1", "SealTitle5", "SealBox1", "SealBox5", "ShapeColor", "memoPage",
                          "ReportTitle1", "MasterData1", "PageFooter1", "page1"})
        EXPECT_TRUE(has(r, n)) << n;
}
