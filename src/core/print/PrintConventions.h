#pragma once
// What every print screen of the books, statements and migration shares: the option set kept in
// a Regist row of the program folder, the numbers typed into its edits, and the named objects of
// the templates that the options adjust (title, period, page number, zero display, shading,
// margin, row pitch, font size). A template that lacks an object is simply not given that option.
#include <QString>
#include <QStringList>

#include <stdexcept>
#include <vector>

namespace pel::db {
class Database;
}
namespace pel::report {
class Report;
}

namespace pel::core::print {

// Report units of the templates' designer to the millimetre, and a row pitch in those units:
// Trunc(mm × 3.7795), so 5 mm gives 18 units.
inline constexpr double kReportUnitsPerMm = 3.7795;
int rowPitchUnits(int mm);

// The suffix of the adjusting-voucher mode (SeiriMode) that titles carry: 0 none,
// 1 " 【整理伝票を除く】", 2 " 【整理伝票のみ】".
QString seiriSuffix(int seiriMode);

// The page-number memo's text for a first page numbered `startPage`: "- [<page>+5-1] -".
QString pageNumberText(const QString& startPage);

// Usable widths of the paper choices before margins: A4 portrait 210, A4 landscape or A3
// portrait 297, A3 landscape 420 (mm).
enum class Paper { A4, A3 };
int usableWidthMm(Paper paper, bool landscape);

// A number edit whose text is no whole number: the print stops before the preview with this.
inline const QString kMsgNotANumber = QStringLiteral("「%1」は正しい数値ではありません。");
class NotANumber : public std::runtime_error {
public:
    explicit NotANumber(const QString& text);
    const QString& text() const { return text_; }
    QString message() const { return kMsgNotANumber.arg(text_); }

private:
    QString text_;
};
// The edit's text as a whole number (blanks around it allowed); NotANumber otherwise.
int wholeNumber(const QString& text);
// The same with a fallback that is used silently.
int wholeNumberOr(const QString& text, int fallback);

// One option control of a print screen, as declared by the screen.
struct OptionSpec {
    enum Kind { Choice, Edit };
    Kind kind = Choice;
    QString name;        // the screen's control name ("RG1", "Edit1"); used to find the value
    QString caption;     // first caption line
    QString caption2;    // second caption line of an edit ("(標準　5)"), may be empty
    QStringList items;   // radio items of a choice
    int designIndex = 0; // design value of a choice
    QString designText;  // design text of an edit
    int slot = 0;        // Regist slot: P<slot> for a choice, S<slot> for an edit; 0 = not kept
    int maxLength = 0;   // edit: characters allowed (0: any)
    // Edit: an empty saved slot keeps the design text instead of restoring "".
    bool keepDesignWhenEmpty = false;
};

// The current values of a declared option list.
class OptionValues {
public:
    explicit OptionValues(std::vector<OptionSpec> specs = {});
    const std::vector<OptionSpec>& specs() const { return specs_; }
    // Back to the design values.
    void reset();
    int index(const QString& name) const;        // item index of a choice
    QString text(const QString& name) const;     // text of an edit, item text of a choice
    void setIndex(const QString& name, int index);
    void setText(const QString& name, const QString& text);
    bool has(const QString& name) const { return find(name) >= 0; }
    const OptionSpec& optionSpec(const QString& name) const;

    // Restores the kept slots from the Regist row `id` of the program folder; without a row every
    // value stays. An out-of-range index keeps the design value.
    void load(pel::db::Database& hm, int id);
    // Writes the kept slots to the Regist row `id`, appending the row when there is none.
    void save(pel::db::Database& hm, int id) const;

private:
    int find(const QString& name) const;
    int mustFind(const QString& name) const;
    std::vector<OptionSpec> specs_;
    std::vector<int> index_;
    std::vector<QString> text_;
};

// --- the named objects of the templates ---------------------------------------------------------

// HideZeros of memoF1 … memoF<n> (those the template has).
void SetHideZeros(pel::report::Report& r, int n, bool hide);
// ShapeColor shown or hidden, when the template has it.
void SetShading(pel::report::Report& r, bool on);
// The shading hook of the templates: before ShapeColor prints it turns white, then light grey
// ($00E0E0E0) when the main dataset's current row has FlgA = 3.
void installShading(pel::report::Report& r, const QString& dataSet, const QString& shape = QStringLiteral("ShapeColor"));

// Everything SetupTitleAndPeriod applies.
struct PageSetup {
    int leftMarginMm = -1;   // -1: keep the template's
    int rowPitchMm = -1;     // -1: keep
    int fontSize = -1;       // -1: keep
    QString title;           // memoTitle, suffix already in place
    bool printDate = true;   // SysMemo2
    bool pageNumbers = true; // SysMemo1 / memoPage
    QString startPage = QStringLiteral("1");
    bool secondBand = false; // masterData2 takes the font size too
};
// memoStart / memoEnd: the period's 自期日 and 至期日 (TDM::period) through the data module's date captions
// (kinds 1 and 2), on the objects the template has.
void SetupPeriod(pel::report::Report& r);
// Margin, row pitch, font size, title, period captions (from the data module's period through the data
// module's date captions), print date and page number, on the objects the template has.
void SetupTitleAndPeriod(pel::report::Report& r, const PageSetup& s);

}  // namespace pel::core::print
