/*
 * Tools for maintaining the chart tables: a check table that pairs each posting account with its
 * payment and receipt fund lines, name indentation and derivation for fund lines, fund-line
 * renumbering, and code or line-number changes carried through every table that holds them. Code
 * changes use CodeMover and WorkAttachment: the work folder is attached to the chart connection
 * under the alias "wk", so one chart transaction updates both databases. Each tool returns an
 * empty string on success and a message on failure, except kamokuCHK, NumberLinkSections-style
 * helpers, and TCalcM, which raise DbError. Renumbering tools park rows on temporary values first
 * so no two rows share a key mid-run.
 */
#include "masters/tools/ChartTools.h"

#include "masters/chart/ChartFlags.h"
#include "masters/chart/ChartRules.h"
#include "masters/chart/LabelStrip.h"
#include "platform/db/Database.h"
#include "platform/db/TableDef.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace pel::chart {

using db::Database;
using db::DbError;
using db::Params;
using db::Transaction;

namespace {

const QChar kFullBlank(0x3000);

// n full-width blanks, used as indentation in chart names.
QString blanks(int n) { return QString(n, kFullBlank); }

QString withoutBlanks(const QString& name) {
    QString out;
    out.reserve(name.size());
    for (const QChar c : name)
        if (!isNameBlank(c)) out.append(c);
    return out;
}

// A refusal of the layer because the folder is locked or read-only is passed on as it is; every
// other failure becomes the tool's own message.
QString failureText(const DbError& e, const QString& own) {
    if (e.kind() == DbError::Kind::ReadOnly || e.kind() == DbError::Kind::Locked) return e.message();
    return own;
}

void appendLinkColumns(QList<db::FieldDef>& f, const QString& side) {
    // Each side gets nine columns: code, name, then the seven flags in the order bindFlags binds
    // them.
    const QString p = side;  // "L" or "R"
    f << db::VarChar(QStringLiteral("code") + p, 5) << db::VarChar(QStringLiteral("kamoku") + p, 40);
    for (const char* flag : {"FlgA", "FlgB", "FlgC", "FlgE", "FlgD", "FlgG", "FlgH"})
        f << db::Int(p + QString::fromLatin1(flag));
}

db::TableDef wtblDef() {
    db::TableDef def;
    def.name = QStringLiteral("WTBL");
    def.fields << db::VarChar(QStringLiteral("code"), 5) << db::VarChar(QStringLiteral("kamoku"), 40);
    // The flag order A, B, C, E, D, G, H must match bindFlags, because the INSERT binds by
    // position.
    for (const char* flag : {"FlgA", "FlgB", "FlgC", "FlgE", "FlgD", "FlgG", "FlgH"})
        def.fields << db::Int(QString::fromLatin1(flag));
    appendLinkColumns(def.fields, QStringLiteral("L"));
    // 9 account columns, then 9 for the payment side (L) and 9 for the receipt side (R): the 27
    // parameters kamokuCHK's INSERT builds.
    appendLinkColumns(def.fields, QStringLiteral("R"));
    def.key = {QStringLiteral("code")};
    return def;
}

void bindFlags(db::Statement& st, int first, const ChartRow& r) {
    // The first value is level() rather than the raw flgA.
    const int flags[] = {r.level(), r.flgB, r.flgC, r.flgE, r.flgD, r.flgG, r.flgH};
    for (int i = 0; i < 7; ++i) st.bindInt(first + i, flags[i]);
}

}  // namespace

// ---- the chart check --------------------------------------------------------------------------------

