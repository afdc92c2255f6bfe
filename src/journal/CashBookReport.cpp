#include "journal/CashBookReport.h"

#include "masters/chart/ChartReader.h"
#include "platform/db/Database.h"
#include "platform/db/DbError.h"
#include "platform/report/DbSource.h"
#include "platform/report/Report.h"
#include "platform/text/Format.h"
#include "platform/text/LibUtil.h"

namespace pel::journal {

QString cashTotalText(const QString& caption, db::Currency amount)
{
    return caption + text::Format(QStringLiteral("%10.0n"), {double(amount.roundYen())}) + QStringLiteral("円");
}

bool prepareCashBook(db::Database& www, db::Database& aaa, const CashBookPrint& p, report::Document& doc, QString* error)
{
    report::Report r;
    if (!r.loadNamed(QStringLiteral("input4"), error)) return false;
    report::QuerySource rows(www, QString());
    try {
        const db::Database::Select sel = www.selectFrom(QStringLiteral("InputMoto"), p.filter, QStringLiteral("SNo;Sub_No"));
        rows.setSql(sel.sql, sel.params);
        rows.addCalculatedField(QStringLiteral("kamokumei"), [&aaa](const report::DataSource& row) -> QVariant {
            return text::TrimSpaces(chart::ChartReader::dataFolder(aaa).accountName(row.value(QStringLiteral("BCode")).toString()));
        });
        rows.run();
    } catch (const db::DbError& e) {
        if (error) *error = e.message();
        return false;
    }
    r.setDataSource(QStringLiteral("frxDBDataset1"), &rows);
    r.setText(QStringLiteral("MemoTitle"), p.title);
    r.setText(QStringLiteral("Memokurikoshi"), cashTotalText(QStringLiteral("繰越金"), p.balance.kurikoshi));
    r.setText(QStringLiteral("Memosyunyu"), cashTotalText(QStringLiteral("収入合計"), p.balance.syunyu));
    r.setText(QStringLiteral("Memoshisyutu"), cashTotalText(QStringLiteral("支出合計"), p.balance.shisyutu));
    r.setText(QStringLiteral("Memozandaka"), cashTotalText(QStringLiteral("残高"), p.balance.zandaka));
    return r.prepare(doc, false, error);
}

}  // namespace pel::journal
