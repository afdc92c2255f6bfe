// The account view: captions of the mark columns, toggling, the bulk commands with their
// questions, the CSV exchange and a locked data folder.
#include "ChartFixture.h"
#include "PickerDriver.h"

#include "core/dm/SharedState.h"
#include "core/startup/DataLock.h"
#include "masters/pickers/AccountMarks.h"
#include "masters/ui/Tkamoku_View.h"
#include "platform/db/DbError.h"
#include "platform/text/Cp932.h"
#include "platform/ui/ScriptedPrompt.h"

#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using namespace pickertest;
using pel::masters::Tkamoku_View;
using pel::ui::Answer;

// Five accounts in the data folder, and a SharedState whose ProgramDir is the temporary folder and
// whose BumonCount is 3. Each test builds its own Tkamoku_View over f.aaa and st.
class PickerAccountView : public ::testing::Test {
protected:
    void SetUp() override {
        f.addKamoku({
            {"10000", "資産の部", 10, 1},
            {"11000", "現金", 0, 1, 0, {}, {}, 1},
            {"41010", "授業料", 0, 2, 1},
            {"42000", "消耗品費", 0, 2, 0, {}, {}, 0},
            {"42010", "教育用消耗品費", 0, 2, 0},
        });
        // 授業料 takes part in the automatic apportionment (A00 1).
        f.aaa.exec(QStringLiteral("UPDATE kamoku SET A00 = 1 WHERE code = '41010'"));
        // 42000 gets A00 0 explicitly while 42010 keeps NULL, so the bulk test can tell 0 apart
        // from empty.
        f.aaa.exec(QStringLiteral("UPDATE kamoku SET A00 = 0 WHERE code = '42000'"));
        st.ProgramDir = f.tmp.path();
        st.BumonCount = 3;
    }

    // The marks of one account: "B00=1 B01=- …" for the columns asked.
    QString marks(const QString& code, int last = 4) {
        // Reads the column named by markField(k) for k from 0 to last, showing NULL as "-". For
        // example, 41010 with only B02 = 1 gives "- - 1 - -" for last 4. The field name is spliced
        // into the SQL and the code is bound.
        QStringList out;
        for (int k = 0; k <= last; ++k) {
            const QVariant v = f.aaa.scalar(QStringLiteral("SELECT %1 FROM kamoku WHERE code = ?")
                                                .arg(pel::masters::markField(k)), {code});
            out << (v.isNull() ? QStringLiteral("-") : v.toString());
        }
        return out.join(QLatin1Char(' '));
    }

    // The grid column that shows mark k; each test asserts it is non-negative before using it.
    int gridColumnOf(Tkamoku_View& v, int k) { return v.DBGrid1->columnOfField(pel::masters::markField(k)); }

    Folders f;
    pel::core::SharedState st;
};

// BUMON rows 0, 1, 2, 3 and 5 are written; there is no row 4.
TEST_F(PickerAccountView, CaptionsOfTheMarkColumns) {
    f.addBumon(0, QStringLiteral("法人全体"), {});
    f.addBumon(1, QStringLiteral("本　部"), 1);
    f.addBumon(2, QString(), 1);
    f.addBumon(3, QStringLiteral("高 校"), 1);
    f.addBumon(5, QStringLiteral("　 "), 1);
    Tkamoku_View v(f.aaa, st);
    showDialog(v);
    EXPECT_EQ(v.windowTitle(), QStringLiteral("科目表示選択"));
    const QStringList expected = {"自動按分科目", "本部", " ", "高校", " 4", " ", " 6", " 7", " 8", " 9", "10",
                                  "11", "12", "13", "14", "15", "16", "17", "18", "19", "20"};
    EXPECT_EQ(v.captions(), expected);
    for (int k = 0; k <= pel::masters::kLastMarkColumn; ++k) {
        SCOPED_TRACE(k);
        const int c = gridColumnOf(v, k);
        ASSERT_GE(c, 0);
        EXPECT_EQ(v.DBGrid1->model()->headerData(c, Qt::Horizontal).toString(), expected[k]);
        // In this setup only mark 3's column is hidden.
        EXPECT_EQ(v.DBGrid1->isColumnHidden(c), k == 3);
    }
    // Entering a column shows its caption beside 部門名.
    v.DBGrid1->setCurrentIndex(v.DBGrid1->model()->index(0, gridColumnOf(v, 1)));
    EXPECT_EQ(v.Edit1->text(), QStringLiteral("本部"));
    v.DBGrid1->setCurrentIndex(v.DBGrid1->model()->index(0, gridColumnOf(v, 0)));
    EXPECT_EQ(v.Edit1->text(), QStringLiteral("自動按分科目"));
    v.DBGrid1->setCurrentIndex(v.DBGrid1->model()->index(0, 1));
    EXPECT_EQ(v.Edit1->text(), QString());
}

