// A handler that throws does not end the program: the program's application object shows the
// error through Prompt, rolls back the transaction the handler left open and keeps every window
// answering, with what the user typed still there.
#include <gtest/gtest.h>

#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include <functional>
#include <stdexcept>

#include "app/Application.h"
#include "common/TempDir.h"
#include "common/widgets/Modal.h"
#include "platform/db/Database.h"
#include "platform/db/DbError.h"
#include "platform/text/Progress.h"
#include "platform/ui/ScriptedPrompt.h"

using pel::app::Application;
using pel::db::Database;
using pel::ui::ScopedScript;

namespace {

Application* theApp() { return static_cast<Application*>(qApp); }

// A small input screen: a line the user types into, a button whose handler the test chooses, and
// a second button that only counts, to show that the window still answers.
struct Screen : QDialog {
    QLineEdit* edit = new QLineEdit(this);
    QPushButton* save = new QPushButton(QStringLiteral("登録"), this);
    QPushButton* count = new QPushButton(QStringLiteral("件数"), this);
    int counted = 0;
    explicit Screen(std::function<void()> onSave) {
        auto* l = new QVBoxLayout(this);
        l->addWidget(edit);
        l->addWidget(save);
        l->addWidget(count);
        connect(save, &QPushButton::clicked, this, [onSave] { onSave(); });
        connect(count, &QPushButton::clicked, this, [this] { ++counted; });
    }
};

struct Case {
    const char* name;
    std::function<void()> raise;
    QString box;
};

}  // namespace

// One body over the kinds of exception a handler lets escape; each is thrown from a button's
// slot after the handler began a transaction by hand and wrote a row.
TEST(Exception, ThrownFromASlotIsShownRolledBackAndTheWindowStillAnswers) {
    peltest::TempDir tmp;
    Database db;
    db.open(tmp.path());
    db.exec(QStringLiteral("CREATE TABLE denpyou1 (SNo INTEGER)"));
    theApp()->setDatabases([&db] { return std::vector<Database*>{&db}; });

    const Case cases[] = {
        {"DbError", [] { throw pel::db::DbError(QStringLiteral("キーが重複しています。"),
                                                pel::db::DbError::Kind::DuplicateKey); },
         QStringLiteral("キーが重複しています。")},
        {"std::runtime_error", [] { throw std::runtime_error("disk full"); },
         QStringLiteral("予期しないエラーが発生しました。\ndisk full")},
        {"int", [] { throw 42; }, QStringLiteral("予期しないエラーが発生しました。")},
        {"Cancelled", [] { throw pel::Cancelled(); }, QStringLiteral("処理を中止しました。")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScopedScript script;
        const int failuresBefore = theApp()->failures();
        Screen screen([&] {
            db.exec(QStringLiteral("BEGIN"));
            db.exec(QStringLiteral("INSERT INTO denpyou1 (SNo) VALUES (1)"));
            c.raise();
        });
        screen.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&screen, peltest::kWaitMs));
        QTest::keyClicks(screen.edit, QStringLiteral("shohin"));

        QTest::mouseClick(screen.save, Qt::LeftButton);

        EXPECT_EQ(theApp()->failures(), failuresBefore + 1);
        ASSERT_EQ(script->shown.size(), 1);
        EXPECT_EQ(script->shown[0].icon, pel::ui::Icon::Error);
        EXPECT_EQ(script->shown[0].text, c.box);
        EXPECT_FALSE(db.inTransaction());
        EXPECT_EQ(db.scalar(QStringLiteral("SELECT COUNT(*) FROM denpyou1")).toInt(), 0);
        // The window is still there, with what was typed, and answers the next click and key.
        EXPECT_TRUE(screen.isVisible());
        EXPECT_EQ(screen.edit->text(), QStringLiteral("shohin"));
        QTest::mouseClick(screen.count, Qt::LeftButton);
        EXPECT_EQ(screen.counted, 1);
        QTest::keyClicks(screen.edit, QStringLiteral("-2"));
        EXPECT_EQ(screen.edit->text(), QStringLiteral("shohin-2"));
    }
    theApp()->setDatabases({});
}

// A failure inside a modal dialog's own event loop ends neither the dialog nor the program: the
// dialog stays open until the user closes it.
TEST(Exception, ThrownInsideAModalDialogKeepsTheDialogOpen) {
    ScopedScript script;
    Screen screen([] { throw pel::db::DbError(QStringLiteral("表が使用中です。")); });
    bool stillOpen = false;
    peltest::onModal<QDialog>([&](QDialog* d) {
        auto* s = static_cast<Screen*>(d);
        QTest::mouseClick(s->save, Qt::LeftButton);
        stillOpen = s->isVisible();
        QTest::mouseClick(s->count, Qt::LeftButton);
        s->accept();
    });
    EXPECT_EQ(screen.exec(), QDialog::Accepted);
    EXPECT_TRUE(stillOpen);
    EXPECT_EQ(screen.counted, 1);
    EXPECT_EQ(script->texts(), QStringList{QStringLiteral("表が使用中です。")});
}

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    Application app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
