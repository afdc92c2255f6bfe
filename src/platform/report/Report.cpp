#include "platform/report/Report.h"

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

namespace {

constexpr double kEps = 0.01;  // mm
constexpr double kMeasureDpi = 720;

bool isColumnar(BandKind k) {
    return k == BandKind::Header || k == BandKind::GroupHeader || k == BandKind::MasterData ||
           k == BandKind::DetailData || k == BandKind::Child || k == BandKind::GroupFooter;
}

bool sameValue(const QVariant& a, const QVariant& b) {
    double x, y;
    if (isNumericType(a) && isNumericType(b) && toNumber(a, &x) && toNumber(b, &y)) return x == y;
    if (a.isNull() != b.isNull()) return false;
    return a.toString() == b.toString();
}

const QImage& measureDevice() {
    static QImage img = [] {
        QImage i(1, 1, QImage::Format_RGB32);
        i.setDotsPerMeterX(int(std::lround(kMeasureDpi / 0.0254)));
        i.setDotsPerMeterY(int(std::lround(kMeasureDpi / 0.0254)));
        return i;
    }();
    return img;
}

}  // namespace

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
        if (n == "date") return QDate::currentDate();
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

void Engine::callHooks(const QHash<QString, std::vector<Hook>>& map, const QString& name, Band* band,
                       Object* object) {
    if (map.isEmpty()) return;
    const QString key = name.toLower();
    auto it = map.constFind(key);
    if (it == map.constEnd()) return;
    const bool after = &map == &r_.after_;
    auto putBack = [band, object](const HookRecord& h) {
        if (band) {
            static_cast<BandProps&>(*band) = h.bandState;
            for (size_t i = 0; i < band->objects.size() && i < h.objectStates.size(); ++i)
                static_cast<ObjectProps&>(*band->objects[i]) = h.objectStates[i];
        } else if (object && !h.objectStates.empty()) {
            static_cast<ObjectProps&>(*object) = h.objectStates.front();
        }
    };
    auto runAndRecord = [&] {
        for (const Hook& hook : it.value()) hook();
        HookRecord h{key, after, band, object, {}, {}};
        if (band) {
            h.bandState = *band;
            h.objectStates.reserve(band->objects.size());
            for (const auto& o : band->objects) h.objectStates.push_back(*o);
        } else if (object) {
            h.objectStates.push_back(*object);
        }
        return h;
    };
    // Only a block that may be laid out again needs the record.
    if (!recording_ || (keepNest_ == 0 && !groupKeeping_)) {
        for (const Hook& hook : it.value()) hook();
        return;
    }
    // Page headers and footers and headings reprinted on a new page print once per page: a page
    // laid out again puts back what their hooks did the first time.
    const Band* owner = band ? band : band_;
    const bool perPage = repeating_ || (owner && (owner->kind == BandKind::PageHeader ||
                                                  owner->kind == BandKind::PageFooter));
    if (perPage) {
        const auto pageKey = std::make_tuple(cur_, static_cast<const void*>(band ? static_cast<const void*>(band)
                                                                                : object),
                                             after);
        auto done = pageHooks_.find(pageKey);
        if (done != pageHooks_.end()) putBack(done->second);
        else pageHooks_.emplace(pageKey, runAndRecord());
        return;
    }
    if (replay_ < journal_.size()) {
        const HookRecord& h = journal_[replay_];
        if (h.name == key && h.after == after && h.band == band && h.object == object) {
            ++replay_;
            putBack(h);
            return;
        }
        journal_.resize(replay_);  // the layout went another way: the hooks run from here on
    }
    journal_.push_back(runAndRecord());
    replay_ = journal_.size();
}

bool Engine::run(QString* error) {
    // Every data band's source must exist before anything is laid out.
    for (Band* b : r_.tmpl_.allBands()) {
        if ((b->kind == BandKind::MasterData || b->kind == BandKind::DetailData) && !b->dataSet.isEmpty() &&
            !r_.dataSource(b->dataSet)) {
            if (error)
                *error = QStringLiteral("帳票「%1」のデータ「%2」が設定されていません。").arg(r_.tmpl_.name, b->dataSet);
            return false;
        }
        if (!b->child.isEmpty())
            if (Band* c = findBand(b->child)) childOf_.insert(c, b);
        recording_ = recording_ || b->keepTogether;
    }
    // Detail sources run when their master row hands them its values.
    for (auto it = r_.sources_.begin(); it != r_.sources_.end(); ++it) {
        it.value()->resetLookups();
        if (!r_.links_.contains(it.key())) it.value()->open();
    }
    doc_.nextSegment();
    for (const auto& p : r_.tmpl_.pages) {
        if (!p->visible) continue;
        runPage(p.get());
    }
    doc_.resolvePageNumbers();
    return true;
}

