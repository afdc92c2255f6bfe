// pelmora-render <template> <data.json> <out.pdf>: renders a report template with a hand-written
// data file to PDF, so that a template can be looked at without the screen that prints it.
// <template> is a name under reports/ ("standard") or the path of a template file; with
// --templates <folder> the names are looked up in that folder instead of the built-in copies.
#include "app/render/RenderData.h"
#include "platform/report/Report.h"

#include <QGuiApplication>
#include <QStringList>

#include <cstdio>

int main(int argc, char* argv[]) {
    // A command-line tool: no window is shown.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    const qsizetype folder = args.indexOf(QStringLiteral("--templates"));
    if (folder >= 0 && folder + 1 < args.size()) {
        pel::report::Report::setTemplateFolder(args[folder + 1]);
        args.remove(folder, 2);
    }
    if (args.size() != 3) {
        std::fprintf(stderr, "usage: pelmora-render [--templates <folder>] <template> <data.json> <out.pdf>\n");
        return 2;
    }
    QString error;
    if (!pel::app::renderToPdf(args[0], args[1], args[2], &error)) {
        std::fprintf(stderr, "pelmora-render: %s\n", error.toUtf8().constData());
        return 1;
    }
    return 0;
}