TEST_F(PickerAccountView, DoubleClickTogglesAMark) {
    Tkamoku_View v(f.aaa, st);
    showDialog(v);
    // Row 2 is 41010, the third code. A double-click in mark 2's column flips B02 from NULL to 1,
    // and the second double-click sets it back to NULL.
    doubleClickRow(v.DBGrid1, 2, gridColumnOf(v, 2));
    EXPECT_EQ(marks(QStringLiteral("41010")), QStringLiteral("- - 1 - -"));
    EXPECT_EQ(v.DBGrid1->cellText(2, gridColumnOf(v, 2)), QStringLiteral("1"));
    doubleClickRow(v.DBGrid1, 2, gridColumnOf(v, 2));
    EXPECT_EQ(marks(QStringLiteral("41010")), QStringLiteral("- - - - -"));
    // The fixed columns are not marks.
    doubleClickRow(v.DBGrid1, 2, 1);
    EXPECT_EQ(f.aaa.scalar(QStringLiteral("SELECT 科目名 FROM kamoku WHERE code = '41010'")).toString(),
              QStringLiteral("授業料"));
}

TEST_F(PickerAccountView, AllAtOnceAsksAndKeepsB00ForApportionedAndFundAccounts) {
    // ScopedScript answers each prompt with the queued answer and records what was shown.
    pel::ui::ScopedScript script;
    Tkamoku_View v(f.aaa, st);
    showDialog(v);
    // Only はい goes on.
    for (Answer a : {Answer::No, Answer::Cancel}) {
        script->answer(a);
        QTest::mouseClick(v.ButtonAll, Qt::LeftButton);
        EXPECT_EQ(marks(QStringLiteral("41010")), QStringLiteral("- - - - -"));
    }
    // The third run is the only one answered はい, so texts() holds three copies of the same
    // question.
    script->answer(Answer::Yes);
    QTest::mouseClick(v.ButtonAll, Qt::LeftButton);
    EXPECT_EQ(script->texts(), QStringList(3, QStringLiteral("一括設定を実行してもよいですか。")));
    EXPECT_EQ(script->shown.back().buttons, pel::ui::Buttons::YesNoCancel);
    struct Case {
        const char* code;
        const char* marks;
    };
    // With BumonCount 3, B01–B03 become 1 for every account and B04 stays NULL. B00 is set only on
    // 10000, 11000 and 41010; 42000 (A00 0) and 42010 (A00 NULL) get none.
    const Case set[] = {
        {"10000", "1 1 1 1 -"},  // no posting account: B00 stays
        {"11000", "1 1 1 1 -"},  // fund account
        {"41010", "1 1 1 1 -"},  // A00 1
        {"42000", "- 1 1 1 -"},  // A00 0
        {"42010", "- 1 1 1 -"},  // A00 empty
    };
    for (const Case& c : set) EXPECT_EQ(marks(QString::fromUtf8(c.code)), QString::fromUtf8(c.marks)) << c.code;
    // Row 0 of the grid shows the new mark without the view being reopened.
    EXPECT_EQ(v.DBGrid1->cellText(0, gridColumnOf(v, 1)), QStringLiteral("1"));

    // Clearing with the all-at-once button sets every mark checked here back to NULL.
    v.RadioAllClear->setChecked(true);
    script->answer(Answer::Yes);
    QTest::mouseClick(v.ButtonAll, Qt::LeftButton);
    for (const Case& c : set) EXPECT_EQ(marks(QString::fromUtf8(c.code)), QStringLiteral("- - - - -")) << c.code;
}