void Engine::registerAggregates(const BandList& bands, const Band* master) {
    for (const auto& b : bands) {
        for (const auto& o : b->objects) {
            if (o->kind == ObjectKind::SubReport) {
                const Band* subMaster = nullptr;
                for (const auto& sb : o->bands)
                    if (sb->kind == BandKind::MasterData) {
                        subMaster = sb.get();
                        break;
                    }
                registerAggregates(o->bands, subMaster);
                continue;
            }
            if (o->kind != ObjectKind::Memo && o->kind != ObjectKind::SysMemo) continue;
            auto ct = compileText(o->sourceText(b->dataSet));
            keepAlive_.push_back(ct);
            for (const TextPart& part : ct->parts) {
                std::vector<Node*> nodes;
                collectAggregates(part.expr.get(), nodes);
                for (Node* n : nodes) {
                    const Band* target = master;
                    if (!n->dataBand.isEmpty()) target = findBand(n->dataBand);
                    if (aggIndex_.count({b.get(), n})) continue;
                    aggIndex_[{b.get(), n}] = aggs_.size();
                    aggs_.push_back(Agg{b.get(), n, target});
                }
            }
        }
    }
}

void Engine::resetAggregates(const Band* owner) {
    for (Agg& a : aggs_) {
        const Band* o = a.owner;
        // A child band's totals belong to the band it follows.
        while (o && o != owner && childOf_.contains(o)) o = childOf_.value(o);
        if (o == owner) {
            a.sum = a.min = a.max = 0;
            a.count = 0;
        }
    }
}

void Engine::accumulate(const Band* dataBand) {
    for (Agg& a : aggs_) {
        if (a.dataBand != dataBand) continue;
        double v = 0;
        if (!a.node->args.empty()) {
            const Band* saved = band_;
            band_ = dataBand;
            QVariant val = evaluate(a.node->args[0].get(), *this);
            band_ = saved;
            if (!toNumber(val, &v)) {
                if (a.node->name != "COUNT") continue;
            }
        }
        if (a.count == 0) {
            a.min = a.max = v;
        } else {
            a.min = std::min(a.min, v);
            a.max = std::max(a.max, v);
        }
        a.sum += v;
        a.count++;
    }
}

void Engine::applyParams(const QString& dataSet) {
    auto it = r_.links_.constFind(dataSet.toLower());
    if (it == r_.links_.constEnd()) return;
    DataSource* detail = r_.dataSource(dataSet);
    DataSource* master = r_.dataSource(it->master);
    if (!detail || !master) return;
    for (const auto& [param, masterField] : it->params)
        detail->setParameter(param, master->eof() ? QVariant() : master->fieldValue(masterField));
}

void Engine::runPage(Page* p) {
    page_ = p;
    pageHeader_ = pageFooter_ = title_ = nullptr;
    for (const auto& b : p->bands) {
        if (b->kind == BandKind::ReportTitle && !title_) title_ = b.get();
        if (b->kind == BandKind::PageHeader && !pageHeader_) pageHeader_ = b.get();
        if (b->kind == BandKind::PageFooter && !pageFooter_) pageFooter_ = b.get();
    }
    Band* master = nullptr;
    for (const auto& b : p->bands)
        if (b->kind == BandKind::MasterData) {
            master = b.get();
            break;
        }
    registerAggregates(p->bands, master);
    if (p->resetPageNumbers) doc_.nextSegment();
    activeHeadings_.clear();
    firstOfPage_ = doc_.pageCount();
    newPage();
    runBands(p->bands);
    finishPage(true);
}

void Engine::newPage() {
    if (cur_ >= firstOfPage_ && cur_ >= 0) {
        // Sub-reports side by side may already have opened the next page.
        if (cur_ + 1 < doc_.pageCount()) {
            moveToPage(cur_ + 1);
            return;
        }
        finishPage(false);
    }
    PreparedPage pg;
    pg.size = page_->paperSize();
    pg.paper = page_->paper;
    pg.orientation = page_->orientation;
    pg.segment = doc_.currentSegment();
    pg.templateName = r_.tmpl_.name;
    doc_.pages.push_back(std::move(pg));
    cur_ = doc_.pageCount() - 1;
    if (progress_ && !progress_->step(cur_ + 1)) throw Cancelled{};
    pageStates_.resize(size_t(doc_.pageCount()));
    y_ = page_->topMargin;
    freshY_ = y_;
    inColumns_ = false;
    col_ = 0;
    pageHasBody_ = false;
    const double paperH = page_->paperSize().height();
    bodyBottom_ = paperH - page_->bottomMargin - (pageFooter_ && pageFooter_->visible ? pageFooter_->height : 0);
    for (Agg& a : aggs_)
        if (a.owner->kind == BandKind::PageFooter) a.sum = a.min = a.max = 0, a.count = 0;
    const bool firstPage = cur_ == firstOfPage_;
    // Headings taller than the page are printed as they are: they never ask for another page.
    inNewPage_ = true;
    // The report title stands above the page header of the first page.
    if (firstPage && title_) printBand(title_);
    if (pageHeader_ && (pageHeader_->printOnFirstPage || !firstPage)) printBand(pageHeader_, !firstPage);
    const double savedX = xOff_;
    xOff_ = 0;
    const int savedDepth = subDepth_;
    subDepth_ = 0;
    // Every open group has its place in the list; only those that ask for it print again.
    for (Band* h : std::vector<Band*>(activeHeadings_))
        if (h->reprintOnNewPage) printBand(h, true);
    subDepth_ = savedDepth;
    xOff_ = savedX;
    inNewPage_ = false;
    freshY_ = y_;
    pageStates_[size_t(cur_)].bodyTop = y_;
}

