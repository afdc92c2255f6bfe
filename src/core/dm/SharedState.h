#pragma once
// The shared state of the program: what start-up, department selection, the period dialogs and
// the year settings leave for every other screen to read. One object, owned by the data module
// (TDM::state()); a test builds its own TDM and so its own state.
//
// The names are the ones the whole code base uses for these values (CurBumonNo, KisyuDate ...),
// so that the rules that mention them read the same in code.
#include <QDate>
#include <QString>

#include <array>

namespace pel::core {

// The edition this program is. Routines compare EditionCode with it to choose titles and steps.
inline constexpr const char* kEditionCode = "Pelmora";

// Sizes of the fixed tables.
inline constexpr int kTaxCodeCount = 61;        // TaxCodeName[0..60]
inline constexpr int kTaxRateCount = 7;         // TaxRateByCode[0..6]
inline constexpr int kSimplifiedMultCount = 13; // SimplifiedTaxMult[0..12]
inline constexpr int kStmtNameCount = 25;       // StmtName[0..24]
inline constexpr int kBumonSlots = 101;         // BumonF1/F2, BumonColName/Level: [0..100]

// Value of InputBumon for the pseudo-department of automatic apportionment.
inline constexpr int kInputBumonAuto = 999;

// One entry of TaxFactorByCode (read only by the tax-inclusive ledger split, never enabled here).
struct TaxFactor {
    int a = 0;
    int b = 0;
    double factor = 0.0;
};

struct SharedState {
    // --- program and folders -------------------------------------------------------------
    QString EditionCode = QString::fromLatin1(kEditionCode);
    QString HoujinMei;      // corporation name (headM.法人名)
    QString Daihyousya;     // representative (headM.代表者)
    QString ProgramDir;     // program folder; every relative path is resolved against it
    QString DataPathName;   // data folder of the open fiscal year, ending in "/"
    QString WorkPath;       // ProgramDir + "/WKData/"
    QString TemplateDir;    // folder of the chart template being used
    QString ManualURL;      // address of the help document about to be opened
    int KamokuCodeLen = 5;  // length of a complete account code

    // --- current department ----------------------------------------------------------------
    int CurBumonNo = -1;    // -1: none
    QString CurBumonCode;   // the same code as text (filters "B_ID=", "FlgT=")
    QString CurBumonMei;    // its name, blanks normalised, or "自動按分"
    int SelBumonNo = -1;    // copy taken by department selection; the work-journal loop keeps it
    int InputBumon = 0;     // 1 input, 0 total, 999 automatic apportionment
    int BumonF4 = 0;        // BUMON.F4 of the current department
    int BumonCount = 0;     // rows of BUMON when department selection last ran
    std::array<int, kBumonSlots> BumonF1{};  // F1 of every BUMON row in table order
    std::array<int, kBumonSlots> BumonF2{};  // F2 likewise
    int StartBumon = 0;     // department current when the program last closed (headM.PM12)

    // --- year settings -------------------------------------------------------------------------
    int HeadPM1 = 0;        // 0 one voucher series, 1 numbering per department
    int WarekiFlg = 0;      // 0 Japanese era in prints, 1 western years
    QDate KisyuDate;        // first day of the fiscal year
    int SyohizeiMode = 0;   // 0 standard consumption tax, 1 simplified, 2 none
    int NaitoriMode = 0;    // internal-transaction handling 0, 1 or 2
    int MaxGyou = 20;       // lines per voucher, 20 or 99

    // --- consumption tax and titles (filled by ConstInitil / ConstInitil2) ------------------
    std::array<QString, kTaxCodeCount> TaxCodeName{};
    std::array<double, kTaxRateCount> TaxRateByCode{};
    std::array<double, kSimplifiedMultCount> SimplifiedTaxMult{};
    std::array<QString, kStmtNameCount> StmtName{};
    QDate TaxChangeDate = QDate(2019, 10, 1);
    double TaxGrossFactor = 0.0;
    double TaxRate = 0.0;
    double NationalTaxRate = 0.0;
    double LocalTaxRatio = 0.0;
    double ReducedGrossFactor = 0.0;
    double ReducedTaxRate = 0.0;
    double ReducedNationalRate = 0.0;
    double ReducedLocalRatio = 0.0;
    std::array<TaxFactor, 3> TaxFactorByCode{};
    int TaxInclFlg = 0;     // always 0 in this edition
    int TaxInclMode = 0;    // always 0 in this edition

    // --- login and lock ---------------------------------------------------------------------
    int MirudakeFlg = 0;    // 1: logged in with the view-only password
    QString UserPassText;   // what was typed at the login prompt
    int KengenChk = 0;      // never 1 in this edition
    int LockFlg = -1;       // 1 the data folder is locked, -1 not
    bool StartAbort = false;

    // --- period choices and run modes --------------------------------------------------------
    int SeiriMode = 0;      // adjusting vouchers: 0 included, 1 left out, 2 only
    int MikessaiFlg = 0;    // 1: unsettled vouchers left out
    int NewYearMode = 0;    // 1 while the new-year run works department by department
    int MotocyoFlg = 0;     // 1 while the general-ledger command runs
    bool Flg999Out = true;  // breakdowns also output accounts with FlgH 999
    int BumonGroupMode = 1; // breakdown columns found directly by department code
    bool SumForwardFlg = false;

    // --- voucher entry ----------------------------------------------------------------------
    int DenpyoFlg = 1;      // 1 the voucher screen opens on a new voucher, 0 on an existing one
    int DenpyoNo = 0;       // voucher number shown on the entry screen
    QString OpenDenpyoNo;   // voucher the entry screen opens when DenpyoFlg is 0
    int HinagataFlg = 0;    // template chosen
    QString CurLcode, CurRcode, CurLHcode, CurRHcode;  // codes last chosen on the line
    QString CurLkamoku, CurRkamoku;                    // names returned by the learning lists
    QString TekiyouChoice;  // description chosen in the dictionary (empty after Esc)

    // --- prints and breakdowns ----------------------------------------------------------------
    int PrintLineSpacing = 5;  // mm
    int PrintFontSize = 9;
    std::array<QString, kBumonSlots> BumonColName{};
    int BumonColCount = 0;
    std::array<int, kBumonSlots> BumonColLevel{};
};

}  // namespace pel::core
