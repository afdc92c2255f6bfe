// pelmora-setup <program-folder>: the installer step that prepares a program folder's settings
// database and work folder, and builds the chart templates from their CSV files.
#include "core/schema/Setup.h"
#include "core/startup/InstallSettings.h"
#include "masters/chart/ChartTemplate.h"
#include "platform/db/DbError.h"
#include "platform/ui/Prompt.h"

#include <QCoreApplication>
#include <QStringList>

#include <cstdio>
#include <memory>

namespace {

// The installation's login secrets and the maker's addresses. The program keeps them only in the
// settings database (the master code as its digest), never in its own code.
pel::core::InstallValues installValues() {
    pel::core::InstallValues v;
    v.masterCode = QStringLiteral("4649");
    v.defaultPassword = QStringLiteral("1234");
    const QString site = QStringLiteral("https://www.pelmora.example.jp/");
    v.homePageUrl = site;
    v.newsUrl = site + QStringLiteral("news/news.pdf");
    v.updaterUrl = site + QStringLiteral("download/dload");
    v.programFileUrl = site + QStringLiteral("download/Pelmora");
    v.remoteSupportUrl = site + QStringLiteral("download/TeamViewerQS");
    return v;
}

}  // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 2) {
        std::fprintf(stderr, "usage: pelmora-setup <program-folder>\n");
        return 2;
    }
    // The installer has no windows: boxes go to the error stream and questions are answered no.
    pel::ui::Prompt::install(std::make_shared<pel::ui::ConsolePrompt>());
    // The upgrade steps' failure texts, shown as the boxes of the console prompt.
    pel::ui::Messages notes;
    const auto tellNotes = [&notes] {
        for (const pel::ui::Message& m : notes) pel::ui::Prompt::show(m.text);
        notes.clear();
    };
    try {
        pel::schema::InstallProgramFolder(args[1], notes);
        tellNotes();
        pel::core::installProgramSettings(args[1], installValues());
        pel::chart::InstallChartTemplates(args[1]);
    } catch (const pel::db::DbError& e) {
        tellNotes();
        std::fprintf(stderr, "pelmora-setup: %s\n", e.message().toLocal8Bit().constData());
        return 1;
    }
    return 0;
}