void Engine::moveToPage(int index) {
    cur_ = index;
    y_ = pageStates_[size_t(index)].bodyTop;
    freshY_ = y_;
    pageHasBody_ = true;
    inColumns_ = false;
    col_ = 0;
}

void Engine::finishPage(bool last) {
    if (cur_ < 0 || !pageFooter_) return;
    // Pages opened ahead by sub-reports side by side get their footer when the flow leaves them.
    const int upTo = last ? doc_.pageCount() - 1 : cur_;
    const int saved = cur_;
    const double savedY = y_, savedBottom = bodyBottom_;
    for (int i = firstOfPage_; i <= upTo; ++i) {
        PageState& st = pageStates_[size_t(i)];
        if (st.footerDone) continue;
        st.footerDone = true;
        if (!pageFooter_->printOnFirstPage && i == firstOfPage_) continue;
        if (!pageFooter_->printOnLastPage && last && i == upTo) continue;
        PreparedPage& pg = doc_.pages[size_t(i)];
        cur_ = i;
        y_ = pg.size.height() - page_->bottomMargin - pageFooter_->height;
        bodyBottom_ = pg.size.height();
        printBand(pageFooter_, true);
    }
    cur_ = saved;
    y_ = savedY;
    bodyBottom_ = savedBottom;
}

