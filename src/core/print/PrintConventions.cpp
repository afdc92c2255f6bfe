/*
 * Shared helpers of the print screens: unit and text conversions, strict and lenient parsing of
 * number edits, the values of a declared option list, and adjustments of a report template's named
 * objects. OptionValues holds one index and one text per spec, in declaration order. reset seeds
 * them from the design values, load overwrites them from a Regist row, and save writes them back
 * to it. The template helpers look each object up by name and leave the template alone when it
 * lacks one, so one helper serves templates with different object sets.
 */
#include "core/print/PrintConventions.h"

#include "core/dm/DM.h"
#include "core/settings/Regist.h"
#include "platform/db/Database.h"
#include "platform/report/Report.h"

#include <QColor>
#include <QDate>

#include <cmath>

namespace pel::core::print {

using pel::db::Database;
using pel::report::Report;

int rowPitchUnits(int mm)
{
    // Truncates toward zero: 5 mm × 3.7795 = 18.8975 gives 18, and 3 mm (11.3385) gives 11.
    return int(std::trunc(mm * kReportUnitsPerMm));
}

QString seiriSuffix(int seiriMode)
{
    switch (seiriMode) {
    case 1: return QStringLiteral(" 【整理伝票を除く】");
    case 2: return QStringLiteral(" 【整理伝票のみ】");
    default: return {};
    }
}

QString pageNumberText(const QString& startPage)
{
    // The start page goes into the bracket expression as typed, unchecked; "1" gives "-
    // [<page>+1-1] -".
    return QStringLiteral("- [<page>+") + startPage + QStringLiteral("-1] -");
}

int usableWidthMm(Paper paper, bool landscape)
{
    // Any paper other than A4 takes the A3 widths.
    if (paper == Paper::A4) return landscape ? 297 : 210;
    return landscape ? 420 : 297;
}

NotANumber::NotANumber(const QString& text)
    : std::runtime_error(kMsgNotANumber.arg(text).toStdString()), text_(text)
{
}

int wholeNumber(const QString& text)
{
    bool ok = false;
    // Blanks around the text are trimmed first; an empty text, a decimal such as "5.5" or a value
    // beyond int fails toInt and throws.
    const int v = text.trimmed().toInt(&ok);
    if (!ok) throw NotANumber(text);
    return v;
}

int wholeNumberOr(const QString& text, int fallback)
{
    bool ok = false;
    const int v = text.trimmed().toInt(&ok);
    return ok ? v : fallback;
}

// --- options ------------------------------------------------------------------------------------

OptionValues::OptionValues(std::vector<OptionSpec> specs) : specs_(std::move(specs))
{
    // Every option starts from its design values until load or a setter changes it.
    reset();
}

void OptionValues::reset()
{
    index_.assign(specs_.size(), 0);
    text_.assign(specs_.size(), QString());
    for (size_t i = 0; i < specs_.size(); ++i) {
        index_[i] = specs_[i].designIndex;
        text_[i] = specs_[i].designText;
    }
}

int OptionValues::find(const QString& name) const
{
    for (size_t i = 0; i < specs_.size(); ++i)
        if (specs_[i].name.compare(name, Qt::CaseInsensitive) == 0) return int(i);
    return -1;
}

int OptionValues::mustFind(const QString& name) const
{
    const int i = find(name);
    // An undeclared name is a programming error and is thrown as logic_error rather than answered
    // with a value.
    if (i < 0) throw std::logic_error("print option not declared: " + name.toStdString());
    return i;
}

const OptionSpec& OptionValues::optionSpec(const QString& name) const { return specs_[size_t(mustFind(name))]; }
int OptionValues::index(const QString& name) const { return index_[size_t(mustFind(name))]; }

QString OptionValues::text(const QString& name) const
{
    const auto i = size_t(mustFind(name));
    if (specs_[i].kind == OptionSpec::Edit) return text_[i];
    const int k = index_[i];
    // A choice index outside its items, such as -1, gives an empty text.
    return k >= 0 && k < specs_[i].items.size() ? specs_[i].items[k] : QString();
}

void OptionValues::setIndex(const QString& name, int index) { index_[size_t(mustFind(name))] = index; }
void OptionValues::setText(const QString& name, const QString& text) { text_[size_t(mustFind(name))] = text; }

void OptionValues::load(Database& hm, int id)
{
    const core::RegistRow row = core::readRegist(hm, id);
    // Without a Regist row, every current value stays as it is.
    if (!row.exists) return;
    for (size_t i = 0; i < specs_.size(); ++i) {
        const OptionSpec& s = specs_[i];
        // A slot of 0 or below marks an option that is not kept.
        if (s.slot <= 0) continue;
        if (s.kind == OptionSpec::Choice) {
            const QVariant v = row.P(s.slot);
            if (v.isNull()) continue;
            const int k = v.toInt();
            // A NULL slot, or a stored index outside the items, keeps the current index.
            if (k >= 0 && k < s.items.size()) index_[i] = k;
        } else {
            const QVariant v = row.storedS(s.slot);
            if (v.isNull()) continue;
            const QString t = v.toString();
            // Only keepDesignWhenEmpty lets an empty stored text leave the current text; otherwise
            // the empty text replaces it.
            if (t.isEmpty() && s.keepDesignWhenEmpty) continue;
            text_[i] = t;
        }
    }
}

void OptionValues::save(Database& hm, int id) const
{
    // Choices and texts are gathered with their slots and handed to writeRegist in one call.
    std::vector<std::pair<int, int>> choices;
    std::vector<std::pair<int, QString>> texts;
    for (size_t i = 0; i < specs_.size(); ++i) {
        const OptionSpec& s = specs_[i];
        if (s.slot <= 0) continue;
        if (s.kind == OptionSpec::Choice) choices.emplace_back(s.slot, index_[i]);
        else texts.emplace_back(s.slot, text_[i]);
    }
    core::writeRegist(hm, id, choices, texts);
}

// --- template objects ---------------------------------------------------------------------------

void SetHideZeros(Report& r, int n, bool hide)
{
    // memoF1 to memoF<n> are looked up one by one; an n of 0 or less touches none.
    for (int i = 1; i <= n; ++i)
        if (auto* o = r.findObject(QStringLiteral("memoF%1").arg(i))) o->hideZeros = hide;
}

void SetShading(Report& r, bool on)
{
    if (auto* o = r.findObject(QStringLiteral("ShapeColor"))) o->visible = on;
}

void installShading(Report& r, const QString& dataSet, const QString& shape)
{
    if (!r.findObject(shape)) return;
    // The hook captures the report by reference, so it may run only while r lives; dataSet and
    // shape are copied.
    r.onBeforePrint(shape, [&r, dataSet, shape] {
        auto* o = r.object(shape);
        // The colour goes back to white before every print, so a grey row does not leave the rows
        // after it grey.
        o->color = Qt::white;
        if (r.value(dataSet, QStringLiteral("FlgA")).toInt() == 3) o->color = QColor(0xE0, 0xE0, 0xE0);
    });
}

void SetupPeriod(Report& r)
{
    if (!hasDM()) return;
    TDM& dm = DM();
    dm.reki(0);
    const QDate ji = dm.period().S, shi = dm.period().E;
    // When both dates are invalid the template's captions stay; one valid date is enough for both
    // objects to be overwritten.
    if (!ji.isValid() && !shi.isValid()) return;
    if (auto* o = r.findObject(QStringLiteral("memoStart"))) o->text = dm.dspDate(ji, 1);
    if (auto* o = r.findObject(QStringLiteral("memoEnd"))) o->text = dm.dspDate(shi, 2);
}

void SetupTitleAndPeriod(Report& r, const PageSetup& s)
{
    if (s.leftMarginMm >= 0)
        if (auto* p = r.findPage(QStringLiteral("page1"))) p->leftMargin = s.leftMarginMm;
    // The pitch passes through whole report units and back to millimetres, so 5 mm ends up as the
    // height of 18 units.
    if (s.rowPitchMm >= 0)
        if (auto* o = r.findObject(QStringLiteral("ShapeColor")))
            o->height = pel::report::unitsToMm(rowPitchUnits(s.rowPitchMm));
    if (s.fontSize > 0) {
        if (auto* b = r.findBand(QStringLiteral("masterData1"))) b->font.size = s.fontSize;
        if (s.secondBand)
            if (auto* b = r.findBand(QStringLiteral("masterData2"))) b->font.size = s.fontSize;
    }
    if (auto* o = r.findObject(QStringLiteral("memoTitle"))) {
        o->text = s.title;
        o->dataField.clear();
    }
    SetupPeriod(r);
    if (auto* o = r.findObject(QStringLiteral("SysMemo2"))) o->visible = s.printDate;
    // memoPage is preferred and SysMemo1 is the fallback; with neither object, the page options
    // are dropped.
    auto* page = r.findObject(QStringLiteral("memoPage"));
    if (!page) page = r.findObject(QStringLiteral("SysMemo1"));
    if (page) {
        page->text = pageNumberText(s.startPage);
        page->visible = s.pageNumbers;
    }
}

}  // namespace pel::core::print
