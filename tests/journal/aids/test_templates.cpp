// Entry templates: numbers, registering and selecting, moves between departments, options.
#include "AidsFixture.h"

#include "journal/Templates.h"

using namespace pel;
using namespace pel::journal;
using namespace aidstest;

namespace {

// The account names are the code with a marker put in front, so a filled code always has a name
// ("52100" gives "借52100") and an empty code leaves the name empty; selecting can then be checked
// to carry names across.
TDenpyou3 line(const QString& l, const QString& lamt, const QString& r, const QString& ramt, const QString& t1,
               const QString& dept)
{
    TDenpyou3 x;
    x.LCode = l;
    x.Lkingaku = lamt;
    x.RCode = r;
    x.Rkingaku = ramt;
    x.tekiyou1 = t1;
    x.flgT = dept;
    x.Lkamoku = l.isEmpty() ? QString() : QStringLiteral("借") + l;
    x.Rkamoku = r.isEmpty() ? QString() : QStringLiteral("貸") + r;
    return x;
}

}  // namespace

// heads() and lines() read back DMemH and DMem in a fixed order; voucher is a blank set of lines
// that the tests fill by index from 1.
class TShiwakeMem3Logic : public AidsTest {
protected:
    QStringList heads() { return rows(www, "SELECT GID, ID, Name FROM DMemH ORDER BY ID, GID"); }
    QStringList lines() { return rows(www, "SELECT GID, SNo, Sub_No, Lcode, Lkingaku, Rcode, Rkingaku, tekiyou1, "
                                           "FlgT FROM DMem ORDER BY GID, SNo, Sub_No"); }
    TDenpyoLines voucher;
};

TEST_F(TShiwakeMem3Logic, NumbersTyped)
{
    struct Case {
        TemplateListing listing;
        int typed;
        int stored;
    };
    // Per department with department 3 the cases show 30000 added to numbers up to 9999 (7 gives
    // 30007, 9999 gives 39999), 10500 kept as typed, and the All listing keeping 7 as 7.
    const Case cases[] = {{TemplateListing::ByDepartment, 7, 30007},
                          {TemplateListing::ByDepartment, 10500, 10500},
                          {TemplateListing::ByDepartment, 9999, 39999},
                          {TemplateListing::All, 7, 7}};
    for (const Case& c : cases)
        EXPECT_EQ(templateId(c.typed, templateIdBase(c.listing, 3)), c.stored) << c.typed;
}

TEST_F(TShiwakeMem3Logic, TablesCreatedWhenMissing)
{
    www.dropTable("DMemH");
    www.dropTable("DMem");
    // With false the tables are created but no head is put in.
    prepareTemplateTables(www, false, 3);  // selection mode: no first head
    EXPECT_TRUE(heads().isEmpty());
    // Only DMemH is dropped, so this call has to create the head table while DMem is already
    // there.
    www.dropTable("DMemH");
    // With true the first head is created for department 3 with ID 1.
    prepareTemplateTables(www, true, 3);
    EXPECT_EQ(heads(), QStringList{"3|1|一時記憶"});
    // A second call leaves the single head as it is and adds no duplicate.
    prepareTemplateTables(www, true, 3);
    EXPECT_EQ(heads(), QStringList{"3|1|一時記憶"});
    EXPECT_TRUE(www.tableExists("DMem"));
    // sqlite_schema is SQLite's own catalogue, so this checks that the DMemH_ID index exists
    // exactly once.
    EXPECT_EQ(www.scalar("SELECT COUNT(*) FROM sqlite_schema WHERE type = 'index' AND name = 'DMemH_ID'").toInt(), 1);
}