TEST_F(PickerAccountView, AllAtOnceStopsAtTheLastColumnOfTheView) {
    pel::ui::ScopedScript script;
    // BumonCount 30 goes past the last mark column: all five rows get B20 1, and B21 stays NULL on
    // every row.
    st.BumonCount = 30;
    Tkamoku_View v(f.aaa, st);
    showDialog(v);
    script->answer(Answer::Yes);
    QTest::mouseClick(v.ButtonAll, Qt::LeftButton);
    EXPECT_EQ(f.aaa.scalar(QStringLiteral("SELECT COUNT(*) FROM kamoku WHERE B20 = 1")).toInt(), 5);
    EXPECT_EQ(f.aaa.scalar(QStringLiteral("SELECT COUNT(*) FROM kamoku WHERE B21 IS NOT NULL")).toInt(), 0);
}

TEST_F(PickerAccountView, ColumnAtOnceSetsTheCurrentColumn) {
    pel::ui::ScopedScript script;
    Tkamoku_View v(f.aaa, st);
    showDialog(v);
    // The current cell is on row 1 in mark 2's column. The column command marks that column on
    // every account, not only on row 1.
    v.DBGrid1->setCurrentIndex(v.DBGrid1->model()->index(1, gridColumnOf(v, 2)));
    script->answer(Answer::Yes);
    QTest::mouseClick(v.ButtonCol, Qt::LeftButton);
    EXPECT_EQ(script->texts(), QStringList{QStringLiteral("列の一括設定を実行してもよいですか。")});
    for (const char* code : {"10000", "11000", "41010", "42000", "42010"})
        EXPECT_EQ(marks(QString::fromUtf8(code)), QStringLiteral("- - 1 - -")) << code;
    v.RadioColClear->setChecked(true);
    // Answering いいえ to the clear leaves the mark, and はい then clears it.
    script->answer(Answer::No);
    QTest::mouseClick(v.ButtonCol, Qt::LeftButton);
    EXPECT_EQ(marks(QStringLiteral("42000")), QStringLiteral("- - 1 - -"));
    script->answer(Answer::Yes);
    QTest::mouseClick(v.ButtonCol, Qt::LeftButton);
    EXPECT_EQ(marks(QStringLiteral("42000")), QStringLiteral("- - - - -"));
}