void Engine::runBands(const BandList& bands) {
    Band* header = nullptr;
    Band* master = nullptr;
    Band* footer = nullptr;
    Band* summary = nullptr;
    std::vector<Band*> groups, gfooters, details;
    for (const auto& bp : bands) {
        Band* b = bp.get();
        switch (b->kind) {
            case BandKind::Header: if (!header) header = b; break;
            case BandKind::GroupHeader: groups.push_back(b); break;
            case BandKind::MasterData: if (!master) master = b; break;
            case BandKind::DetailData: details.push_back(b); break;
            case BandKind::GroupFooter: gfooters.push_back(b); break;
            case BandKind::Footer: if (!footer) footer = b; break;
            case BandKind::Summary: if (!summary) summary = b; break;
            default: break;
        }
    }
    // Group footers pair with their headers by name, otherwise innermost footer first.
    std::vector<Band*> footerOf(groups.size(), nullptr);
    {
        std::vector<Band*> unnamed;
        for (Band* f : gfooters) {
            bool placed = false;
            for (size_t i = 0; i < groups.size(); ++i)
                if (!f->group.isEmpty() && groups[i]->name.compare(f->group, Qt::CaseInsensitive) == 0) {
                    footerOf[i] = f;
                    placed = true;
                }
            if (!placed) unnamed.push_back(f);
        }
        size_t k = 0;
        for (size_t i = groups.size(); i-- > 0 && k < unnamed.size();)
            if (!footerOf[i]) footerOf[i] = unnamed[k++];
    }
    std::vector<std::shared_ptr<Node>> conds;
    for (Band* g : groups) conds.push_back(parseExpression(g->condition));
    const bool outerGroupKeeping = groupKeeping_;
    for (Band* g : groups) groupKeeping_ = groupKeeping_ || (g->keepTogether && subDepth_ == 0);

    for (const auto& bp : bands) resetAggregates(bp.get());

    if (master) {
        DataSource* ds = master->dataSet.isEmpty() ? nullptr : r_.dataSource(master->dataSet);
        if (ds) {
            applyParams(master->dataSet);
            ds->first();
        }
        int fixedRows = ds ? 0 : std::max(1, master->rows);
        auto more = [&] { return ds ? !ds->eof() : fixedRows > 0; };
        if (header) {
            printBand(header);
            if (header->reprintOnNewPage) activeHeadings_.push_back(header);
        }
        const size_t headingBase = activeHeadings_.size();
        // Footers and the summary read the last row of the data, as printed.
        const bool keepLast = ds && (!gfooters.empty() || footer || summary);
        const QStringList fieldNames = keepLast ? ds->allFieldNames() : QStringList();
        QHash<QString, QVariant> lastRow;
        std::vector<QVariant> prev(groups.size());
        bool first = true;
        line_ = 0;
        int rowIndex = 0;  // rows passed since first()
        // Groups kept together: where each began, to lay it out again from there on a new page
        // (pass 1) or, when it is taller than a page, where it was (pass 2).
        struct Kept {
            Snapshot snap;
            int page = -1;
            bool fresh = false;
            int pass = 0;
            size_t level = 0;
            int row = 0, fixedRows = 0;
            bool first = true;
            std::vector<QVariant> prev;
            QHash<QString, QVariant> lastRow;
        };
        std::vector<Kept> kept(groups.size());
        const bool canKeep = subDepth_ == 0;
        int resumeLevel = -1;  // the group whose rows run again
        auto relayGroup = [&](size_t j) {
            Kept& k = kept[j];
            if (!canKeep || !groups[j]->keepTogether || k.page < 0 || k.pass >= 2 || cur_ == k.page) return false;
            if (k.pass == 0 && k.fresh) return false;  // taller than a page: split from the top of one
            restore(k.snap);
            if (ds) {
                ds->first();
                for (int i = 0; i < k.row && !ds->eof(); ++i) ds->next();
            }
            rowIndex = k.row;
            fixedRows = k.fixedRows;
            first = k.first;
            prev = k.prev;
            lastRow = k.lastRow;
            ++k.pass;
            // The groups that ended before this row are not reprinted above it.
            while (activeHeadings_.size() > headingBase + k.level) activeHeadings_.pop_back();
            if (k.pass == 1) newPage();
            resumeLevel = int(j);
            return true;
        };
        for (;;) {
            while (more()) {
                std::vector<QVariant> vals(groups.size());
                band_ = master;
                for (size_t i = 0; i < groups.size(); ++i)
                    vals[i] = conds[i] ? evaluate(conds[i].get(), *this) : QVariant();
                size_t level = groups.size();
                const bool resuming = resumeLevel >= 0;
                if (resuming) {
                    level = kept[size_t(resumeLevel)].level;
                } else if (first) {
                    level = 0;
                } else {
                    for (size_t i = 0; i < groups.size(); ++i)
                        if (!sameValue(vals[i], prev[i])) {
                            level = i;
                            break;
                        }
                }
                if (!resuming && !first && level < groups.size()) {
                    // The footers of the groups that end read the group's last row.
                    frozen_.insert(master->dataSet.toLower(), lastRow);
                    bool again = false;
                    for (size_t j = groups.size(); j-- > level && !again;) {
                        if (footerOf[j]) printBand(footerOf[j]);
                        again = relayGroup(j);
                    }
                    frozen_.remove(master->dataSet.toLower());
                    if (again) continue;
                }
                if (canKeep && level < groups.size()) {
                    bool anyKept = false;
                    for (size_t j = level; j < groups.size(); ++j) anyKept = anyKept || groups[j]->keepTogether;
                    if (anyKept) {
                        if (level == 0 && !resuming && keepNest_ == 0) dropHookJournal();
                        const Snapshot snap = save();
                        for (size_t j = level; j < groups.size(); ++j) {
                            // A group laid out again keeps its first start point and pass.
                            if (!groups[j]->keepTogether || (resuming && j <= size_t(resumeLevel))) continue;
                            kept[j] = Kept{snap, -1, false, 0, level, rowIndex, fixedRows, first, prev, lastRow};
                        }
                    }
                }
                resumeLevel = -1;
                for (size_t j = level; j < groups.size(); ++j) {
                    while (activeHeadings_.size() > headingBase + j) activeHeadings_.pop_back();
                    if (footerOf[j]) resetAggregates(footerOf[j]);
                    resetAggregates(groups[j]);
                    lastText_.clear();
                    Band* g = groups[j];
                    if (g->visible && g->resetPageNumbers && subDepth_ == 0) {
                        if (pageHasBody_) newPage();
                        doc_.pages[size_t(cur_)].segment = doc_.nextSegment();
                    }
                    Watch w{g};
                    watch_ = &w;
                    printBand(g);
                    watch_ = nullptr;
                    kept[j].page = w.page;
                    kept[j].fresh = w.fresh;
                    activeHeadings_.push_back(g);
                }
                keepBlock(master, [&] {
                    ++line_;
                    if (printBand(master)) accumulate(master);
                    for (Band* d : details) runDetail(d);
                });
                prev = vals;
                first = false;
                if (ds && keepLast) {
                    lastRow.clear();
                    for (const QString& f : fieldNames) lastRow.insert(f.toLower(), ds->fieldValue(f));
                }
                if (ds)
                    ds->next();
                else
                    --fixedRows;
                ++rowIndex;
            }
            if (!first && keepLast) frozen_.insert(master->dataSet.toLower(), lastRow);
            bool again = false;
            if (!first)
                for (size_t j = groups.size(); j-- > 0 && !again;) {
                    if (footerOf[j]) printBand(footerOf[j]);
                    again = relayGroup(j);
                }
            if (!again) break;
        }
        while (activeHeadings_.size() > headingBase) activeHeadings_.pop_back();
        if (header && header->reprintOnNewPage && !activeHeadings_.empty() && activeHeadings_.back() == header)
            activeHeadings_.pop_back();
    }
    if (footer) printBand(footer);
    if (summary) printBand(summary);
    if (master) frozen_.remove(master->dataSet.toLower());
    groupKeeping_ = outerGroupKeeping;
}