TEST_F(TShiwakeMem3Logic, RegisterAndSelect)
{
    voucher[1] = line("52100", "1500", "11100", "1500", "文具", "3");
    // A line with a description only is stored with no codes or amounts.
    voucher[3] = line("", "", "", "", "説明のみ", "");
    voucher[4].flgU = 1;  // a blank line is not stored whatever its flags
    addTemplateHead(www, 30007, "文具購入", 3);
    ASSERT_TRUE(registerTemplate(www, {3, 30007, "文具購入"}, 3, voucher, 20));
    EXPECT_EQ(lines(), (QStringList{"3|30007|1|52100|1500|11100|1500|文具|3", "3|30007|3|-|-|-|-|説明のみ|-"}));

    struct Case {
        const char* name;
        TemplateAmounts amounts;
        QString amount1;
    };
    for (const Case& c : {Case{"amounts copied", TemplateAmounts::Copy, "1500"},
                          Case{"amounts left empty", TemplateAmounts::Zero, ""}}) {
        SCOPED_TRACE(c.name);
        TDenpyoLines target;
        // Every target line is filled with old content and record values, so the checks below can
        // tell cleared fields from kept ones.
        for (int i = 1; i <= 20; ++i) {
            target[i] = line("51100", "9", "21100", "9", "古い行", "2");
            target[i].SNo = 555;
            target[i].SuB_No = i;
            target[i].LflgD = 1;
        }
        selectTemplate(www, {3, 30007, ""}, c.amounts, target, 20);
        EXPECT_EQ(target[1].LCode, "52100");
        EXPECT_EQ(target[1].Lkamoku, "借52100");
        EXPECT_EQ(target[1].Lkingaku, c.amount1);
        EXPECT_EQ(target[1].Rkingaku, c.amount1);
        EXPECT_EQ(target[1].tekiyou1, "文具");
        EXPECT_EQ(target[1].flgT, "3");
        EXPECT_EQ(target[2].tekiyou1, "説明のみ");
        EXPECT_EQ(target[2].LCode, "");
        for (int i = 3; i <= 20; ++i) {
            EXPECT_EQ(target[i].LCode, "") << i;
            EXPECT_EQ(target[i].tekiyou1, "") << i;
            EXPECT_EQ(target[i].Lkingaku, "") << i;
            EXPECT_EQ(target[i].flgT, "") << i;
        }
        // The record's own values stay.
        EXPECT_EQ(target[1].SNo, 555);
        EXPECT_EQ(target[2].SuB_No, 2);
        EXPECT_EQ(target[5].LflgD, 1);
    }
}

TEST_F(TShiwakeMem3Logic, HeadWithoutDepartmentSelectsItsLines)
{
    // Head 4 exists twice, once with a NULL GID and once with GID 2, each with one line.
    www.exec("INSERT INTO DMemH (GID, ID, Name) VALUES (NULL, 4, '古い雛型'), (2, 4, '別部門');"
             "INSERT INTO DMem (GID, SNo, Sub_No, Lcode, tekiyou1) VALUES (NULL, 4, 2, '51100', '空の部門'),"
             " (2, 4, 1, '52100', '部門2')");
    selectTemplate(www, {std::nullopt, 4, ""}, TemplateAmounts::Copy, voucher, 20);
    EXPECT_EQ(voucher[1].tekiyou1, "空の部門");
    EXPECT_EQ(voucher[2].tekiyou1, "");
}