void kamokuCHK(Database& chart, Database& work) {
    const QList<ChartRow> accounts = loadKamoku(chart);
    QList<ChartRow> lines = loadKamoku2(chart);
    // Matches are taken in the fund lines' (FlgC, code) order; a later one replaces an earlier one.
    std::stable_sort(lines.begin(), lines.end(), [](const ChartRow& a, const ChartRow& b) {
        return std::pair(a.flgC, a.code) < std::pair(b.flgC, b.code);
    });

    Transaction tx(work);
    // The work table is rebuilt from nothing on each run, inside the transaction.
    work.dropTable(QStringLiteral("WTBL"));
    work.createTable(wtblDef());
    QString sql = QStringLiteral("INSERT INTO WTBL VALUES (");
    for (int i = 0; i < 27; ++i) sql += (i ? QStringLiteral(",?") : QStringLiteral("?"));
    sql += QLatin1Char(')');
    db::Statement ins = work.prepare(sql);
    for (const ChartRow& a : accounts) {
        const ChartRow* payment = nullptr;
        const ChartRow* receipt = nullptr;
        // Only posting accounts are paired. Other rows go into WTBL with both sides empty.
        if (a.hasLevel() && a.level() == LevelPosting) {
            for (const ChartRow& l : lines) {
                if (l.code != a.code) continue;
                if (l.flgC == PaymentLine) payment = &l;
                else if (l.flgC == ReceiptLine) receipt = &l;
            }
            // Above the threshold, lines with the same flgH replace any match by code. Any line
            // there that is not a receipt line fills the payment side.
            if (a.flgH > fundlink::LinkThreshold) {
                for (const ChartRow& l : lines) {
                    if (l.flgH != a.flgH) continue;
                    if (l.flgC == ReceiptLine) receipt = &l;
                    else payment = &l;
                }
            }
        }
        ins.clearBindings();
        ins.bindText(1, a.code);
        ins.bindText(2, surashdori(a.name));
        bindFlags(ins, 3, a);
        // The payment side starts at parameter 10, after code, name and seven flags. The receipt
        // side starts 9 later, at 19.
        int col = 10;
        for (const ChartRow* l : {payment, receipt}) {
            // After clearBindings, an unmatched side is left unbound.
            if (l) {
                ins.bindText(col, l->code);
                ins.bindText(col + 1, l->name);
                bindFlags(ins, col + 2, *l);
            }
            col += 9;
        }
        ins.exec();
    }
    tx.commit();
}

void TCalcM::kamokuCHK() {
    // Raises instead of returning a message, like the free kamokuCHK it calls.
    if (!chart_ || !work_) throw DbError(QStringLiteral("科目のチェックに使うデータベースが開かれていません。"));
    chart::kamokuCHK(*chart_, *work_);
}

TCalcM& CalcM() {
    static TCalcM instance;
    return instance;
}

// ---- names --------------------------------------------------------------------------------------------

QString NameToFundLine(const QString& accountName, bool payment, int level, int lineFlgE) {
    QString n = withoutBlanks(accountName);
    const qsizetype slash = n.indexOf(QChar(0xFF0F));
    // Everything up to and including the first "／" is dropped, as in pathPartName.
    if (slash >= 0) n = n.mid(slash + 1);

    QString whole;  // a name that replaces the whole derived name
    if (payment) {
        const qsizetype cost = n.indexOf(QStringLiteral("費用"));
        // Only the first "費用" is removed.
        if (cost >= 0) n.remove(cost, 2);
        n.replace(QStringLiteral("雑費"), QStringLiteral("雑支出"));
        n.replace(QStringLiteral("損失"), QStringLiteral("支出"));
        if (!n.contains(QStringLiteral("損")) && n != QStringLiteral("徴収不能額") &&
            !n.contains(QStringLiteral("支出")))
            n += QStringLiteral("支出");
        n.replace(QStringLiteral("当期就労支援事業製造原価支出"), QStringLiteral("就労支援事業製造原価支出"));
        n.replace(QStringLiteral("当期就労支援事業仕入高支出"), QStringLiteral("就労支援事業仕入支出"));
        if (n.contains(QStringLiteral("利用者負担軽減額"))) whole = QStringLiteral("利用者負担軽減額");
    } else {
        static const QStringList kept = {QStringLiteral("有価証券売却益"), QStringLiteral("有価証券評価益"),
                                         QStringLiteral("為替差益")};
        if (!kept.contains(n)) {
            n.replace(QStringLiteral("収益"), QStringLiteral("収入"));
            n.remove(QStringLiteral("受取"));
            n.replace(QStringLiteral("益"), QStringLiteral("収入"));
            // "受取利息" becomes "利息収入" and "寄附金収益" becomes "寄附金収入". The three kept names stay
            // unchanged.
            if (!n.contains(QStringLiteral("収入"))) n += QStringLiteral("収入");
        }
        if (n.contains(QStringLiteral("(保険等査定減)"))) whole = QStringLiteral("(保険等査定減)");
    }
    // A replacement name is returned without indentation.
    if (!whole.isEmpty()) return whole;

    int indent = 0;
    if (level == LevelSemiMajorTotal) indent = 1;
    else if (level == LevelMiddleTotal) indent = 2;
    else if (level == LevelPosting) indent = lineFlgE == 1 ? 3 : 2;
    return blanks(indent) + n;
}