void Engine::runDetail(Band* d) {
    DataSource* ds = d->dataSet.isEmpty() ? nullptr : r_.dataSource(d->dataSet);
    if (!ds || !d->visible) return;
    applyParams(d->dataSet);
    ds->first();
    while (!ds->eof()) {
        if (printBand(d)) accumulate(d);
        ds->next();
    }
}

QFont Engine::fontFor(const Object* o, const Band* b) const {
    const FontSpec* specs[] = {&o->font, b ? &b->font : nullptr, &page_->font};
    QString name;
    double size = 0;
    bool bold = false, italic = false, underline = false;
    for (const FontSpec* s : specs) {
        if (!s) continue;
        if (name.isEmpty()) name = s->name;
        if (size <= 0) size = s->size;
        bold = bold || s->bold;
        italic = italic || s->italic;
        underline = underline || s->underline;
    }
    QFont f(reportFamily(fontFamilyFor(name)));
    f.setPointSizeF(size > 0 ? size : 9);
    f.setBold(bold);
    f.setItalic(italic);
    f.setUnderline(underline);
    return f;
}

double Engine::textHeight(const Item& it) const {
    const double f = kMeasureDpi / 25.4;
    QFontMetricsF fm(it.font, &measureDevice());
    const double w = std::max(1.0, (it.rect.width() - 1.0) * f);
    QString t = it.text.isEmpty() ? QStringLiteral(" ") : it.text;
    int flags = int(it.align);
    if (it.vertical) {
        QStringList chars;
        for (QChar c : it.text) chars << QString(c);
        t = chars.join('\n');
    } else if (it.wordWrap) {
        flags |= Qt::TextWordWrap;
    }
    QRectF br = fm.boundingRect(QRectF(0, 0, w, 1e7), flags, t);
    return br.height() / f;
}

Item Engine::makeText(Object* o, Band* b) {
    Item it;
    it.kind = Item::Kind::Text;
    it.rect = o->rect();
    it.font = fontFor(o, b);
    it.textColor = o->font.color.isValid() ? o->font.color : b->font.color.isValid() ? b->font.color : QColor(Qt::black);
    it.align = o->align;
    it.wordWrap = o->wordWrap;
    it.vertical = o->vertical;
    it.frame = o->frame;
    it.fill = o->fill;
    it.format = o->format;
    it.hideZeros = o->hideZeros;

    auto ct = compileText(o->sourceText(b->dataSet));
    QString text;
    std::shared_ptr<CompiledText> deferred;
    if (ct->usesPage) deferred = std::make_shared<CompiledText>();
    for (const TextPart& part : ct->parts) {
        if (!part.expr) {
            text += part.literal;
            if (deferred) deferred->parts.push_back(part);
            continue;
        }
        QVariant v = evaluate(part.expr.get(), *this);
        QString s = (o->hideZeros && isZeroNumber(v)) ? QString() : formatValue(v, o->format);
        text += s;
        if (deferred) {
            if (part.usesPage) {
                deferred->parts.push_back(part);
            } else {
                deferred->parts.push_back(TextPart{s, nullptr, false});
            }
        }
        if (ct->parts.size() == 1 && isNumericType(v) && !s.isEmpty() && !part.usesPage) {
            double d = 0;
            toNumber(v, &d);
            it.isNumber = true;
            it.number = d;
            it.excelFormat = excelNumberFormat(o->format, false);
        }
    }
    if (deferred) {
        deferred->usesPage = true;
        deferred->hasExpr = true;
        it.deferred = deferred;
    }
    if (o->suppressRepeated) {
        auto last = lastText_.constFind(o);
        if (last != lastText_.constEnd() && last.value() == text) {
            text.clear();
            it.isNumber = false;
        } else {
            lastText_.insert(o, text);
        }
    }
    // Captions join their lines with CR LF; one line break each.
    if (text.contains(QLatin1Char('\r'))) {
        text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
        text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    }
    it.text = text;
    return it;
}

