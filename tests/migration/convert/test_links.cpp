// The link tables of the conversion: loading the link files, linking by level, the check on
// activation, copying links, names and tax categories, emptying.
#include "../../journal/voucher/JournalFixture.h"

#include "core/schema/MakeTable.h"
#include "migration/convert/ConvLinks.h"
#include "migration/convert/OlderGeneration.h"

#include <ostream>

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

using namespace pel;
using namespace pel::migration;

namespace {

const QString kConv = QStringLiteral(PEL_FIXTURES_DIR "/convert/Conv");

class ConvLinkTables : public ::testing::Test {
protected:
    void SetUp() override
    {
        journaltest::prepareDataFolder(aaa, tmp.sub("data", true));
        aaa.exec("INSERT INTO kamoku (code, 科目名, FlgA, FlgB, FlgC) VALUES ('19000', '特定資産', 7, 1, 0);"
                 "INSERT INTO kamoku2 (SNo, 科目名, FlgA, FlgB, FlgC, code) VALUES "
                 "(10, '収入の部', 1, 0, 1, '30000'), (11, '授業料収入', 0, 0, 1, '41100'), (12, '授業料返還', 0, 0, 0, '41100')");
        www.open(tmp.sub("WKData", true));
        schema::TMakeTable::MakeTableW(www);
        ASSERT_EQ(loadLinkFiles(aaa, www, kConv), QString());
    }
    QStringList rows(const QString& sql)
    {
        QStringList out;
        for (const QVariantList& r : aaa.rows(sql)) {
            QStringList cells;
            for (const QVariant& v : r) cells << (v.isNull() ? QStringLiteral("-") : v.toString());
            out << cells.join('|');
        }
        return out;
    }
    QStringList all()
    {
        return rows("SELECT * FROM Convkamoku ORDER BY code") + rows("SELECT * FROM Convkamoku2 ORDER BY SNo") +
               rows("SELECT * FROM Convhojokamoku ORDER BY kamoku_CD, hojo_CD") + rows("SELECT * FROM ConvBUMON ORDER BY code");
    }

    peltest::TempDir tmp;
    db::Database aaa;
    db::Database www;
};

}  // namespace

TEST_F(ConvLinkTables, LoadingTwiceGivesTheSameTables)
{
    const QStringList once = all();
    EXPECT_EQ(rows("SELECT SNo, 科目名, FlgC, code, NSNo FROM Convkamoku2 ORDER BY SNo"),
              QStringList({"1|授業料収入|1|411|-", "9|収入の部|1|400|-"}));
    EXPECT_EQ(rows("SELECT code, 科目名, Ncode FROM Convkamoku WHERE code = '511'"), QStringList{"511|給与, 本俸|-"});
    ASSERT_EQ(loadLinkFiles(aaa, www, kConv), QString());
    EXPECT_EQ(all(), once);
    EXPECT_EQ(loadLinkFiles(aaa, www, tmp.sub("nowhere")), QString(kMsgNoConvFolder));
}

TEST_F(ConvLinkTables, LinkingByLevel)
{
    struct Case {
        const char* name;
        QString oldCode, newCode;
        QString message;
        QString expected;  // the old row's code|Ncode|N科目名|NFlgA afterwards
    };
    const std::vector<Case> cases = {
        {"total account refused", "511", "10000", kMsgLevelZeroOnly, "511|-|-|-"},
        {"level 7 links", "511", "19000", {}, "511|19000|特定資産|7"},
        {"detail account links", "511", "51100", {}, "511|51100|教員給与|0"},
        {"old total row is not linked", "100", "11100", {}, "100|-|-|-"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        EXPECT_EQ(linkAccount(aaa, k.oldCode, k.newCode), k.message);
        EXPECT_EQ(rows(QString("SELECT code, Ncode, N科目名, NFlgA FROM Convkamoku WHERE code = '%1'").arg(k.oldCode)),
                  QStringList{k.expected});
    }
    // The grid moves on to the next old row of level 0 or 10; after the last it stays.
    EXPECT_EQ(nextLinkRow(aaa, false, "100").toString(), "111");
    EXPECT_TRUE(nextLinkRow(aaa, false, "511").isNull());
    EXPECT_EQ(linkFundLine(aaa, 1, 10), kMsgLevelZeroOnly);
    EXPECT_EQ(linkFundLine(aaa, 1, 11), QString());
    EXPECT_EQ(rows("SELECT SNo, NSNo, N科目名 FROM Convkamoku2 WHERE SNo = 1"), QStringList{"1|11|授業料収入"});
    linkSubAccount(aaa, "112", "007", "11200", "002");
    linkDepartment(aaa, 3, 3);
    EXPECT_EQ(rows("SELECT Nkamoku_CD, Nhojo_CD, N補助科目名 FROM Convhojokamoku WHERE hojo_CD = '007'"), QStringList{"11200|002|地方銀行"});
    EXPECT_EQ(rows("SELECT Ncode, NBumonmei FROM ConvBUMON WHERE code = 3"), QStringList{"3|中学校"});
}

TEST_F(ConvLinkTables, CheckOnActivationAndCopies)
{
    // A link to an account gone from the new chart loses its name; the others take theirs again.
    aaa.exec("UPDATE Convkamoku SET Ncode = '59999', N科目名 = '旧名' WHERE code = '511'");
    aaa.exec("UPDATE Convkamoku SET N科目名 = 'x' WHERE code = '111'");
    EXPECT_TRUE(checkAccountLinks(aaa));
    EXPECT_EQ(rows("SELECT code, Ncode, N科目名, NFlgA FROM Convkamoku WHERE Ncode IS NOT NULL ORDER BY code"),
              QStringList({"111|11100|現金|0", "411|41100|授業料|0", "511|59999|-|-"}));
    aaa.exec("UPDATE Convkamoku SET Ncode = NULL WHERE code = '511'");
    EXPECT_FALSE(checkAccountLinks(aaa));

    // 科目名複写 on a link typed by hand: the new account takes the old name.
    aaa.exec("UPDATE Convkamoku SET Ncode = '51100' WHERE code = '511'");
    EXPECT_EQ(copyNames(aaa, 0), 1);
    EXPECT_EQ(rows("SELECT 科目名 FROM kamoku WHERE code = '51100'"), QStringList{"給与, 本俸"});
    EXPECT_EQ(copyNames(aaa, 0), 0);

    // 連結複写: the fund line of the linked account on the same side.
    EXPECT_EQ(copyFundLinks(aaa), 1);
    EXPECT_EQ(rows("SELECT SNo, NSNo FROM Convkamoku2 ORDER BY SNo"), QStringList({"1|11", "9|-"}));

    // 消費税複写: old tax categories, an empty one empties.
    copyTaxCategories(aaa);
    EXPECT_EQ(rows("SELECT code, FlgF FROM kamoku WHERE code IN ('11100', '41100', '51100') ORDER BY code"),
              QStringList({"11100|-", "41100|0", "51100|1"}));

    deleteLinks(aaa);
    EXPECT_EQ(all(), QStringList());
}
