/*
 * Turns every field of a SharedState except the login text into one byte array with QDataStream.
 * The structured binding names each field, so adding a field to the struct or removing one breaks
 * the compile. The lambda then streams the bound names through put, whose overloads fix how each
 * kind of field is encoded. Each QString is written with its length, so neighbouring texts cannot
 * run together, and equal states give equal bytes.
 */
#include "core/dm/SharedStateText.h"

#include <QDataStream>
#include <QIODevice>

namespace pel::core {

namespace {

void put(QDataStream& s, const QString& v) { s << v; }
void put(QDataStream& s, const QDate& v) { s << v; }
// An int is written as 32 bits whatever size the platform's int has, so equal states give equal
// bytes on any platform.
void put(QDataStream& s, int v) { s << qint32(v); }
void put(QDataStream& s, bool v) { s << v; }
void put(QDataStream& s, double v) { s << v; }
void put(QDataStream& s, const TaxFactor& v) { s << qint32(v.a) << qint32(v.b) << v.factor; }
template <class T, std::size_t N>
void put(QDataStream& s, const std::array<T, N>& v)
{
    // The element count comes before the elements: BumonF1 writes a 4-byte count and then 101
    // four-byte values, 408 bytes in all.
    s << quint32(N);
    for (const T& x : v) put(s, x);
}

}  // namespace

QByteArray stateText(const SharedState& st)
{
    // The binding names every field: one more or one fewer in SharedState is a compile error here.
    const auto& [EditionCode, HoujinMei, Daihyousya, ProgramDir, DataPathName, WorkPath, TemplateDir, ManualURL,
                 KamokuCodeLen, CurBumonNo, CurBumonCode, CurBumonMei, SelBumonNo, InputBumon, BumonF4, BumonCount,
                 BumonF1, BumonF2, StartBumon, HeadPM1, WarekiFlg, KisyuDate, SyohizeiMode, NaitoriMode, MaxGyou,
                 TaxCodeName, TaxRateByCode, SimplifiedTaxMult, StmtName, TaxChangeDate, TaxGrossFactor, TaxRate,
                 NationalTaxRate, LocalTaxRatio, ReducedGrossFactor, ReducedTaxRate, ReducedNationalRate,
                 ReducedLocalRatio, TaxFactorByCode, TaxInclFlg, TaxInclMode, MirudakeFlg, UserPassText, KengenChk,
                 LockFlg, StartAbort, SeiriMode, MikessaiFlg, NewYearMode, MotocyoFlg, Flg999Out, BumonGroupMode,
                 SumForwardFlg, DenpyoFlg, DenpyoNo, OpenDenpyoNo, HinagataFlg, CurLcode, CurRcode, CurLHcode,
                 CurRHcode, CurLkamoku, CurRkamoku, TekiyouChoice, PrintLineSpacing, PrintFontSize, BumonColName,
                 BumonColCount, BumonColLevel] = st;
    (void)UserPassText;
    QByteArray out;
    QDataStream s(&out, QIODevice::WriteOnly);
    // Fixing the stream version keeps the encoding of dates, doubles and strings the same
    // whichever Qt library runs, so keys made at different times can still be compared.
    s.setVersion(QDataStream::Qt_6_4);
    auto all = [&s](const auto&... field) {
        // Every bound name but the password.
        static_assert(sizeof...(field) == 68, "a field of SharedState is not written");
        (put(s, field), ...);
    };
    all(EditionCode, HoujinMei, Daihyousya, ProgramDir, DataPathName, WorkPath, TemplateDir, ManualURL, KamokuCodeLen,
        CurBumonNo, CurBumonCode, CurBumonMei, SelBumonNo, InputBumon, BumonF4, BumonCount, BumonF1, BumonF2,
        StartBumon, HeadPM1, WarekiFlg, KisyuDate, SyohizeiMode, NaitoriMode, MaxGyou, TaxCodeName, TaxRateByCode,
        SimplifiedTaxMult, StmtName, TaxChangeDate, TaxGrossFactor, TaxRate, NationalTaxRate, LocalTaxRatio,
        ReducedGrossFactor, ReducedTaxRate, ReducedNationalRate, ReducedLocalRatio, TaxFactorByCode, TaxInclFlg,
        TaxInclMode, MirudakeFlg, KengenChk, LockFlg, StartAbort, SeiriMode, MikessaiFlg, NewYearMode, MotocyoFlg,
        Flg999Out, BumonGroupMode, SumForwardFlg, DenpyoFlg, DenpyoNo, OpenDenpyoNo, HinagataFlg, CurLcode, CurRcode,
        CurLHcode, CurRHcode, CurLkamoku, CurRkamoku, TekiyouChoice, PrintLineSpacing, PrintFontSize, BumonColName,
        BumonColCount, BumonColLevel);
    return out;
}

}  // namespace pel::core
