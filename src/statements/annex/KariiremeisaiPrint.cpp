/*
 * Prepares the print of the borrowings schedule. It loads the template over the rebuilt table,
 * applies the schedule options and registers hooks on the bands. The row hook adds each printed
 * row's six amounts into three sets of sums at once. Each of the three footers prints one set and
 * then clears it, so the lender-group, long/short-term and grand totals each restart at their own
 * break.
 */
#include "statements/annex/KariiremeisaiPrint.h"

#include "core/dm/DM.h"
#include "platform/db/Currency.h"
#include "platform/db/Database.h"
#include "platform/report/DbSource.h"
#include "platform/report/Report.h"
#include "platform/report/Template.h"
#include "platform/text/Format.h"
#include "statements/annex/Kariiremeisai.h"

#include <array>
#include <memory>

namespace pel::statements {

namespace cp = pel::core::print;
using pel::db::Currency;

namespace {

// The sums of one footer: kisyukin, Rkin2, Rkin, Lkin2, Lkin, zankin.
struct Sums {
    std::array<Currency, 6> v{};
};
// Field names in the same order as Sums::v. The footer builds its text-object names from them:
// prefix "GF1" with "Rkin2" gives "GF1Rkin2".
const std::array<const char*, 6> kSummed{"kisyukin", "Rkin2", "Rkin", "Lkin2", "Lkin", "zankin"};

// Rounds to whole yen before formatting with thousands grouping.
QString plain(Currency c) { return pel::text::FormatFloat(QStringLiteral("#,0"), c.roundYen()); }

// A transfer amount: "*" and the amount when above 0, else blank.
QString transfer(Currency c)
{
    // A 0 or negative amount gives an empty text, so no star appears.
    return c > Currency() ? QStringLiteral("*") + pel::text::FormatFloat(QStringLiteral("#,#"), c.roundYen())
                          : QString();
}

}  // namespace

QString kariiremeisaiNotesFile(const pel::core::TDM& dm)
{
    return scheduleNotesFile(dm, QStringLiteral("cyuki_kariire"));
}

QString kariireGroupLabel(int kubun)
{
    switch (kubun) {
        case 1: return QStringLiteral("公的金融機関　小計");
        case 2: return QStringLiteral("市中金融機関　小計");
        case 3: return QStringLiteral("その他　小計");
        default: return QStringLiteral("小　　　計");
    }
}

AnnexPrintJob setupKariiremeisaiPrint(pel::core::TDM& dm, pel::db::Database& table, const cp::OptionValues& o,
                                      bool kijun36)
{
    AnnexPrintJob job = loadAnnexPrint(QStringLiteral("kariiremeisai_frxReport1"), table, kariiremeisaiSql());
    auto& r = *job.report;
    applyScheduleOptions(r, dm, o, {QStringLiteral("Memo1"), QStringLiteral("SysMemo19"), QStringLiteral("memocyuki")},
                         QStringLiteral("第九号様式"), kijun36, kariiremeisaiNotesFile(dm));

    // The footers' sums over the rows printed: lender group, long/short-term, all.
    auto sums = std::make_shared<std::array<Sums, 3>>();
    // Reads a field of the current dataset row through double into Currency. It is copied into the
    // row hook, which reads all six amounts with it.
    auto value = [&r](const char* field) {
        return Currency::fromDouble(r.value(QStringLiteral("frxDBDataset1"), QString::fromLatin1(field)).toDouble());
    };
    // FlgH 21 is labelled long-term; any other value, NULL included, is labelled short-term.
    r.onBeforePrint(QStringLiteral("GroupHeader1"), [&r] {
        r.setText(QStringLiteral("Memo34"),
                  r.value(QStringLiteral("frxDBDataset1"), QStringLiteral("FlgH")).toInt() == 21
                      ? QStringLiteral("長期借入金")
                      : QStringLiteral("短期借入金"));
    });
    r.onBeforePrint(QStringLiteral("MasterData1"), [&r, sums, value] {
        // A sub-account without a name is not printed.
        const bool shown = r.value(QStringLiteral("frxDBDataset1"), QStringLiteral("kamoku")).toString() !=
                           QStringLiteral("　　");
        // The transfer memos are filled before the early return, so a hidden row still sets them.
        r.band(QStringLiteral("MasterData1"))->visible = shown;
        r.setText(QStringLiteral("memoRkin2"), transfer(value("Rkin2")));
        r.setText(QStringLiteral("memoLkin2"), transfer(value("Lkin2")));
        // Only shown rows feed the sums, so the footers add up exactly what was printed.
        if (!shown) return;
        // Every row feeds all three levels: 0 the lender group, 1 long/short-term, 2 the whole
        // schedule.
        for (Sums& s : *sums)
            for (size_t i = 0; i < kSummed.size(); ++i) s.v[i] += value(kSummed[i]);
    });
    // Each footer prints its sums and starts them again.
    auto footer = [&r, sums](const QString& prefix, size_t level) {
        Sums& s = (*sums)[level];
        for (size_t i = 0; i < kSummed.size(); ++i) {
            const QString f = QString::fromLatin1(kSummed[i]);
            r.setText(prefix + f, f.endsWith(QLatin1Char('2')) ? transfer(s.v[i]) : plain(s.v[i]));
        }
        s = Sums{};
    };
    r.onBeforePrint(QStringLiteral("GroupFooter2"), [&r, footer] {
        const QVariant hojo = r.value(QStringLiteral("frxDBDataset1"), QStringLiteral("hojo_CD"));
        // A whole-account group (hojo_CD 999) hides its subtotal band. The footer call below still
        // runs, though, so its sums are cleared and never leak into the next group's subtotal.
        r.band(QStringLiteral("GroupFooter2"))->visible = hojo.toString() != kWholeAccount;
        r.setText(QStringLiteral("GF2L"),
                  kariireGroupLabel(r.value(QStringLiteral("frxDBDataset1"), QStringLiteral("kubun")).toInt()));
        footer(QStringLiteral("GF2"), 0);
    });
    r.onBeforePrint(QStringLiteral("GroupFooter1"), [footer] { footer(QStringLiteral("GF1"), 1); });
    r.onBeforePrint(QStringLiteral("Footer1"), [footer] { footer(QStringLiteral("FT"), 2); });
    return job;
}

}  // namespace pel::statements