TEST_F(PickerAccountView, CsvOutAndInRoundTripTheMarks) {
    pel::ui::ScopedScript script;
    // The file must carry B00 and B02 for 41010 and B20 for 42000.
    f.aaa.exec(QStringLiteral("UPDATE kamoku SET B00 = 1, B02 = 1 WHERE code = '41010'"));
    f.aaa.exec(QStringLiteral("UPDATE kamoku SET B20 = 1 WHERE code = '42000'"));
    const QString file = f.tmp.sub(QStringLiteral("out")) + QStringLiteral("/科目選択設定.CSV");
    QDir().mkpath(f.tmp.sub(QStringLiteral("out")));
    Tkamoku_View v(f.aaa, st);
    showDialog(v);
    // The working directory is moved to out. After each command it is expected back at the
    // temporary folder, which is st.ProgramDir.
    QDir::setCurrent(f.tmp.sub(QStringLiteral("out")));
    // The scripted answer stands in for the file dialog's choice of path.
    script->answer(file);
    QTest::mouseClick(v.ButtonCsvOut, Qt::LeftButton);
    EXPECT_EQ(QDir::currentPath(), QDir(f.tmp.path()).canonicalPath());
    ASSERT_TRUE(QFile::exists(file));

    // The file's names and unknown codes do not reach the chart: only the marks are read.
    QFile csv(file);
    ASSERT_TRUE(csv.open(QIODevice::Append));
    csv.write("\"99999\",\"X\",1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1\r\n");
    csv.close();
    // The three marks are cleared and B05 is set on every row, so the import has to restore the
    // file's marks and also empty B05 from the file's empty fields.
    f.aaa.exec(QStringLiteral("UPDATE kamoku SET B00 = NULL, B02 = NULL, B20 = NULL, B05 = 1"));
    // The new name must survive the import, showing that names in the file are not written back.
    f.aaa.exec(QStringLiteral("UPDATE kamoku SET 科目名 = '授業料（改）' WHERE code = '41010'"));
    script->answer(file);
    QTest::mouseClick(v.ButtonCsvIn, Qt::LeftButton);
    EXPECT_EQ(script->unexpected, QStringList());
    EXPECT_EQ(script->texts(), QStringList{QStringLiteral("科目表にないコードの行は読み込みませんでした：7行目")});
    EXPECT_EQ(marks(QStringLiteral("41010"), 20), QStringLiteral("1 - 1 - - - - - - - - - - - - - - - - - -"));
    EXPECT_EQ(marks(QStringLiteral("42000"), 20), QStringLiteral("- - - - - - - - - - - - - - - - - - - - 1"));
    EXPECT_EQ(marks(QStringLiteral("10000"), 20), QStringLiteral("- - - - - - - - - - - - - - - - - - - - -"));
    EXPECT_EQ(f.aaa.scalar(QStringLiteral("SELECT 科目名 FROM kamoku WHERE code = '41010'")).toString(),
              QStringLiteral("授業料（改）"));
    // 99999 was not inserted; the chart still has five rows.
    EXPECT_EQ(f.aaa.rowCount(QStringLiteral("kamoku")), 5);
    // The grid shows the imported B02 for 41010 (row 2) without reopening.
    EXPECT_EQ(v.DBGrid1->cellText(2, gridColumnOf(v, 2)), QStringLiteral("1"));
    EXPECT_EQ(QDir::currentPath(), QDir(f.tmp.path()).canonicalPath());
}

// Line 1 is an account's line unless it holds the field names: a file whose captions were taken
// off keeps its first account's marks; a line 1 of other words is an account's line and is
// refused as line 2 would be.
TEST_F(PickerAccountView, CsvFirstLineIsAnAccountUnlessItHoldsCaptions) {
    struct Case {
        const char* name;
        QStringList lines;
        QString marks41010, marks42000;
        QString refusal;
    };
    const Case cases[] = {
        {"NoCaptions", {"\"41010\",\"授業料\",,1", "\"42000\",\"消耗品費\",1"}, "- 1 - - -", "1 - - - -", {}},
        {"FieldNames", {"\"code\",\"科目名\"", "\"41010\",\"授業料\",,1"}, "- 1 - - -", "- - - - -", {}},
        {"OwnCaptions", {"\"コード\",\"科目\",\"全体\",\"本部\"", "\"41010\",\"x\",,1"}, "- - - - -", "- - - - -",
         QStringLiteral("1 行目の B00 が数値ではありません。（全体）")},
        {"NoCaptionsNoMarks", {"\"42000\",\"消耗品費\"", "\"41010\",\"x\",,1"}, "- 1 - - -", "- - - - -", {}},
        {"FullWidthMarkOnLine1", {"\"41010\",\"授業料\",,１", "\"42000\",\"消耗品費\",1"}, "- - - - -", "- - - - -",
         QStringLiteral("1 行目の B01 が数値ではありません。（１）")},
        {"AShortLine", {"\"41010\",\"授業料\",,1,1"}, "- - - - -", "- - - - -", QStringLiteral("PAD")},
    };
    // A single file is rewritten for each case.
    const QString file = f.tmp.path() + QStringLiteral("/marks.CSV");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // B00 and B01 are reset so each case's marks come only from its own file.
        f.aaa.exec(QStringLiteral("UPDATE kamoku SET B00 = NULL, B01 = NULL"));
        // Every line holds code, 科目名 and the 21 marks, as the export writes it (the field names
        // of a header may stop short); the short line is left short.
        QString text;
        for (int i = 0; i < c.lines.size(); ++i) {
            QString l = c.lines[i];
            const bool header = c.lines[i].startsWith(QStringLiteral("\"code\""));
            // Lines are padded with commas until they hold 22 commas, that is 23 values.
            // "\"41010\",\"授業料\",,1" has 3 commas and gets 19 more. The "code" header and the
            // "PAD" case stay as written.
            if (c.refusal != QLatin1String("PAD") && !header)
                while (l.count(QLatin1Char(',')) < 22) l += QLatin1Char(',');
            text += l + QStringLiteral("\r\n");
        }
        QFile csv(file);
        ASSERT_TRUE(csv.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // The text is encoded to CP932 before it is written.
        csv.write(pel::text::toCp932(text));
        csv.close();
        QString refusal;
        try {
            // A refused file throws DbError; its message becomes the refusal. A file that does not
            // throw leaves the refusal empty, and no line is skipped, because every code here is
            // in the chart.
            const pel::masters::MarksCsvResult r = pel::masters::readMarksCsv(f.aaa, file);
            EXPECT_TRUE(r.skippedLines.isEmpty());
        } catch (const pel::db::DbError& e) {
            refusal = e.message();
        }
        // "PAD" stands for the short-line message. "\"41010\",\"授業料\",,1,1" has 4 commas, so it
        // holds 5 values against the table's 23.
        EXPECT_EQ(refusal, c.refusal == QLatin1String("PAD")
                               ? QStringLiteral("1 行目：値の数が 5 個です（この表は 23 個）。カンマを含む値は引用符（\"）で囲んでください。")
                               : c.refusal);
        EXPECT_EQ(marks(QStringLiteral("41010")), c.marks41010);
        EXPECT_EQ(marks(QStringLiteral("42000")), c.marks42000);
    }
}

