#pragma once
// The layout engine behind Report::prepare(), shared by the files that hold its parts: the pages
// (ReportPages.cpp), the walk over bands and data rows (ReportBands.cpp), the text of objects
// (ReportText.cpp), the printing of one band with its hooks and keep-together (ReportKeep.cpp) and
// the placing of a band's objects on the page (ReportPlace.cpp). Not for use outside the library.
#include "platform/report/Report.h"
#include "platform/text/Today.h"

#include "platform/report/ReportFonts.h"

#include <QDate>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QImage>
#include <QTime>

#include <algorithm>
#include <cmath>
#include <map>
#include <tuple>

namespace pel::report {

inline constexpr double kEps = 0.01;  // mm
inline constexpr double kMeasureDpi = 720;

inline bool isColumnar(BandKind k) {
    return k == BandKind::Header || k == BandKind::GroupHeader || k == BandKind::MasterData ||
           k == BandKind::DetailData || k == BandKind::Child || k == BandKind::GroupFooter;
}

inline bool sameValue(const QVariant& a, const QVariant& b) {
    double x, y;
    if (isNumericType(a) && isNumericType(b) && toNumber(a, &x) && toNumber(b, &y)) return x == y;
    if (a.isNull() != b.isNull()) return false;
    return a.toString() == b.toString();
}

inline const QImage& measureDevice() {
    static QImage img = [] {
        QImage i(1, 1, QImage::Format_RGB32);
        i.setDotsPerMeterX(int(std::lround(kMeasureDpi / 0.0254)));
        i.setDotsPerMeterY(int(std::lround(kMeasureDpi / 0.0254)));
        return i;
    }();
    return img;
}

// Lays one report out into a document.
class Engine : public EvalContext {
public:
    Engine(Report& r, Document& d, Progress* progress) : r_(r), doc_(d), progress_(progress) {}
    struct Cancelled {};

    bool run(QString* error);

    // EvalContext
    QVariant field(const QString& ds, const QString& f) override {
        if (!frozen_.isEmpty()) {
            auto fr = frozen_.constFind(ds.toLower());
            if (fr != frozen_.constEnd()) return fr->value(f.toLower());
        }
        DataSource* s = r_.dataSource(ds);
        if (!s || s->eof()) return {};
        return s->fieldValue(f);
    }
    QVariant variable(const QString& n) override {
        if (n == "page") return pageInGroup();
        if (n == "page#") return pageNumber();
        if (n == "totalpages" || n == "totalpages#") return pageNumber();  // finished later
        if (n == "date") return pel::text::today();
        if (n == "time") return QTime::currentTime().toString("hh:mm:ss");
        if (n == "line#") return line_;
        auto it = r_.vars_.constFind(n);
        if (it != r_.vars_.constEnd()) return it.value();
        // A bare name is a field of the band's data set.
        if (band_ && !band_->dataSet.isEmpty()) return field(band_->dataSet, n);
        return {};
    }
    QVariant aggregate(const Node* node) override {
        auto it = aggIndex_.find({band_, node});
        if (it == aggIndex_.end()) return 0;
        const Agg& a = aggs_[it->second];
        if (node->name == "COUNT") return a.count;
        if (node->name == "AVG") return a.count ? a.sum / a.count : 0.0;
        if (node->name == "MIN") return a.count ? a.min : 0.0;
        if (node->name == "MAX") return a.count ? a.max : 0.0;
        return a.sum;
    }

    int pageNumber() const { return doc_.firstPageNumber + cur_; }
    int pageInGroup() const {
        if (cur_ < 0) return 1;
        const int seg = doc_.pages[size_t(cur_)].segment;
        int n = 0;
        for (int i = cur_; i >= 0 && doc_.pages[size_t(i)].segment == seg; --i) ++n;
        return n;
    }

private:
    struct Agg {
        const Band* owner;
        const Node* node;
        const Band* dataBand;
        double sum = 0, min = 0, max = 0;
        int count = 0;
    };
    struct PageState {
        double bodyTop = 0;  // below the page header and reprinted headings
        bool footerDone = false;
    };
    using BandList = std::vector<std::unique_ptr<Band>>;
    // The layout state at one point, to lay a kept-together block out again from there.
    struct Snapshot {
        int pages = 0, cur = 0, segment = 0;
        size_t items = 0, pageStates = 0;
        bool footerDone = false;
        double y = 0, freshY = 0, bodyBottom = 0, colTop = 0, colMaxY = 0;
        bool hasBody = false, inColumns = false;
        int col = 0, line = 0;
        std::vector<Band*> headings;
        std::vector<Agg> aggs;
        QHash<const Object*, QString> lastText;
        QHash<QString, QHash<QString, QVariant>> frozen;
        size_t hooks = 0;  // position in the hook journal
    };
    // Hooks run once for each band (or object) printed, however often a kept-together block is
    // laid out: the first layout records how the hooks left their band and its objects, and a new
    // layout of the same rows puts that back instead of running them again (a counter advanced in
    // a hook would otherwise skip).
    struct HookRecord {
        QString name;
        bool after = false;
        Band* band = nullptr;
        Object* object = nullptr;
        BandProps bandState;
        std::vector<ObjectProps> objectStates;
    };
    // Where a band was placed: its page, and whether it opened the body of that page.
    struct Watch {
        const Band* band = nullptr;
        int page = -1;
        bool fresh = false;
    };

