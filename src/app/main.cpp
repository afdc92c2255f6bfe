// The program: the data module first, then the main form, which runs the start sequence (login,
// checks, the data folder) when it is first shown, and the message loop.
#include "app/Application.h"
#include "app/Screens.h"
#include "controls/FocusNav.h"
#include "core/dm/DM.h"
#include "core/startup/ui/U_main.h"
#include "engine/Calc1.h"
#include "engine/Calc5.h"
#include "platform/ui/Prompt.h"
#include "platform/ui/Tell.h"
#include "platform/ui/WidgetPrompt.h"

#include <QDir>


int main(int argc, char* argv[]) {
    pel::app::Application app(argc, argv);
    const QString title = QStringLiteral("ミルテ");
    app.setApplicationName(title);
    app.setApplicationDisplayName(title);
    pel::ui::Prompt::setDefaultCaption(title);
    pel::ui::Prompt::install(std::make_shared<pel::ui::WidgetPrompt>());
    // Enter on a button, Ctrl+Tab out of a grid: one keyboard rule for every window.
    pel::controls::installKeyboardRule();

    // The program folder is the current directory at start.
    pel::core::TDM dm(QDir::currentPath());
    pel::core::installDM(&dm);
    // What the data module notes in the middle of a run is shown there and then.
    dm.setNotices([](const pel::ui::Message& m) { pel::ui::tell(m); });
    app.setDatabases([&dm] {
        std::vector<pel::db::Database*> open{&dm.HM()};
        if (dm.isDataBound()) open.insert(open.end(), {&dm.AAA(), &dm.WWW()});
        return open;
    });
    // The aggregation engine lives as long as the data module it works on.
    pel::engine::TCalc1 calc1(dm);
    pel::engine::installCalc1(&calc1);
    pel::engine::TCalc5 calc5(dm);
    pel::engine::installCalc5(&calc5);
    pel::app::registerScreens();

    pel::core::Tmain mainForm(dm);
    mainForm.show();
    const int rc = app.exec();
    pel::engine::installCalc5(nullptr);
    pel::engine::installCalc1(nullptr);
    pel::core::installDM(nullptr);
    return rc;
}
