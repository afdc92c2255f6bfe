#include "BudgetYear.h"

#include "core/print/ui/ShowWithHead.h"
#include "core/schema/MakeTable.h"
#include "platform/db/Database.h"
#include "statements/budget/Budget.h"

#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>

namespace budgettest {

namespace {

const QVariant N;

struct Line {
    const char* code;
    const char* name;
    QVariant FlgA, FlgC, FlgE, FlgG, FlgH;
    QVariant initial, r1, r2, r3, r4, budget, prior, diff, next, diff2;
    const char* notes;
    const char* notes2;
};

// The activity chart (Mkamoku) of department 2.
const Line kActivity[] = {
    {"40000", "教育活動収支", 10, 1, N, N, N, N, N, N, N, N, N, N, N, N, N, "", ""},
    {"40100", "事業活動収入の部", 9, 1, N, N, N, N, N, N, N, N, N, N, N, N, N, "", ""},
    {"41000", "学生生徒等納付金", 0, 1, N, N, N, 1000, 100, -50, 30, 0, 1080, 900, 180, 1100, 20, "授業料改定", "次年度の注記"},
    {"42000", "手数料", 0, 1, N, N, N, 0, 0, 100, 0, 0, 0, 0, 0, 0, 0, "", ""},
    {"43000", "寄付金", 0, 1, N, N, N, 200, 0, 0, 0, 0, 200, 200, 0, 200, 0, "", ""},
    {"44000", "教育活動収入計", 4, 1, N, N, N, 1200, 100, 50, 30, 0, 1280, 1100, 180, 1300, 20, "", ""},
    {"45000", "事業活動支出の部", 9, 0, N, N, N, N, N, N, N, N, N, N, N, N, N, "", ""},
    {"46000", "人件費", 3, 0, N, N, N, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, "", ""},
    {"46100", "教員人件費", 0, 0, 1, N, N, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, "", ""},
    {"46200", "職員人件費", 0, 0, N, N, N, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, "", ""},
    {"47000", "教育研究経費", 3, 0, N, N, N, 500, 0, 0, 0, 0, 500, 400, 100, 600, 100, "", ""},
    {"47100", "消耗品費", 0, 0, N, N, N, 300, 0, 0, 0, 0, 300, 250, 50, 350, 50, "", ""},
    {"47200", "光熱水費", 0, 0, N, N, N, 200, 0, 0, 0, 0, 200, 150, 50, 250, 50, "", ""},
    {"47300", "修繕費", 0, 0, N, N, N, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, "", ""},
    {"47900", "予備費", 0, 0, N, 991, N, 500, 0, 0, 0, 0, 0, 0, 0, 0, 0, "", ""},
    {"48000", "教育活動支出計", 4, 0, N, N, N, 1000, 0, 0, 0, 0, 500, 400, 100, 600, 100, "", ""},
    {"49000", "教育活動収支差額", 6, 0, N, N, N, 200, 100, 50, 30, 0, 780, 700, 80, 700, -80, "", ""},
    {"81000", "基本金組入前当年度収支差額", 6, 0, N, N, N, 200, 100, 50, 30, 0, 780, 700, 80, 700, -80, "", ""},
    {"82000", "基本金組入額合計", 0, 0, N, N, N, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, "", ""},
    {"83000", "当年度収支差額", 7, 0, N, N, N, 200, 100, 50, 30, 0, 780, 700, 80, 700, -80, "", ""},
    {"84000", "前年度繰越収支差額", 0, 0, N, 111, N, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, "", ""},
    {"85000", "基本金取崩額", 0, 0, N, 112, N, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, "", ""},
    {"86000", "翌年度繰越収支差額", 0, 0, N, 992, N, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, "", ""},
};

// The funds chart (Mkamoku2) of department 2, in SNo order from 1.
const Line kFunds[] = {
    {"11000", "学生生徒等納付金収入", 0, 1, N, N, N, 1000, 100, -50, 30, 0, 1080, 900, 180, 1100, 20, "授業料改定", ""},
    {"12000", "手数料収入", 0, 1, N, N, N, 0, 0, 100, 0, 0, 0, 0, 0, 0, 0, "", ""},
    {"13000", "前年度繰越支払資金", 0, 1, N, 112, N, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, "", ""},
    {"19000", "収入の部合計", 4, 1, N, N, N, 1000, 100, 50, 30, 0, 1080, 900, 180, 1100, 20, "", ""},
    {"21000", "人件費支出", 3, 0, N, 500, N, 550, 50, 0, 0, 0, 600, 500, 100, 650, 50, "", ""},
    {"21100", "教員人件費支出", 1, 0, N, 501, N, 350, 50, 0, 0, 0, 400, 300, 100, 430, 30, "", ""},
    {"21110", "本務教員", 0, 0, 1, 502, N, 300, 0, 0, 0, 0, 300, 250, 50, 320, 20, "", ""},
    {"21120", "兼務教員", 0, 0, 1, 503, N, 50, 50, 0, 0, 0, 100, 50, 50, 110, 10, "", ""},
    {"21200", "職員人件費支出", 1, 0, N, 504, N, 200, 0, 0, 0, 0, 200, 200, 0, 220, 20, "", ""},
    {"21300", "退職金支出", 0, 0, N, 510, 510, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, "", ""},
    {"25000", "予備費", 0, 0, N, 991, N, 500, 0, 0, 0, 0, 0, 0, 0, 0, 0, "", ""},
    {"26000", "内訳（参考）", 2, 0, N, 999, N, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, "", ""},
    {"29000", "支出の部合計", 4, 0, N, N, N, 1050, 50, 0, 0, 0, 600, 500, 100, 650, 50, "", ""},
};

void insert(pel::db::Database& aaa, const char* table, const Line& l, int sno)
{
    aaa.exec(QStringLiteral("INSERT INTO %1 (B_ID, SNo, code, \"科目名\", FlgA, FlgB, FlgC, FlgE, FlgG, FlgH, \"当初予算\", "
                            "\"補正額１\", \"補正額２\", \"補正額３\", \"補正額４\", \"予算\", \"前年度予算\", \"予算増減額\", "
                            "\"次年度予算\", \"予算増減額２\", \"注記\", \"注記２\") "
                            "VALUES (2,?,?,?,?,2,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)")
                 .arg(QString::fromLatin1(table)),
             {sno, QString::fromUtf8(l.code), QString::fromUtf8(l.name), l.FlgA, l.FlgC, l.FlgE, l.FlgG, l.FlgH, l.initial,
              l.r1, l.r2, l.r3, l.r4, l.budget, l.prior, l.diff, l.next, l.diff2, QString::fromUtf8(l.notes),
              QString::fromUtf8(l.notes2)});
}

}  // namespace

void BudgetYear::SetUp()
{
    dm_ = std::make_unique<pel::core::ScopedDM>(tmp.path());
    auto& st = dm().state();
    st.DataPathName = tmp.sub(QStringLiteral("2024"), true);
    st.WorkPath = tmp.sub(QStringLiteral("WKData"), true);
    dm().DataPath();
    pel::schema::TMakeTable::MakeTableA(aaa());
    pel::schema::TMakeTable::MakeTableW(www());
    pel::schema::TMakeTable::MakeHeadM(dm().HM());
    aaa().exec("INSERT INTO Head (chk1) VALUES (NULL)");
    aaa().exec("INSERT INTO BUMON (code, Bumonmei, F1, F11) VALUES (0, '合計', NULL, NULL), (2, '高等学校', 1, 1)");
    www().exec("DELETE FROM head");
    www().exec("INSERT INTO head (\"法人名\", \"施設名\", \"会計期首\", \"自期日\", \"至期日\") "
               "VALUES ('学校法人テスト学園', '高等学校', '2024-04-01', '2024-04-01', '2025-03-31')");
    int sno = 0;
    for (const Line& l : kActivity) insert(aaa(), "Mkamoku", l, ++sno);
    sno = 0;
    for (const Line& l : kFunds) insert(aaa(), "Mkamoku2", l, ++sno);
    pel::budget::numberBudgetSections(aaa(), 2);
    st.StmtName[18] = QStringLiteral("人件費支出内訳表");
    st.StmtName[20] = QStringLiteral("事業活動収支予算書");
    st.StmtName[21] = QStringLiteral("資金収支予算書");
    st.CurBumonNo = 2;
    st.CurBumonCode = QStringLiteral("2");
    st.CurBumonMei = QStringLiteral("高等学校");
    st.InputBumon = 1;
    pel::core::print::setPreviewRunner([this](const pel::report::Document& doc, const QString& key) {
        previews << key;
        texts << pdfText(doc);
        QStringList pages;
        for (int i = 0; i < doc.pageCount(); ++i) pages << doc.pageText(i);
        docTexts << pages.join(QLatin1Char('\n'));
        pageCounts << doc.pageCount();
        if (exportXlsx) {
            const QString xlsx = tmp.path() + QStringLiteral("/print%1.xlsx").arg(texts.size());
            QString err;
            EXPECT_TRUE(doc.exportXlsx(xlsx, &err)) << err.toStdString();
            QProcess unzip;
            unzip.start(QStringLiteral("unzip"), {QStringLiteral("-p"), xlsx, QStringLiteral("xl/worksheets/sheet1.xml")});
            unzip.waitForFinished(10000);
            sheets << QString::fromUtf8(unzip.readAllStandardOutput());
        }
    });
}

void BudgetYear::TearDown() { pel::core::print::setPreviewRunner(nullptr); }

QStringList BudgetYear::keys(const QString& sql, const char* key)
{
    QStringList out;
    auto q = aaa().query(QStringLiteral("SELECT %1 FROM (").arg(QString::fromLatin1(key)) + sql + QLatin1Char(')'), {2});
    while (q.next()) out << q.value(0).toString();
    return out;
}

QString BudgetYear::pdfText(const pel::report::Document& doc)
{
    const QString pdf = tmp.path() + QStringLiteral("/print%1.pdf").arg(texts.size());
    QString err;
    EXPECT_TRUE(doc.exportPdf(pdf, &err)) << err.toStdString();
    QProcess p;
    p.start(QStringLiteral("pdftotext"),
            {QStringLiteral("-layout"), QStringLiteral("-enc"), QStringLiteral("UTF-8"), pdf, QStringLiteral("-")});
    p.waitForFinished(20000);
    // One line per printed line, runs of blanks (full-width ones included) as one blank, no empty
    // lines.
    QStringList lines;
    for (QString line : QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n'))) {
        line.replace(QChar(0x3000), QLatin1Char(' '));
        line = line.replace(QRegularExpression(QStringLiteral("[ \\t]+")), QStringLiteral(" ")).trimmed();
        if (!line.isEmpty()) lines << line;
    }
    return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

void BudgetYear::expectText(const QString& name, const QString& text)
{
    const QString path = QStringLiteral(PEL_BUDGETPRINT_EXPECTED) + name + QStringLiteral(".txt");
    QFile f(path);
    if (QProcessEnvironment::systemEnvironment().value(QStringLiteral("PEL_UPDATE_EXPECTED")) == QLatin1String("1")) {
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text.toUtf8());
        return;
    }
    ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
    EXPECT_EQ(text, QString::fromUtf8(f.readAll())) << name.toStdString();
}

}  // namespace budgettest