    void runPage(Page* p);
    void runBands(const BandList& bands);
    void runDetail(Band* d);
    void newPage();
    void finishPage(bool last);
    void moveToPage(int index);
    bool printBand(Band* b, bool repeated = false);
    bool printBandNow(Band* b, bool repeated);
    Snapshot save() const;
    void restore(const Snapshot& s);
    void keepBlock(Band* b, const std::function<void()>& body);
    void placeBand(Band* b, bool repeated);
    Item makeText(Object* o, Band* b);
    // A shrink-to-fit memo's item: one line, its font made smaller until the text fits the width.
    void shrinkToWidth(Item& it) const;
    QFont fontFor(const Object* o, const Band* b) const;
    double textHeight(const Item& it) const;
    void applyParams(const QString& dataSet);
    void registerAggregates(const BandList& bands, const Band* masterOfList);
    void resetAggregates(const Band* owner);
    void accumulate(const Band* dataBand);
    void callHooks(const QHash<QString, std::vector<Hook>>& map, const QString& name, Band* band,
                   Object* object);
    // Starts a new journal where no earlier layout point can be gone back to.
    void dropHookJournal() {
        if (replay_ != journal_.size()) return;
        journal_.clear();
        replay_ = 0;
    }
    Band* findBand(const QString& name) const { return r_.tmpl_.band(name); }
    double colStride() const {
        const double usable = page_->paperSize().width() - page_->leftMargin - page_->rightMargin;
        const int n = page_->columns;
        const double w = page_->columnWidth > 0 ? page_->columnWidth : (usable - page_->columnGap * (n - 1)) / n;
        return w + page_->columnGap;
    }

    Report& r_;
    Document& doc_;
    Progress* progress_ = nullptr;
    Page* page_ = nullptr;
    Band* pageHeader_ = nullptr;
    Band* pageFooter_ = nullptr;
    Band* title_ = nullptr;
    int cur_ = -1;          // index of the page being filled
    int firstOfPage_ = 0;   // index of the first prepared page of the template page
    double y_ = 0, bodyBottom_ = 0, freshY_ = 0;
    double xOff_ = 0;       // sub-report offset
    int subDepth_ = 0;
    bool pageHasBody_ = false;
    bool inNewPage_ = false;
    int childDepth_ = 0;
    bool inColumns_ = false;
    int col_ = 0;
    double colTop_ = 0, colMaxY_ = 0;
    std::vector<PageState> pageStates_;
    std::vector<Band*> activeHeadings_;  // group headers and data headers that reprint on new pages
    const Band* band_ = nullptr;         // band being evaluated
    int line_ = 0;
    std::vector<Agg> aggs_;
    std::map<std::pair<const Band*, const Node*>, size_t> aggIndex_;
    std::vector<std::shared_ptr<const CompiledText>> keepAlive_;
    QHash<const Object*, QString> lastText_;  // suppressed repeated values
    QHash<QString, QImage> files_;
    QHash<const Band*, const Band*> childOf_;  // child band -> band it follows
    // While group footers print, the master data set reads as the group's last row.
    QHash<QString, QHash<QString, QVariant>> frozen_;
    Watch* watch_ = nullptr;
    std::vector<HookRecord> journal_;
    size_t replay_ = 0;         // next record to put back; journal_.size(): hooks run
    bool recording_ = false;    // the template keeps something together
    int keepNest_ = 0;          // kept-together bands being laid out
    bool groupKeeping_ = false; // the bands being walked keep a group together
    bool repeating_ = false;    // a heading reprinted on a new page is being printed
    std::map<std::tuple<int, const void*, bool>, HookRecord> pageHooks_;  // (page, band or object, after)
};

}  // namespace pel::report