TEST_F(TShiwakeMem3Logic, ListingAndMoves)
{
    www.exec("INSERT INTO DMemH (GID, ID, Name) VALUES (3, 30001, 'A'), (2, 20001, 'B'), (2, 7, 'C');"
             "INSERT INTO DMem (GID, SNo, Sub_No, Lcode, Lkingaku, FlgT) VALUES (2, 20001, 1, '51100', 5, 2),"
             " (2, 20001, 2, '51100', 6, 2), (3, 30001, 1, '52100', 7, 3)");
    // The IDs of the listed heads, in the order they are returned.
    auto ids = [](const std::vector<TemplateHead>& hs) {
        QStringList out;
        for (const TemplateHead& h : hs) out << QString::number(h.ID);
        return out;
    };
    EXPECT_EQ(ids(templateHeads(www, TemplateListing::All, 3)), (QStringList{"7", "20001", "30001"}));
    // ByDepartment lists only the heads whose GID is the department, here 3.
    EXPECT_EQ(ids(templateHeads(www, TemplateListing::ByDepartment, 3)), QStringList{"30001"});

    // Registering a head listed from another department moves it, and its old lines go.
    voucher[1] = line("11200", "300", "41100", "300", "新", "3");
    // Head B is listed under department 2 and registered for 3: its GID becomes 3, its ID stays
    // 20001, and its two old lines are replaced by the one new line.
    ASSERT_TRUE(registerTemplate(www, {2, 20001, "B"}, 3, voucher, 20));
    EXPECT_EQ(heads(), (QStringList{"2|7|C", "3|20001|B", "3|30001|A"}));
    EXPECT_EQ(lines(), (QStringList{"3|20001|1|11200|300|41100|300|新|3", "3|30001|1|52100|7|-|-|-|3"}));

    // A number the department already has: refused, nothing changes.
    www.exec("INSERT INTO DMemH (GID, ID, Name) VALUES (3, 7, 'D')");
    // A snapshot of both tables, so the refused register and move below can be shown to change
    // nothing.
    const QStringList h = heads(), l = lines();
    const pel::ui::Outcome taken = registerTemplate(www, {2, 7, "C"}, 3, voucher, 20);
    EXPECT_FALSE(taken);
    // The refusal message names the number that is already taken.
    EXPECT_EQ(taken.message.text, "登録コード【7】はこの部門に既にありますので、登録できません。");
    EXPECT_EQ(heads(), h);
    EXPECT_EQ(lines(), l);

    // 部門移動 with per-department numbering only.
    EXPECT_FALSE(moveTemplate(www, {3, 30001, "A"}, 4, 0));
    EXPECT_EQ(heads(), h);
    EXPECT_TRUE(moveTemplate(www, {3, 30001, "A"}, 4, 1));
    EXPECT_EQ(rows(www, "SELECT GID FROM DMemH WHERE ID = 30001"), QStringList{"4"});
    EXPECT_EQ(rows(www, "SELECT GID FROM DMem WHERE SNo = 30001"), QStringList{"4"});

    // Deleting a head also deletes its lines.
    deleteTemplateHead(www, {3, 20001, "B"});
    EXPECT_EQ(rows(www, "SELECT COUNT(*) FROM DMem WHERE SNo = 20001"), QStringList{"0"});
    EXPECT_EQ(rows(www, "SELECT COUNT(*) FROM DMemH WHERE ID = 20001"), QStringList{"0"});
}

// The repair gives every head and all its lines the department of the head's first line, so a
// template of one series whose lines name several departments stays whole.
TEST_F(TShiwakeMem3Logic, RepairFollowsTheFirstLine)
{
    // Head 5 has lines with FlgT 2 and 3, head 6 one line with FlgT 4, and head 9 no lines at all.
    www.exec("INSERT INTO DMemH (GID, ID, Name) VALUES (0, 5, 'A'), (1, 6, 'B'), (1, 9, 'empty');"
             "INSERT INTO DMem (GID, SNo, Sub_No, FlgT) VALUES (0, 5, 1, 2), (0, 5, 2, 3), (1, 6, 3, 4)");
    repairTemplateDepartments(www);
    // Head 5 follows its Sub_No 1 line to GID 2 and so does its second line; head 6 becomes 4;
    // head 9, with no line to follow, keeps GID 1.
    EXPECT_EQ(heads(), (QStringList{"2|5|A", "4|6|B", "1|9|empty"}));
    EXPECT_EQ(rows(www, "SELECT GID, SNo, Sub_No FROM DMem ORDER BY SNo, Sub_No"),
              (QStringList{"2|5|1", "2|5|2", "4|6|3"}));
}

TEST_F(TShiwakeMem3Logic, OptionsKeptInRegist)
{
    // With nothing written yet, the listing reads as All.
    EXPECT_EQ(readTemplateOptions(hm).listing, TemplateListing::All);
    writeTemplateOptions(hm, {TemplateListing::ByDepartment, TemplateAmounts::Zero});
    const TemplateOptions o = readTemplateOptions(hm);
    EXPECT_EQ(o.listing, TemplateListing::ByDepartment);
    EXPECT_EQ(o.amounts, TemplateAmounts::Zero);
    writeTemplateOptions(hm, {TemplateListing::All, TemplateAmounts::Zero});
    // Both options go to the one Regist row with ID 10, rewritten in place: All is stored as 0 in
    // P1 and Zero as 1 in P2.
    EXPECT_EQ(rows(hm, "SELECT ID, P1, P2 FROM Regist"), QStringList{"10|0|1"});
}