// The result depends on earlier calls. After a semi-major total, every lower row gets one extra
// blank until the next major-or-higher row. For example: major 0, posting 1, semi-major 1, middle
// 2, small posting 3.
QString NameIndenter::indent(const QString& name, int level, int flgE) {
    const QString bare = withoutBlanks(name);
    int n = 0;
    if (level >= LevelMajorTotal) {
        // A major total or higher gets no blanks and ends the semi-major block.
        afterLevel2 = false;
    } else if (level == LevelSemiMajorTotal) {
        afterLevel2 = true;
        n = 1;
    } else if (level == LevelPosting && flgE == 1) {
        n = afterLevel2 ? 3 : 2;
    } else {
        n = afterLevel2 ? 2 : 1;
    }
    return blanks(n) + bare;
}

QString alignNames(Database& chart, bool fundLines) {
    try {
        const QList<ChartRow> rows = fundLines ? loadKamoku2(chart) : loadKamoku(chart);
        Transaction tx(chart);
        db::Statement upd = chart.prepare(
            fundLines ? QStringLiteral("UPDATE kamoku2 SET 科目名 = ? WHERE SNo = ?")
                      : QStringLiteral("UPDATE kamoku SET 科目名 = ? WHERE code = ?"));
        // One indenter per run, so the semi-major state starts cleared and follows the rows in the
        // order they were loaded.
        NameIndenter indenter;
        for (const ChartRow& r : rows) {
            const QString name = indenter.indent(r.name, r.level(), r.flgE);
            // Rows whose name is already right are not written.
            if (name == r.name) continue;
            upd.bindText(1, name);
            if (fundLines) upd.bindInt(2, r.key);
            else upd.bindText(2, r.code);
            upd.exec();
        }
        tx.commit();
    } catch (const DbError& e) {
        return e.message();
    }
    return {};
}

QString copyNamesToFundLines(Database& chart) {
    try {
        const QList<ChartRow> accounts = loadKamoku(chart);
        const QList<ChartRow> lines = loadKamoku2(chart);
        Transaction tx(chart);
        db::Statement upd = chart.prepare(
            QStringLiteral("UPDATE kamoku2 SET 科目名 = ?, FlgA = ?, FlgC = ? WHERE SNo = ?"));
        for (const ChartRow& a : accounts) {
            // Accounts with FlgB 0 or 1 are skipped. So are codes at or above "90000", compared as
            // text.
            if (a.flgB <= 1 || a.code >= QStringLiteral("90000")) continue;
            int side = -1;
            // FlgH 13 maps to the payment line and 11 to the receipt line. Any other FlgH is
            // skipped.
            if (a.flgH == 13) side = PaymentLine;
            else if (a.flgH == 11) side = ReceiptLine;
            if (side < 0) continue;
            for (const ChartRow& l : lines) {
                if (l.code != a.code || l.flgC != side) continue;
                upd.bindText(1, NameToFundLine(a.name, side == PaymentLine, a.level(), l.flgE));
                // The fund line takes the account's FlgA. An account with no FlgA clears it.
                if (a.flgA) upd.bindInt(2, *a.flgA);
                else upd.bindNull(2);
                upd.bindInt(3, side);
                upd.bindInt(4, l.key);
                upd.exec();
            }
        }
        tx.commit();
    } catch (const DbError& e) {
        return e.message();
    }
    return {};
}

QString renumberFundLines(Database& chart) {
    try {
        const QList<QVariantList> rows = chart.rows(QStringLiteral("SELECT SNo FROM kamoku2 ORDER BY SNo"));
        const qint64 largest = rows.isEmpty() ? 0 : rows.last().first().toLongLong();
        // Parked above every current and every final number, so no two lines ever meet.
        const qint64 park = std::max<qint64>(largest, 100 * qint64(rows.size())) + 1;
        Transaction tx(chart);
        db::Statement upd = chart.prepare(QStringLiteral("UPDATE kamoku2 SET SNo = ? WHERE SNo = ?"));
        for (int i = 0; i < rows.size(); ++i) {
            upd.bindInt(1, park + i);
            upd.bindInt(2, rows[i].first().toLongLong());
            upd.exec();
        }
        for (int i = 0; i < rows.size(); ++i) {
            upd.bindInt(1, 100 * qint64(i + 1));
            upd.bindInt(2, park + i);
            upd.exec();
        }
        tx.commit();
    } catch (const DbError& e) {
        return e.message();
    }
    return {};
}