bool Engine::printBand(Band* b, bool repeated) {
    // Group headers and master bands keep their blocks together where their rows are walked.
    if (b && b->keepTogether && !repeated && !inNewPage_ && b->kind != BandKind::GroupHeader &&
        b->kind != BandKind::MasterData) {
        bool printed = false;
        keepBlock(b, [&] { printed = printBandNow(b, repeated); });
        return printed;
    }
    return printBandNow(b, repeated);
}

Engine::Snapshot Engine::save() const {
    Snapshot s;
    s.pages = doc_.pageCount();
    s.cur = cur_;
    s.segment = doc_.pages[size_t(cur_)].segment;
    s.items = doc_.pages[size_t(cur_)].items.size();
    s.pageStates = pageStates_.size();
    s.footerDone = pageStates_[size_t(cur_)].footerDone;
    s.y = y_;
    s.freshY = freshY_;
    s.bodyBottom = bodyBottom_;
    s.colTop = colTop_;
    s.colMaxY = colMaxY_;
    s.hasBody = pageHasBody_;
    s.inColumns = inColumns_;
    s.col = col_;
    s.line = line_;
    s.headings = activeHeadings_;
    s.aggs = aggs_;
    s.lastText = lastText_;
    s.frozen = frozen_;
    s.hooks = replay_;
    return s;
}

void Engine::restore(const Snapshot& s) {
    doc_.pages.resize(size_t(s.pages));
    cur_ = s.cur;
    PreparedPage& pg = doc_.pages[size_t(cur_)];
    pg.segment = s.segment;
    pg.items.erase(pg.items.begin() + std::ptrdiff_t(s.items), pg.items.end());
    pageStates_.resize(s.pageStates);
    pageStates_[size_t(cur_)].footerDone = s.footerDone;
    y_ = s.y;
    freshY_ = s.freshY;
    bodyBottom_ = s.bodyBottom;
    colTop_ = s.colTop;
    colMaxY_ = s.colMaxY;
    pageHasBody_ = s.hasBody;
    inColumns_ = s.inColumns;
    col_ = s.col;
    line_ = s.line;
    activeHeadings_ = s.headings;
    aggs_ = s.aggs;
    lastText_ = s.lastText;
    frozen_ = s.frozen;
    replay_ = std::min(s.hooks, journal_.size());
}

// Lays a band and what follows it out; when that splits over pages, lays it out again on a new
// page, and when it splits there too (taller than a page), once more where it was.
void Engine::keepBlock(Band* b, const std::function<void()>& body) {
    if (!b->keepTogether || subDepth_ > 0 || cur_ < 0) {
        body();
        return;
    }
    if (keepNest_ == 0 && !groupKeeping_) dropHookJournal();
    const Snapshot s = save();
    ++keepNest_;
    for (int pass = 0;; ++pass) {
        Watch w{b};
        watch_ = &w;
        body();
        if (watch_ == &w) watch_ = nullptr;
        const bool split = w.page >= 0 && cur_ != w.page;
        if (!split || pass == 2 || (pass == 0 && w.fresh)) break;
        restore(s);
        if (pass == 0) newPage();
    }
    --keepNest_;
    if (replay_ < journal_.size()) journal_.resize(replay_);
}

bool Engine::printBandNow(Band* b, bool repeated) {
    if (!b) return false;
    // The before-print hooks run also for a band that is hidden: a hook that hides the band for
    // one row must be able to show it again for the next.
    const Band* savedBand = band_;
    band_ = b;
    const bool savedRepeating = repeating_;
    repeating_ = repeated;
    callHooks(r_.before_, b->name, b, nullptr);
    if (!b->visible) {
        band_ = savedBand;
        repeating_ = savedRepeating;
        return false;
    }
    if (b->startNewPage && pageHasBody_ && !repeated && b->kind != BandKind::PageHeader) newPage();
    placeBand(b, repeated);
    band_ = b;
    callHooks(r_.after_, b->name, b, nullptr);
    band_ = savedBand;
    repeating_ = savedRepeating;
    // Child bands follow their band; a chain that comes back on itself stops.
    if (!b->child.isEmpty() && childDepth_ < 16) {
        Band* c = findBand(b->child);
        ++childDepth_;
        if (c && c != b) printBand(c, repeated);
        --childDepth_;
    }
    return true;
}

