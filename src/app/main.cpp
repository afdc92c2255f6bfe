#include <QApplication>
#include <QLabel>
#include <QMainWindow>
#include <QVBoxLayout>

#include "platform/ui/Prompt.h"

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    const QString title = QStringLiteral("ミルテ");
    app.setApplicationName(title);
    pel::ui::Prompt::setDefaultCaption(title);

    QMainWindow w;
    w.setWindowTitle(title);
    auto* central = new QWidget(&w);
    auto* layout = new QVBoxLayout(central);
    auto* heading = new QLabel(title, central);
    QFont f = heading->font();
    f.setPointSize(20);
    heading->setFont(f);
    layout->addWidget(heading);
    layout->addStretch();
    w.setCentralWidget(central);
    w.resize(900, 640);
    w.show();
    return app.exec();
}
