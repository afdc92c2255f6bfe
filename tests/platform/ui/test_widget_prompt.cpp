// The real dialogs behind the prompt, driven as a user answers them.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMessageBox>

#include <functional>

#include "common/TempDir.h"
#include "common/widgets/Modal.h"
#include "platform/ui/WidgetPrompt.h"

// The program's file and folder choosers read in Japanese whatever the platform's language: their
// buttons, and the question before a file is saved over (answered はい here).
TEST(WidgetChoosers, ReadInJapanese) {
    peltest::TempDir tmp;
    const QString existing = tmp.sub(QStringLiteral("科目選択設定.CSV"));
    {
        QFile f(existing);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    pel::ui::WidgetPrompt prompt;
    struct Case {
        const char* name;
        std::function<QString()> run;
        QStringList buttons;  // as shown, in order of the dialog's button box
        QString chosen;
    };
    const QString filter = pel::ui::fileDialogFilter(QStringLiteral("CSV|*.CSV"));
    const Case cases[] = {
        {"open, cancelled", [&] { return prompt.openFile(nullptr, QStringLiteral("CSV入力"), tmp.path(), filter); },
         {QStringLiteral("開く"), QStringLiteral("キャンセル")}, QString()},
        {"folder, cancelled", [&] { return prompt.chooseFolder(nullptr, QStringLiteral("フォルダ"), tmp.path()); },
         {QStringLiteral("選択"), QStringLiteral("キャンセル")}, QString()},
        {"save over a file, はい", [&] { return prompt.saveFile(nullptr, QStringLiteral("CSV出力"), tmp.path(), filter); },
         {QStringLiteral("保存"), QStringLiteral("キャンセル")}, existing},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QStringList buttons, asked;
        const bool save = !c.chosen.isEmpty();
        peltest::onModal<QFileDialog>([&](QFileDialog* d) {
            for (QDialogButtonBox* box : d->findChildren<QDialogButtonBox*>())
                for (QAbstractButton* b : box->buttons()) buttons << b->text();
            if (!save) {
                d->reject();
                return;
            }
            peltest::onModal<QMessageBox>([&](QMessageBox* m) {
                asked << m->text();
                for (QAbstractButton* b : m->buttons()) asked << b->text();
                for (QAbstractButton* b : m->buttons())
                    if (b->text() == QStringLiteral("はい")) b->click();
            });
            // As a clerk saves over a file: the name typed into the name field, then 保存. Typing
            // does not depend on whether the field already has the focus (selectFile() leaves a
            // focused field as it is, so the outcome would hang on how fast the dialog is activated).
            auto* name = d->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            ASSERT_NE(name, nullptr);
            name->selectAll();
            for (QChar ch : QFileInfo(existing).fileName()) {
                QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(ch));
                QApplication::sendEvent(name, &press);
            }
            ASSERT_EQ(name->text(), QFileInfo(existing).fileName());
            for (QDialogButtonBox* box : d->findChildren<QDialogButtonBox*>())
                for (QAbstractButton* b : box->buttons())
                    if (box->buttonRole(b) == QDialogButtonBox::AcceptRole) b->click();  // 保存
        });
        EXPECT_EQ(QDir::cleanPath(c.run()), QDir::cleanPath(c.chosen));
        buttons.sort();
        QStringList expected = c.buttons;
        expected.sort();
        EXPECT_EQ(buttons, expected);
        const QStringList question{QStringLiteral("科目選択設定.CSV は既にあります。置き換えますか？"),
                                   QStringLiteral("はい"), QStringLiteral("いいえ")};
        EXPECT_EQ(asked, save ? question : QStringList());
    }
}
