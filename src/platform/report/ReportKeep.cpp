#include "platform/report/ReportEngine.h"

namespace pel::report {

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

}  // namespace pel::report