// ---- codes ----------------------------------------------------------------------------------------------

namespace {

struct Carrier {
    const char* table;
    const char* column;
};
// Every column that holds an account code, in the chart's database and in the work folder.
const Carrier kChartCarriers[] = {
    {"kamoku", "code"},       {"Mkamoku", "code"},          {"kamoku2", "code"},
    {"Mkamoku2", "code"},     {"hojokamoku", "kamoku_CD"},  {"Mhojokamoku", "kamoku_CD"},
    {"anbunwari", "code"},    {"denpyou1", "Lcode"},        {"denpyou1", "Rcode"},
};
const Carrier kWorkCarriers[] = {
    {"TEKIYOU", "code1"}, {"TEKIYOU", "code2"}, {"WKTBL0", "code1"}, {"WKTBL1", "code1"},
    {"WKTBL1", "code2"},  {"DMem", "Lcode"},    {"DMem", "Rcode"},
};
// The alias under which WorkAttachment attaches the work folder, and the prefix CodeMover puts on
// work-table statements.
const QString kWorkAlias = QStringLiteral("wk");

// The update statements that move one code through every carrier that exists.
class CodeMover {
public:
    // Statements are prepared on the chart connection, even for work tables, so they all run in
    // the chart's transaction.
    CodeMover(Database& chart, Database* work) {
        for (const Carrier& c : kChartCarriers) add(chart, chart, QString(), c);
        if (work)
            for (const Carrier& c : kWorkCarriers) add(chart, *work, kWorkAlias + QLatin1Char('.'), c);
    }
    void move(const QString& from, const QString& to) {
        for (db::Statement& st : statements_) {
            st.bindText(1, to);
            st.bindText(2, from);
            st.exec();
        }
    }

private:
    void add(Database& conn, Database& owner, const QString& prefix, const Carrier& c) {
        const QString table = QString::fromLatin1(c.table);
        const QString column = QString::fromLatin1(c.column);
        // Tables or columns missing from a folder are skipped, so the mover only updates what
        // exists.
        if (!owner.tableExists(table) || !owner.hasField(table, column)) return;
        // storedTableName gives the table name as the database stores it.
        const QString t = prefix + Database::quoteIdent(owner.storedTableName(table));
        const QString col = Database::quoteIdent(column);
        statements_.push_back(conn.prepare(QStringLiteral("UPDATE %1 SET %2 = ? WHERE %2 = ?").arg(t, col)));
    }
    std::vector<db::Statement> statements_;
};

// Attaches the work folder for the time of one tool run.
class WorkAttachment {
public:
    WorkAttachment(Database& chart, Database* work) : chart_(chart), work_(work) {
        if (work_) chart_.attach(*work_, kWorkAlias);
    }
    // Errors from detach are swallowed because a destructor must not throw. In the callers it is
    // declared before the Transaction, so it detaches after the transaction has ended.
    ~WorkAttachment() {
        if (!work_) return;
        try {
            chart_.detach(kWorkAlias);
        } catch (const DbError&) {
        }
    }
    WorkAttachment(const WorkAttachment&) = delete;
    WorkAttachment& operator=(const WorkAttachment&) = delete;

private:
    Database& chart_;
    Database* work_;
};

bool isWholeNumber(const QString& s) {
    bool ok = false;
    // Trimmed first: " 12 " counts, "1.5" and "" do not.
    s.trimmed().toInt(&ok);
    return ok;
}

// A pair is acted on only when both sides are filled. A half-filled pair is ignored by the checks
// and by the change.
bool filled(const QString& a, const QString& b) { return !a.trimmed().isEmpty() && !b.trimmed().isEmpty(); }

void moveLine(Database& chart, const QString& from, const QString& to) {
    for (const char* table : {"kamoku2", "Mkamoku2"}) {
        const QString t = QString::fromLatin1(table);
        if (!chart.tableExists(t)) continue;
        // The same SNo move is applied to the fund lines and their department copies.
        chart.exec(QStringLiteral("UPDATE %1 SET SNo = ? WHERE SNo = ?").arg(Database::quoteIdent(t)),
                   {to.trimmed().toInt(), from.trimmed().toInt()});
    }
}

}  // namespace

