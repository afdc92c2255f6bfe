#include "core/dm/TaxConstants.h"

namespace pel::core {

namespace {

struct CodeCaption {
    int code;
    const char* text;
};

// Captions of the standard method (SyohizeiMode 0).
constexpr CodeCaption kStandard[] = {
    {0, "非課税"},     {1, "課　税"},      {2, "個別対応"},    {3, "使途特定"},
    {4, "使途不特定"}, {5, "その他特定"},  {6, "その他２"},    {11, "軽減8%"},
    {12, "個別軽減8%"}, {21, "80%課　税"}, {22, "80%個別"},   {31, "80%軽減8%"},
    {32, "80%個軽8%"}, {41, "50%課　税"},  {42, "50%個別"},   {51, "50%軽減8%"},
    {52, "50%個軽8%"},
};

// Captions of the simplified method and of the mode without consumption tax: the deemed
// purchase rate of each business class at 8 % (codes 1-6) and at 10 % (codes 7-12).
constexpr CodeCaption kSimplified[] = {
    {0, "非課税   "},   {1, "率90(8%)"},   {2, "率80(8%)"},   {3, "率70(8%)"},
    {4, "率60(8%)"},    {5, "率50(8%)"},   {6, "率40(8%)"},   {7, "率90(10%)"},
    {8, "率80(10%)"},   {9, "率70(10%)"},  {10, "率60(10%)"}, {11, "率50(10%)"},
    {12, "率40(10%)"},
};

struct Title {
    int index;
    const char* text;
};

constexpr Title kTitles[] = {
    {0, "貸借対照表"},
    {1, "事業活動収支計算書"},
    {2, "資金収支計算書"},
    {3, "人件費内訳表"},
    {7, "貸借対照表内訳表"},
    {8, "事業活動収支内訳表"},
    {9, "資金収支内訳表"},
    {11, "事業活動収支予算内訳表"},
    {12, "資金収支予算内訳表"},
    {14, "次年度事業活動収支予算内訳表"},
    {15, "次年度資金収支予算内訳表"},
    {18, "人件費支出予算内訳表"},
    {20, "事業活動収支予算書"},
    {21, "資金収支予算書"},
};

}  // namespace

void fillTaxTables(SharedState& s)
{
    s.TaxRateByCode.fill(0.0);
    s.TaxRateByCode[1] = 0.05;
    s.TaxRateByCode[2] = 0.08;
    s.TaxRateByCode[3] = 0.10;

    // One minus the deemed purchase rate, 90 % down to 40 %, for each rate.
    s.SimplifiedTaxMult.fill(0.0);
    for (int i = 0; i < 6; ++i) {
        const double mult = 0.1 * (i + 1);
        s.SimplifiedTaxMult[1 + i] = mult;
        s.SimplifiedTaxMult[7 + i] = mult;
    }

    for (auto& t : s.TaxCodeName) t.clear();
    if (s.SyohizeiMode != 0) {
        for (const auto& c : kSimplified) s.TaxCodeName[c.code] = QString::fromUtf8(c.text);
    } else {
        for (const auto& c : kStandard) s.TaxCodeName[c.code] = QString::fromUtf8(c.text);
    }

    for (auto& t : s.StmtName) t.clear();
    for (const auto& t : kTitles) s.StmtName[t.index] = QString::fromUtf8(t.text);

    s.BumonGroupMode = 1;
}

void applyTaxFactors(SharedState& s, const QDate& Ddate)
{
    if (Ddate >= s.TaxChangeDate) {
        s.TaxGrossFactor = 1.1;
        s.TaxRate = 0.10;
        s.NationalTaxRate = 0.078;
        s.LocalTaxRatio = 22.0 / 78.0;
        s.ReducedGrossFactor = 1.08;
        s.ReducedTaxRate = 0.08;
        s.ReducedNationalRate = 0.0624;
        s.ReducedLocalRatio = 22.0 / 78.0;
    } else {
        // Before the change there was no reduced rate; the reduced factors other than the gross
        // factor keep what they held.
        s.TaxGrossFactor = 1.08;
        s.TaxRate = 0.08;
        s.NationalTaxRate = 0.063;
        s.LocalTaxRatio = 17.0 / 63.0;
        s.ReducedGrossFactor = 0.0;
    }
    for (auto& f : s.TaxFactorByCode) f = TaxFactor{};
    s.TaxFactorByCode[1].factor = s.TaxGrossFactor;
    s.TaxFactorByCode[2].factor = s.TaxGrossFactor;
}

}  // namespace pel::core