void Engine::placeBand(Band* b, bool repeated) {
    band_ = b;
    // Evaluate the objects at band-relative positions.
    struct Placed {
        Item item;
        Object* obj;
    };
    std::vector<Placed> placed;
    std::vector<Object*> subs;
    placed.reserve(b->objects.size());
    for (const auto& op : b->objects) {
        Object* o = op.get();
        callHooks(r_.before_, o->name, nullptr, o);
        if (!o->visible) continue;
        switch (o->kind) {
            case ObjectKind::Memo:
            case ObjectKind::SysMemo: {
                Item it = makeText(o, b);
                if (o->stretch == StretchMode::Actual) it.rect.setHeight(std::max(o->height, textHeight(it) + 0.3));
                placed.push_back({std::move(it), o});
                break;
            }
            case ObjectKind::Shape:
            case ObjectKind::Line: {
                Item it;
                it.kind = o->kind == ObjectKind::Shape ? Item::Kind::Shape : Item::Kind::Line;
                it.rect = o->rect();
                it.shape = o->shape;
                it.color = o->color;
                it.lineWidth = o->lineWidth;
                it.lineColor = o->lineColor;
                placed.push_back({std::move(it), o});
                break;
            }
            case ObjectKind::Picture: {
                Item it;
                it.kind = Item::Kind::Image;
                it.rect = o->rect();
                it.keepAspect = o->keepAspect;
                if (!o->dataField.isEmpty()) {
                    QVariant v = field(o->dataSet.isEmpty() ? b->dataSet : o->dataSet, o->dataField);
                    if (v.typeId() == QMetaType::QByteArray) it.image = QImage::fromData(v.toByteArray());
                } else if (!o->file.isEmpty()) {
                    QString path = o->file;
                    if (QFileInfo(path).isRelative() && !r_.tmpl_.baseDir.isEmpty()) path = r_.tmpl_.baseDir + "/" + path;
                    auto f = files_.constFind(path);
                    if (f == files_.constEnd()) f = files_.insert(path, QImage(path));
                    it.image = f.value();
                }
                placed.push_back({std::move(it), o});
                break;
            }
            case ObjectKind::SubReport:
                subs.push_back(o);
                break;
        }
    }
    double height = b->height;
    if (b->stretch) {
        double maxBottom = 0;
        bool any = false;
        for (const Placed& p : placed) {
            if (p.obj->stretch == StretchMode::MaxHeight) continue;
            maxBottom = std::max(maxBottom, p.item.rect.bottom());
            any = true;
        }
        if (any) height = maxBottom;
    }
    for (Placed& p : placed)
        if (p.obj->stretch == StretchMode::MaxHeight) p.item.rect.setHeight(std::max(0.0, height - p.item.rect.top()));

    // Page and column breaks.
    const bool paged = b->kind != BandKind::PageHeader && b->kind != BandKind::PageFooter;
    const bool columnar = paged && subDepth_ == 0 && page_->columns > 1 && isColumnar(b->kind);
    if (paged && subDepth_ == 0 && !columnar && inColumns_) {
        y_ = std::max(y_, colMaxY_);
        inColumns_ = false;
        col_ = 0;
    }
    if (columnar && !inColumns_) {
        inColumns_ = true;
        col_ = 0;
        colTop_ = y_;
        colMaxY_ = y_;
    }
    if (paged && !inNewPage_ && y_ + height > bodyBottom_ + kEps && y_ > freshY_ + kEps) {
        if (columnar && col_ + 1 < page_->columns) {
            ++col_;
            y_ = colTop_;
        } else {
            newPage();
            if (columnar) {
                inColumns_ = true;
                col_ = 0;
                colTop_ = y_;
                colMaxY_ = y_;
            }
        }
    }
    if (watch_ && watch_->band == b && !repeated) {
        watch_->page = cur_;
        watch_->fresh = !pageHasBody_;
        watch_ = nullptr;
    }
    const double x0 = page_->leftMargin + xOff_ + (columnar ? col_ * colStride() : 0);
    const double top = y_;
    PreparedPage& pg = doc_.pages[size_t(cur_)];
    for (Placed& p : placed) {
        p.item.rect.translate(x0, top);
        p.item.repeated = repeated || b->kind == BandKind::PageFooter;
        pg.items.push_back(std::move(p.item));
    }
    y_ = top + height;
    if (columnar) colMaxY_ = std::max(colMaxY_, y_);
    if (paged && !repeated && b->kind != BandKind::ReportTitle) pageHasBody_ = true;

    // Sub-reports: each starts at its place in the band; the flow continues below the longest.
    if (!subs.empty()) {
        const int startPage = cur_;
        int endPage = cur_;
        double endY = y_;
        const double savedX = xOff_;
        for (Object* s : subs) {
            if (cur_ != startPage) moveToPage(startPage);
            y_ = top + s->y;
            xOff_ = savedX + (x0 - page_->leftMargin - savedX) + s->x;
            ++subDepth_;
            runBands(s->bands);
            --subDepth_;
            xOff_ = savedX;
            if (cur_ > endPage || (cur_ == endPage && y_ > endY)) {
                endY = cur_ > endPage ? y_ : std::max(endY, y_);
                endPage = cur_;
            }
        }
        if (cur_ != endPage) moveToPage(endPage);
        y_ = endY;
        band_ = b;
    }
}