TEST_F(PickerAccountView, LockedFolderWritesNothing) {
    pel::ui::ScopedScript script;
    f.aaa.exec(QStringLiteral("UPDATE kamoku SET B01 = 1 WHERE code = '41010'"));
    const QString file = f.tmp.path() + QStringLiteral("/marks.CSV");
    // The export is written before the lock, while the folder can still be written.
    ASSERT_TRUE(pel::masters::writeMarksCsv(f.aaa, file));
    pel::core::writeLock(f.aaa, QDate(2025, 3, 31));
    pel::core::applyLockGuard(f.aaa, true);
    f.aaa.refreshWriteGuard();
    // Marks 0–20 of both accounts are snapshotted, to be compared after every attempt.
    const QString before = marks(QStringLiteral("41010"), 20) + marks(QStringLiteral("42000"), 20);

    Tkamoku_View v(f.aaa, st);
    showDialog(v);
    EXPECT_TRUE(v.locked());
    EXPECT_TRUE(v.DBGrid1->isReadOnly());
    doubleClickRow(v.DBGrid1, 2, gridColumnOf(v, 2));
    // On a locked view a double-click neither changes a mark nor prompts.
    EXPECT_TRUE(script->shown.isEmpty());

    const QString lockMessage = QStringLiteral("このデータはロックされていますので、変更できません。（勘定科目）");
    script->answer(Answer::Yes);
    QTest::mouseClick(v.ButtonAll, Qt::LeftButton);
    v.DBGrid1->setCurrentIndex(v.DBGrid1->model()->index(0, gridColumnOf(v, 4)));
    script->answer(Answer::Yes);
    QTest::mouseClick(v.ButtonCol, Qt::LeftButton);
    script->answer(file);
    QTest::mouseClick(v.ButtonCsvIn, Qt::LeftButton);
    const QStringList texts = script->texts();
    // The five texts come in this order: the bulk question, the lock message, the column question,
    // the lock message, and the lock message for the CSV import. The bulk and column commands
    // still ask before refusing, while the import refuses at once.
    ASSERT_EQ(texts.size(), 5);
    EXPECT_EQ(texts[1], lockMessage);
    EXPECT_EQ(texts[3], lockMessage);
    EXPECT_EQ(texts[4], lockMessage);
    EXPECT_EQ(marks(QStringLiteral("41010"), 20) + marks(QStringLiteral("42000"), 20), before);
}

}  // namespace