QString codeChangeFailedMessage() {
    return QStringLiteral("正常に実行できませんでした。指定した番号の重複などが考えられます。");
}

QString lineNumberMessage() { return QStringLiteral("連番は数字で入力してください。"); }

QString checkCodeChange(const CodeChange& c) {
    // The code pair is checked first, so its message wins over a line-number fault.
    if (filled(c.oldCode, c.newCode) && (!isAccountCode(c.oldCode.trimmed()) || !isAccountCode(c.newCode.trimmed())))
        return accountCodeMessage();
    for (const auto& [a, b] : {std::pair(c.oldReceipt, c.newReceipt), std::pair(c.oldPayment, c.newPayment)})
        if (filled(a, b) && (!isWholeNumber(a) || !isWholeNumber(b))) return lineNumberMessage();
    return {};
}

QString changeCodes(Database& chart, Database* work, const CodeChange& c) {
    if (const QString fault = checkCodeChange(c); !fault.isEmpty()) return fault;
    try {
        // Attached before the transaction begins, so it is detached after the transaction has
        // ended.
        WorkAttachment attached(chart, work);
        Transaction tx(chart);
        if (filled(c.oldCode, c.newCode)) CodeMover(chart, work).move(c.oldCode.trimmed(), c.newCode.trimmed());
        if (filled(c.oldReceipt, c.newReceipt)) moveLine(chart, c.oldReceipt, c.newReceipt);
        if (filled(c.oldPayment, c.newPayment)) moveLine(chart, c.oldPayment, c.newPayment);
        tx.commit();
    } catch (const DbError& e) {
        return failureText(e, codeChangeFailedMessage());
    }
    return {};
}

QString renumberAccounts(Database& chart, Database* work, const Renumbering& r) {
    // Text that is not a number counts as 0, which the checks below then refuse.
    auto number = [](const QString& s) {
        bool ok = false;
        const int v = s.trimmed().toInt(&ok);
        return ok ? v : 0;
    };
    const int start = number(r.start), end = number(r.end), newStart = number(r.newStart), step = number(r.step);
    try {
        const qint64 accounts = chart.rowCount(QStringLiteral("kamoku"));
        // The limit is the number of all accounts, not only those in the range.
        if (newStart <= accounts)
            return QStringLiteral("開始番号は最低でも%1以上が必要です。").arg(accounts);
        // The new start must have as many digits as the last code it could reach. Start 20000,
        // step 10 and 50 accounts reach 20500: five digits each, so it passes.
        if (r.newStart.trimmed().size() != QString::number(newStart + qint64(step) * accounts).size())
            return QStringLiteral("桁数が不足しています。");

        QStringList codes;  // the accounts of the range in code order
        for (const QVariantList& row : chart.rows(QStringLiteral("SELECT code FROM kamoku ORDER BY code"))) {
            const QString code = row.first().toString();
            if (!isAccountCode(code)) continue;
            const int value = code.toInt();
            // The range is compared by value, and only codes isAccountCode accepts are renumbered.
            if (value >= start && value <= end) codes.append(code);
        }
        // Every new code is checked before anything is written.
        for (int i = 0; i < codes.size(); ++i)
            if (!isAccountCode(QString::number(newStart + qint64(step) * i))) return accountCodeMessage();

        WorkAttachment attached(chart, work);
        Transaction tx(chart);
        CodeMover mover(chart, work);
        // Parked on codes no account can have (leading zero), then moved to the new ones.
        for (int i = 0; i < codes.size(); ++i)
            mover.move(codes[i], QStringLiteral("%1").arg(i + 1, 5, 10, QLatin1Char('0')));
        // Codes 10100 and 10200 with start 20000 and step 10 go to 00001 and 00002 first, then to
        // 20000 and 20010.
        for (int i = 0; i < codes.size(); ++i)
            mover.move(QStringLiteral("%1").arg(i + 1, 5, 10, QLatin1Char('0')),
                       QString::number(newStart + qint64(step) * i));
        tx.commit();
    } catch (const DbError& e) {
        return failureText(e, codeChangeFailedMessage());
    }
    return {};
}

}  // namespace pel::chart