// ---- Report ----

Report::Report() = default;
Report::~Report() = default;

bool Report::load(const QString& path, QString* error) { return tmpl_.load(path, error); }

bool Report::loadJson(const QByteArray& json, QString* error, const QString& baseDir) {
    return tmpl_.loadJson(json, error, baseDir);
}

namespace {
QString& templateFolder() {
    static QString folder;
    return folder;
}
}  // namespace

void Report::setTemplateFolder(const QString& folder) { templateFolder() = folder; }

bool Report::loadNamed(const QString& name, QString* error) {
    const QString file = name.endsWith(QLatin1String(".json"), Qt::CaseInsensitive) ? name : name + ".json";
    const QString dir = templateFolder().isEmpty() ? QStringLiteral(":/reports") : templateFolder();
    tmpl_.name = QFileInfo(file).completeBaseName();
    return tmpl_.load(dir + "/" + file, error);
}

namespace {
[[noreturn]] void missing(const Template& t, const QString& what, const QString& name) {
    throw ReportError(QStringLiteral("帳票「%1」に%2「%3」がありません。").arg(t.name, what, name));
}
}  // namespace

Object* Report::object(const QString& name) const {
    if (Object* o = tmpl_.object(name)) return o;
    missing(tmpl_, QStringLiteral("オブジェクト"), name);
}

Band* Report::band(const QString& name) const {
    if (Band* b = tmpl_.band(name)) return b;
    missing(tmpl_, QStringLiteral("バンド"), name);
}

Page* Report::page(const QString& name) const {
    if (Page* p = tmpl_.page(name)) return p;
    missing(tmpl_, QStringLiteral("ページ"), name);
}

void Report::setText(const QString& name, const QString& text) {
    Object* o = object(name);
    o->text = text;
    o->dataField.clear();
}

void Report::setField(const QString& name, const QString& field, const QString& dataSet) {
    Object* o = object(name);
    o->dataField = field;
    o->dataSet = dataSet;
}

void Report::setVisible(const QString& name, bool visible) {
    if (Object* o = findObject(name)) {
        o->visible = visible;
        return;
    }
    if (Band* b = findBand(name)) {
        b->visible = visible;
        return;
    }
    missing(tmpl_, QStringLiteral("オブジェクト"), name);
}

void Report::setDataSource(const QString& name, DataSource* source) { sources_.insert(name.toLower(), source); }

void Report::setDataSource(const QString& name, std::shared_ptr<DataSource> source) {
    owned_.push_back(source);
    sources_.insert(name.toLower(), source.get());
}

DataSource* Report::dataSource(const QString& name) const { return sources_.value(name.toLower(), nullptr); }

void Report::setMasterDetail(const QString& detail, const QString& master,
                             const std::vector<std::pair<QString, QString>>& params) {
    links_.insert(detail.toLower(), Link{master, params});
}

void Report::setVariable(const QString& name, const QVariant& value) { vars_.insert(name.toLower(), value); }

void Report::onBeforePrint(const QString& name, Hook hook) {
    if (!findBand(name)) object(name);
    before_[name.toLower()].push_back(std::move(hook));
}

void Report::onAfterPrint(const QString& name, Hook hook) {
    band(name);
    after_[name.toLower()].push_back(std::move(hook));
}

void Report::clearHooks() {
    before_.clear();
    after_.clear();
}

QVariant Report::value(const QString& dataSet, const QString& field) const {
    if (engine_) return engine_->field(dataSet, field);
    DataSource* s = dataSource(dataSet);
    if (!s || s->eof()) return {};
    return s->fieldValue(field);
}

int Report::pageNumber() const { return engine_ ? engine_->pageNumber() : 0; }
int Report::pageInGroup() const { return engine_ ? engine_->pageInGroup() : 0; }

bool Report::prepare(Document& doc, bool append, QString* error, Progress* progress) {
    if (!append) doc.clear();
    Engine e(*this, doc, progress);
    engine_ = &e;
    const size_t before = doc.pages.size();
    bool ok = false;
    if (progress) progress->start(QStringLiteral("帳票を作成しています"), 0);
    try {
        ok = e.run(error);
    } catch (const Engine::Cancelled&) {
        if (error) *error = cancelledMessage();
    } catch (const std::exception& ex) {
        // A data source that fails (a query the database refuses) stops the print with its
        // message; nothing half-prepared is kept.
        if (error) *error = QString::fromUtf8(ex.what());
    }
    engine_ = nullptr;
    if (progress) progress->end();
    if (!ok) {
        doc.pages.resize(before);
        doc.resolvePageNumbers();
    }
    return ok;
}

}  // namespace pel::report
