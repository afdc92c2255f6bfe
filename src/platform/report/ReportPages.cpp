#include "platform/report/ReportEngine.h"

namespace pel::report {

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

}  // namespace pel::report
