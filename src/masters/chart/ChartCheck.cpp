/*
 * Checks the four chart tables and collects every broken rule as a finding rather than stopping at
 * the first one. checkChart loads the rows of kamoku, kamoku2 and kamoku3 once and builds two
 * lookups: the level of each kamoku3 line by ID, and the account codes that have sub-accounts. It
 * hands these to one checker per table. Duplicate keys are found with SQL GROUP BY queries, and
 * the remaining rules are tested on the loaded rows. All checkers append to one shared Findings,
 * so the result lists kamoku first, then kamoku2, kamoku3 and hojokamoku, each in row order.
 */
#include "masters/chart/ChartCheck.h"

#include "masters/chart/ChartRules.h"
#include "platform/db/Database.h"
#include "platform/text/Cp932.h"

#include <QHash>
#include <functional>
#include <QSet>

namespace pel::chart {

namespace {

// Name limits are counted in CP932 bytes: 40 for chart rows and 20 for sub-account names. A
// full-width character takes two bytes, so 21 of them (42 bytes) exceed 40.
constexpr int NameBytes = 40;
constexpr int SubNameBytes = 20;

// Holds findings in the order the checks add them; checkChart returns this list as it stands.
class Findings {
public:
    void add(const QString& table, const QString& key, const QString& text) {
        list.append({table, key, text});
    }
    QList<ChartFinding> list;
};

const QString kKamoku = QStringLiteral("kamoku");
const QString kKamoku2 = QStringLiteral("kamoku2");
const QString kKamoku3 = QStringLiteral("kamoku3");
const QString kHojo = QStringLiteral("hojokamoku");

QString num(int n) { return QString::number(n); }

// A blank name is reported once and the function returns at once. Otherwise the encoding finding
// and the length finding can both be added for the same name.
void checkName(Findings& f, const QString& table, const QString& key, const QString& name,
               int bytes) {
    if (name.trimmed().isEmpty()) {
        f.add(table, key, QStringLiteral("科目名がありません。"));
        return;
    }
    if (!text::isCp932Encodable(name))
        f.add(table, key, QStringLiteral("科目名にシフトJISで表せない文字があります。"));
    if (text::cp932Length(name) > bytes)
        f.add(table, key, QStringLiteral("科目名が%1バイトを超えています。").arg(bytes));
}

// keyExpr goes into the SQL as written, so an expression such as a concatenation can serve as the
// key, while the table name is quoted. One finding is added per repeated value, not per extra row,
// and rows with a NULL key form a single group.
void checkDuplicates(Findings& f, db::Database& db, const QString& table, const QString& key,
                     const QString& keyExpr) {
    db::Query q = db.query(QStringLiteral("SELECT %1 FROM %2 GROUP BY %1 HAVING COUNT(*) > 1")
                               .arg(keyExpr, db::Database::quoteIdent(table)));
    while (q.next())
        f.add(table, q.toString(0), QStringLiteral("%1が重複しています。").arg(key));
}

// Totals: each must cover at least one member by the order rules, and a small account must
// stand in the run of small accounts right below its middle total.
void checkTotals(Findings& f, const QString& table, const QList<ChartRow>& rows,
                 const std::function<QString(const ChartRow&)>& keyOf) {
    for (int i = 0; i < rows.size(); ++i) {
        const ChartRow& r = rows[i];
        // A total whose range, as members() computes it, holds no row is reported together with
        // its level.
        if (isTotalLevel(r.level()) && members(rows, i).isEmpty())
            f.add(table, keyOf(r), QStringLiteral("合計行（FlgA %1）の集計範囲に科目がありません。")
                                       .arg(r.level()));
        if (r.flgE == 1) {
            // A small account that is not a posting row gets only this finding, because continue
            // skips the placement check.
            if (!r.isPosting()) {
                f.add(table, keyOf(r), QStringLiteral("小科目（FlgE 1）は仕訳科目でなければなりません。"));
                continue;
            }
            // Walks up past the small accounts of the same FlgB directly above; the row reached
            // must be a level-1 total of the same FlgB. For rows [level 1, small, small], the last
            // small row steps back to index 0 and passes. A small row at the top of the table
            // leaves j at -1 and is reported.
            int j = i - 1;
            while (j >= 0 && rows[j].isSmall() && rows[j].flgB == r.flgB) --j;
            if (j < 0 || rows[j].level() != LevelMiddleTotal || rows[j].flgB != r.flgB)
                f.add(table, keyOf(r), QStringLiteral("小科目（FlgE 1）の上に中科目計（FlgA 1）がありません。"));
        }
    }
}

// Levels 0 to 10 are valid in every table, 51 only outside kamoku3 and 11 only in kamoku3. Both
// callers here pass false, so level 11 is reported for kamoku and kamoku2.
bool validLevel(int level, bool kamoku3) {
    if (level >= LevelPosting && level <= LevelSectionHeading) return true;
    if (level == LevelRunningTotal) return !kamoku3;
    return kamoku3 && level == LevelActivityDifference;
}

// Accepts FlgB 1, 2, 3, 4 and 6; 5 and every other value are reported.
bool validKind(int kind) { return kind == StatementBalanceSheet || isActivityKind(kind); }

void checkKamoku(Findings& f, db::Database& db, const QList<ChartRow>& rows,
                 const QList<ChartRow>& lines, const QSet<QString>& withSubAccounts) {
    checkDuplicates(f, db, kKamoku, QStringLiteral("科目コード"), QStringLiteral("code"));
    auto keyOf = [](const ChartRow& r) { return r.code; };
    // Walk state: the index of the last balance-sheet posting row with FlgG 110, the index of the
    // last other balance-sheet posting row, the row count for each nonzero FlgG, and the FlgH
    // values of balance-sheet posting rows.
    int carryRow = -1;
    int lastBalancePosting = -1;
    QHash<int, int> roleCount;
    QSet<int> balanceLinks;
    for (int i = 0; i < rows.size(); ++i) {
        const ChartRow& r = rows[i];
        if (!isAccountCode(r.code)) f.add(kKamoku, r.code, accountCodeMessage());
        checkName(f, kKamoku, r.code, r.name, NameBytes);
        if (!validLevel(r.level(), false))
            f.add(kKamoku, r.code, QStringLiteral("FlgA %1 は科目の階層にありません。").arg(r.level()));
        if (!validKind(r.flgB))
            f.add(kKamoku, r.code, QStringLiteral("FlgB %1 は計算書の区分にありません。").arg(r.flgB));
        if (r.flgC != SideDebit && r.flgC != SideCredit)
            f.add(kKamoku, r.code, QStringLiteral("FlgC は0（借方）か1（貸方）です。"));
        if (r.flgD == 1 && !r.isPosting())
            f.add(kKamoku, r.code, QStringLiteral("補助科目のある科目（FlgD 1）は仕訳科目でなければなりません。"));
        if (r.flgD == 1 && !withSubAccounts.contains(r.code))
            f.add(kKamoku, r.code, QStringLiteral("FlgD 1 の科目に補助科目がありません。"));
        // A NULL FlgF passes; a set value must lie between 0 and 15.
        if (r.flgF && (*r.flgF < 0 || *r.flgF > 15))
            f.add(kKamoku, r.code, QStringLiteral("FlgF（消費税区分）は0から15か空白です。"));
        if (r.flgG == role::FundAccount && !(r.isPosting() && r.flgB == StatementBalanceSheet))
            f.add(kKamoku, r.code, QStringLiteral("資金科目（FlgG 1）は貸借対照表の仕訳科目です。"));
        if (r.flgG != 0) ++roleCount[r.flgG];
        if (r.flgB == StatementBalanceSheet) {
            // The balance-sheet print reads the rows below "9000" as text.
            if (r.code >= QStringLiteral("9000"))
                f.add(kKamoku, r.code, QStringLiteral("貸借対照表の科目コードは9000未満です。"));
            if (r.isPosting()) {
                if (r.flgG == role::CarryBalanceSheet) carryRow = i;
                else lastBalancePosting = i;
                // Only nonzero FlgH values of balance-sheet posting rows are collected, for the
                // activity check after the loop.
                if (r.flgH != 0) balanceLinks.insert(r.flgH);
            }
        }
        // Only an FlgH above 20 is a link number here, and a posting row that has one must have a
        // fund line that fundLink finds among the kamoku2 rows.
        if (r.flgH > fundlink::LinkThreshold && r.isPosting() && fundLink(r, lines).isEmpty())
            f.add(kKamoku, r.code, QStringLiteral("FlgH %1 の資金収支科目がありません。").arg(r.flgH));
    }
    // Each of the roles 110, 111, 112 and 991 may appear at most once; an excess is reported once,
    // with no row key.
    for (const int g : {role::CarryBalanceSheet, role::CarryNextYear, role::CarryPreviousYear,
                        role::Reserve}) {
        if (roleCount.value(g) > 1)
            f.add(kKamoku, QString(), QStringLiteral("FlgG %1 の行が複数あります。").arg(g));
    }
    // The FlgG 110 row must follow every other balance-sheet posting row. With it at index 5 and
    // another posting row at index 8, the 110 row is reported.
    if (carryRow >= 0 && lastBalancePosting > carryRow)
        f.add(kKamoku, rows[carryRow].code,
              QStringLiteral("繰越収支差額（FlgG 110）は貸借対照表の最後の仕訳科目です。"));
    // The posting step mirrors the fund movements of a balance-sheet account into the activity
    // rows of its FlgH; a chart without such sections must not share those numbers by accident.
    for (const ChartRow& r : rows) {
        if (isActivityKind(r.flgB) && r.flgH != 0 && balanceLinks.contains(r.flgH))
            f.add(kKamoku, r.code,
                  QStringLiteral("FlgH %1 は貸借対照表の科目と同じです。").arg(r.flgH));
    }
    checkTotals(f, kKamoku, rows, keyOf);
    // Accounts of the activity statement feed the fund statement unless they move no funds.
    const QStringList& nonFund = nonFundAccountNames();
    for (const ChartRow& r : rows) {
        if (!isActivityKind(r.flgB) || !r.isPosting()) continue;
        // Carry rows 111 and 112, and names listed by nonFundAccountNames (compared after
        // trimming), need no fund line.
        if (r.flgG == role::CarryPreviousYear || r.flgG == role::CarryNextYear) continue;
        if (nonFund.contains(r.name.trimmed())) continue;
        if (fundLink(r, lines).isEmpty())
            f.add(kKamoku, r.code, QStringLiteral("資金収支科目と連結されていません。"));
    }
}

void checkKamoku2(Findings& f, db::Database& db, const QList<ChartRow>& lines,
                  const QList<ChartRow>& accounts, const QHash<int, int>& lineLevels) {
    checkDuplicates(f, db, kKamoku2, QStringLiteral("連番"), QStringLiteral("SNo"));
    // NULL serial numbers get one finding for the whole table, separate from the duplicate check.
    if (db.scalar(QStringLiteral("SELECT COUNT(*) FROM kamoku2 WHERE SNo IS NULL")).toInt() > 0)
        f.add(kKamoku2, QString(), QStringLiteral("連番がありませんので確認してください。"));
    QHash<QString, int> postingAccounts;
    // Only the posting accounts of kamoku count as targets for a fund line's account code.
    for (const ChartRow& a : accounts)
        if (a.isPosting()) postingAccounts.insert(a.code, a.flgB);
    auto keyOf = [](const ChartRow& r) { return num(r.key); };
    bool paymentSeen = false;
    QSet<QString> sideCodes;
    QHash<QString, int> specialCount;
    for (const ChartRow& r : lines) {
        const QString key = keyOf(r);
        checkName(f, kKamoku2, key, r.name, NameBytes);
        if (!validLevel(r.level(), false))
            f.add(kKamoku2, key, QStringLiteral("FlgA %1 は科目の階層にありません。").arg(r.level()));
        // Once a payment line (FlgC 0) has been seen, every later receipt line is reported. A FlgC
        // other than 0 or 1 gets its own finding and does not end the run of receipts.
        if (r.flgC == ReceiptLine && paymentSeen)
            f.add(kKamoku2, key, QStringLiteral("収入の行は支出の行より前に置きます。"));
        if (r.flgC == PaymentLine) paymentSeen = true;
        else if (r.flgC != ReceiptLine)
            f.add(kKamoku2, key, QStringLiteral("FlgC は0（支出）か1（収入）です。"));
        if (r.flgD == 1)
            f.add(kKamoku2, key, QStringLiteral("資金収支科目に補助科目（FlgD 1）はありません。"));
        const bool special = isSpecialFundCode(r.code);
        if (special) ++specialCount[r.code];
        // Special codes skip the format and posting-account checks. An empty code is allowed on
        // total and heading lines, and only posting lines must carry one.
        if (!r.code.isEmpty()) {
            if (!special && !isAccountCode(r.code))
                f.add(kKamoku2, key, accountCodeMessage());
            else if (!special && !postingAccounts.contains(r.code))
                f.add(kKamoku2, key, QStringLiteral("科目コード %1 の仕訳科目がありません。").arg(r.code));
            // Codes are unique per side: "1/12000" and "0/12000" may both occur, but a second
            // "1/12000" is reported.
            const QString sideCode = num(r.flgC) + QLatin1Char('/') + r.code;
            if (sideCodes.contains(sideCode))
                f.add(kKamoku2, key, QStringLiteral("同じ科目コードの%1の行が複数あります。")
                                         .arg(r.flgC == ReceiptLine ? QStringLiteral("収入")
                                                                    : QStringLiteral("支出")));
            sideCodes.insert(sideCode);
        } else if (r.isPosting()) {
            f.add(kKamoku2, key, QStringLiteral("科目コードがありません。"));
        }
        if (special) {
            // Special codes starting with #1 or -1, such as "#1020" and "-1011", must be receipt
            // lines; the others, such as "#0020", must be payment lines.
            const bool receipt = r.code.startsWith(QLatin1String("#1")) ||
                                 r.code.startsWith(QLatin1String("-1"));
            if ((r.flgC == ReceiptLine) != receipt)
                f.add(kKamoku2, key, QStringLiteral("%1 の収入・支出の区分が違います。").arg(r.code));
        }
        // A nonzero FlgF must sit on a receipt line and lie between 1 and 5; NULL and 0 pass this
        // test.
        if (r.flgF && *r.flgF != 0 && (r.flgC != ReceiptLine || *r.flgF < 1 || *r.flgF > 5))
            f.add(kKamoku2, key, QStringLiteral("収入区分（FlgF）は収入の行の1から5です。"));
        // Receipt posting lines with a real account code also need FlgF 1 to 5; special codes fail
        // isAccountCode and are exempt.
        if (r.flgC == ReceiptLine && r.isPosting() && isAccountCode(r.code) &&
            (!r.flgF || *r.flgF < 1 || *r.flgF > 5))
            f.add(kKamoku2, key, QStringLiteral("収入区分（FlgF）がありません。"));
        // Every fund line that takes postings is tied to a detail line of the statement by
        // activity section; the closing funds and the reserve take none.
        const bool tieExpected = r.isPosting() && r.code != fundcode::ClosingFunds &&
                                 r.flgG != role::Reserve;
        // FlgM must be the ID of a kamoku3 line of level 0, looked up in lineLevels; a missing ID
        // and a total line give different findings. Non-posting lines must leave FlgM at 0, while
        // exempt posting lines (the closing funds and the reserve) may carry one without a
        // finding.
        if (tieExpected) {
            const auto level = lineLevels.constFind(r.flgM);
            if (r.flgM == 0 || level == lineLevels.cend())
                f.add(kKamoku2, key, QStringLiteral("連結コードの活動区分資金収支科目がありません。"));
            else if (level.value() != LevelPosting)
                f.add(kKamoku2, key, QStringLiteral("連結コードが集計行（FlgA %1）を指しています。")
                                         .arg(level.value()));
        } else if (r.flgM != 0 && !r.isPosting()) {
            f.add(kKamoku2, key, QStringLiteral("集計行に連結コードがあります。"));
        }
        if (r.flgG == role::OpeningFunds && r.code != fundcode::OpeningFunds)
            f.add(kKamoku2, key, QStringLiteral("FlgG 998 は前年度繰越支払資金（#1020）の行です。"));
    }
    // "#0020" and "#1020" must each appear on exactly one line, whatever its level.
    for (const QString& code : {fundcode::ClosingFunds, fundcode::OpeningFunds}) {
        const int n = specialCount.value(code);
        if (n != 1)
            f.add(kKamoku2, code, n == 0 ? QStringLiteral("支払資金の行がありません。")
                                         : QStringLiteral("支払資金の行が複数あります。"));
    }
    checkTotals(f, kKamoku2, lines, keyOf);
}

void checkKamoku3(Findings& f, db::Database& db, const QList<ChartRow>& rows) {
    checkDuplicates(f, db, kKamoku3, QStringLiteral("ID"), QStringLiteral("ID"));
    int sections = 0;
    bool adjustmentSeen = false;
    for (const ChartRow& r : rows) {
        const QString key = num(r.key);
        if (r.key <= 0) f.add(kKamoku3, key, QStringLiteral("IDがありません。"));
        checkName(f, kKamoku3, key, r.name, NameBytes);
        const int level = r.level();
        // Accepted levels are 0, 3, 4, 6 to 10 and 11; 1, 2, 5 and 51 are reported.
        const bool known = level == LevelPosting || level == LevelMajorTotal ||
                           level == LevelBlockTotal || (level >= LevelTotal6 && level <= LevelSectionHeading) ||
                           level == LevelActivityDifference;
        if (!known)
            f.add(kKamoku3, key, QStringLiteral("FlgA %1 は活動区分資金収支計算書の行にありません。").arg(level));
        if (r.flgM < 0 || r.flgM > 2)
            f.add(kKamoku3, key, QStringLiteral("FlgM（字下げ）は0から2です。"));
        // sections counts the level-10 headings seen so far, so ID 170 passes only as a posting
        // line placed after the first section heading and before the second.
        if (level == LevelSectionHeading) ++sections;
        if (r.key == AdjustmentLineId) {
            adjustmentSeen = true;
            if (level != LevelPosting || sections != 1)
                f.add(kKamoku3, key, QStringLiteral("ID 170 は教育活動の調整勘定等の明細行です。"));
        }
    }
    // A missing ID 170 is reported with its number as the key.
    if (!adjustmentSeen)
        f.add(kKamoku3, num(AdjustmentLineId), QStringLiteral("教育活動の調整勘定等（ID 170）がありません。"));
}

void checkSubAccounts(Findings& f, db::Database& db, const QList<ChartRow>& accounts) {
    // Grouping on the concatenation reports a repeated pair as "code/hojo_CD", the same key the
    // other sub-account findings use.
    checkDuplicates(f, db, kHojo, QStringLiteral("補助科目コード"),
                    QStringLiteral("kamoku_CD || '/' || hojo_CD"));
    QHash<QString, const ChartRow*> byCode;
    // With repeated account codes, the later row replaces the earlier one in the map.
    for (const ChartRow& a : accounts) byCode.insert(a.code, &a);
    db::Query q = db.query(
        QStringLiteral("SELECT kamoku_CD, hojo_CD, 補助科目名 FROM hojokamoku ORDER BY kamoku_CD, hojo_CD"));
    while (q.next()) {
        const QString code = q.toString(0);
        const QString sub = q.toString(1);
        const QString key = code + QLatin1Char('/') + sub;
        const ChartRow* account = byCode.value(code);
        // A sub-account whose code is missing from kamoku, or whose account lacks FlgD 1, is
        // reported.
        if (!account || account->flgD != 1)
            f.add(kHojo, key, QStringLiteral("補助科目のない科目（FlgD 1 でない科目）の補助科目です。"));
        // The sub code must be three digits other than "000": "007" passes, while "7", "0A1" and
        // "000" are reported.
        bool digits = sub.size() == 3 && sub != QStringLiteral("000");
        for (const QChar c : sub) digits = digits && c >= QLatin1Char('0') && c <= QLatin1Char('9');
        if (!digits)
            f.add(kHojo, key, QStringLiteral("補助科目コードは001から999の3桁の数字です。"));
        checkName(f, kHojo, key, q.toString(2), SubNameBytes);
    }
}

}  // namespace

// A finding with a key reads "kamoku 12000: text"; without a key, the key and its space are left
// out.
QString ChartFinding::toString() const {
    return key.isEmpty() ? table + QStringLiteral(": ") + text
                         : table + QLatin1Char(' ') + key + QStringLiteral(": ") + text;
}

const QStringList& nonFundAccountNames() {
    // The list is built once, on first use, and every call returns the same object.
    static const QStringList names = {
        QStringLiteral("現物寄付"),
        QStringLiteral("退職給与引当金繰入額"),
        QStringLiteral("減価償却額"),
        QStringLiteral("徴収不能引当金繰入額"),
        QStringLiteral("徴収不能額"),
        QStringLiteral("その他の教育活動外支出"),
        QStringLiteral("資産売却差額"),
        QStringLiteral("資産処分差額"),
        QStringLiteral("災害損失"),
        QStringLiteral("過年度修正額"),
        QStringLiteral("基本金組入額"),
        QStringLiteral("基本金取崩額"),
    };
    return names;
}

QString findingsText(const QList<ChartFinding>& findings) {
    QStringList lines;
    for (const ChartFinding& f : findings) lines.append(f.toString());
    // There is no trailing newline, and an empty list gives an empty text.
    return lines.join(QLatin1Char('\n'));
}

QList<ChartFinding> checkChart(db::Database& db) {
    Findings f;
    // Each table is loaded once, and the same lists go to every check that needs them.
    const QList<ChartRow> accounts = loadKamoku(db);
    const QList<ChartRow> lines = loadKamoku2(db);
    const QList<ChartRow> activityLines = loadKamoku3(db);
    QHash<int, int> lineLevels;
    // A repeated kamoku3 ID keeps the level of its last row; checkKamoku3 reports the duplicate
    // itself.
    for (const ChartRow& r : activityLines) lineLevels.insert(r.key, r.level());
    QSet<QString> withSubAccounts;
    {
        // The block ends the query's lifetime before the checkers start their own queries.
        db::Query q = db.query(QStringLiteral("SELECT DISTINCT kamoku_CD FROM hojokamoku"));
        while (q.next()) withSubAccounts.insert(q.toString(0));
    }
    // The checkers run in table order, which fixes the order of the findings.
    checkKamoku(f, db, accounts, lines, withSubAccounts);
    checkKamoku2(f, db, lines, accounts, lineLevels);
    checkKamoku3(f, db, activityLines);
    checkSubAccounts(f, db, accounts);
    return f.list;
}

}  // namespace pel::chart
