// Account path names over a small chart whose hierarchy is only in row order.
#include "ChartFixture.h"

#include "core/dm/DM.h"
#include "core/schema/MakeTable.h"
#include "masters/pickers/TFanc.h"

#include <gtest/gtest.h>

namespace {

using pickertest::FundRow;
using pickertest::Row;

// code, name, FlgA, FlgB, FlgC, FlgD, FlgE
QList<Row> pathChart() {
    return {
        {"10000", "資産の部", 10, 1},
        {"11000", "固定資産", 3, 1},
        {"11100", "有形固定資産", 2, 1},
        {"11110", "土地", 0, 1},
        {"11120", "建　物", 0, 1},
        {"11200", "　　機器備品計", 1, 1},
        {"11210", "　　　教育研究用機器備品", 0, 1, 0, {}, 1},
        {"11220", "　　　管理用機器備品", 0, 1, 0, {}, 1},
        {"19000", "資産の部合計", 4, 1},
        {"40000", "事業活動収入の部", 10, 2},
        {"41000", "教育活動収支／学生生徒等納付金", 3, 2},
        {"41100", "授　業　料", 2, 2},
        {"41110", "授業料", 0, 2},
        {"41120", "聴講料", 0, 2},
        {"41200", "入学金計", 1, 2},
        {"41210", "入学金（本科）", 0, 2, 1, {}, 1},
        {"41220", "入学金（別科）", 0, 2, 1, {}, 1},
        {"42000", " 収入／ 手 数 料", 3, 2},
        {"42100", "入学 検定料", 0, 2},
        {"49000", "教育活動収入計", 4, 2},
        {"50000", "雑収入", 0, 2},
    };
}

TEST(TFancPath, KamokuFixtureChart) {
    pickertest::Folders f;
    f.addKamoku(pathChart());
    const pel::masters::TFanc fanc(&f.aaa);
    struct Case {
        const char* key;
        const char* expected;
    };
    const Case cases[] = {
        // Activity account under a major and a semi-major total; label and blanks removed.
        {"41120", "学生生徒等納付金/授業料/聴講料/"},
        // Balance-sheet account: the same without the major part.
        {"11120", "有形固定資産/建物/"},
        // Small accounts end with their middle total and themselves.
        {"11220", "有形固定資産/機器備品計/管理用機器備品/"},
        {"41210", "学生生徒等納付金/授業料/入学金計/入学金（本科）/"},
        // No semi-major total; half-width blanks and a label after a blank.
        {"42100", "手数料/入学検定料/"},
        // A block total above ends the walk: no major part.
        {"50000", "雑収入/"},
        // The middle total itself.
        {"41200", "学生生徒等納付金/授業料/入学金計/"},
        // Unknown codes.
        {"99999", ""},
        {"4112", ""},
        {"", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(fanc.kamokumeiB(QString::fromUtf8(c.key)), QString::fromUtf8(c.expected));
    }
}

TEST(TFancPath, Kamoku2AlwaysKeepsTheMajorPart) {
    pickertest::Folders f;
    // SNo, name, code, FlgA, FlgB, FlgC, FlgD, FlgE
    f.addKamoku2({
        {1, "収入の部", "", 10, 1},
        {10, "前年度繰越支払資金", "", 3, 1},
        {11, "　　支払資金", "#1020", 0, 1, 1},
        {20, "学生生徒等納付金収入", "", 3, 2},
        {21, "（大）／授業料収入", "", 2, 2},
        {22, "授業料収入", "41110", 0, 2, 1},
        {23, "入学金収入計", "", 1, 2},
        {24, "入学金収入", "41210", 0, 2, 1, {}, 1},
    });
    const pel::masters::TFanc fanc(&f.aaa);
    struct Case {
        const char* key;
        const char* expected;
    };
    const Case cases[] = {
        {"11", "前年度繰越支払資金/支払資金/"},
        {"22", "学生生徒等納付金収入/授業料収入/授業料収入/"},
        {"24", "学生生徒等納付金収入/授業料収入/入学金収入計/入学金収入/"},
        {"5", ""},
        {"x", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(fanc.kamokumei2B(QString::fromUtf8(c.key)), QString::fromUtf8(c.expected));
    }
}

// Nothing is kept between calls: a renamed total shows at once.
TEST(TFancPath, SeesTheChartAsItIsAtTheCall) {
    pickertest::Folders f;
    f.addKamoku(pathChart());
    const pel::masters::TFanc fanc(&f.aaa);
    EXPECT_EQ(fanc.kamokumeiB(QStringLiteral("41110")), QStringLiteral("学生生徒等納付金/授業料/授業料/"));
    f.aaa.exec(QStringLiteral("UPDATE kamoku SET 科目名 = '納付金' WHERE code = '41000'"));
    f.aaa.exec(QStringLiteral("DELETE FROM kamoku WHERE code = '41100'"));
    EXPECT_EQ(fanc.kamokumeiB(QStringLiteral("41110")), QStringLiteral("納付金/授業料/"));
}

// The program's instance asks the data module for the data folder at every call, so a year
// opened later is the one it reads.
TEST(TFancPath, ProgramInstanceFollowsTheOpenDataFolder) {
    peltest::TempDir program;
    pel::core::ScopedDM dm(program.path());
    const auto open = [&](const char* year, const QList<Row>& rows) {
        dm->state().DataPathName = QString::fromUtf8(year);
        dm->DataPath();
        pel::schema::TMakeTable::MakeTableA(dm->AAA());
        pickertest::Folders::addKamoku(dm->AAA(), rows);
    };
    open("2024", {{"41000", "学生生徒等納付金", 3, 2}, {"41110", "授業料", 0, 2}});
    EXPECT_EQ(pel::masters::Fanc().kamokumeiB(QStringLiteral("41110")), QStringLiteral("学生生徒等納付金/授業料/"));
    open("2025", {{"41000", "納付金", 3, 2}, {"41110", "授業料", 0, 2}});
    EXPECT_EQ(pel::masters::Fanc().kamokumeiB(QStringLiteral("41110")), QStringLiteral("納付金/授業料/"));
}

TEST(TFancPath, PartNames) {
    struct Case {
        const char* name;
        const char* part;
    };
    const Case cases[] = {
        {"　　建 物", "建物"},
        {"Ａ／　消耗品費", "消耗品費"},
        {"ラベル／中／小", "中／小"},
        {"　", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(pel::masters::pathPartName(QString::fromUtf8(c.name)), QString::fromUtf8(c.part)) << c.name;
}

}  // namespace
