/*
 * Runs the bands of one report level. Aggregates in memo text are registered once per band, then
 * reset when their owning band starts and accumulated for each data row printed. runBands() walks
 * the master data set, detects group changes by comparing condition values with the previous row,
 * and prints group headers, master rows with their details, group footers, the footer and the
 * summary. Keep-together groups save a snapshot at their start and, when they run onto another
 * page, are restored and laid out again, rewinding the data source by row count.
 */
#include "platform/report/ReportEngine.h"

namespace pel::report {

// keepAlive_ holds each compiled text so the Node pointers used as keys in aggIndex_ stay valid.
void Engine::registerAggregates(const BandList& bands, const Band* master) {
    for (const auto& b : bands) {
        for (const auto& o : b->objects) {
            if (o->kind == ObjectKind::SubReport) {
                // Aggregates inside a subreport that name no band count over its first MasterData
                // band.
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
                    // When no band has that name, target is null, and the aggregate is never
                    // accumulated, since accumulate() is called only with a real band.
                    if (!n->dataBand.isEmpty()) target = findBand(n->dataBand);
                    // The same node in the same band is registered once, even when the text is
                    // compiled again.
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
        // Climbs the childOf_ chain until it reaches owner or a band without a parent.
        const Band* o = a.owner;
        // A child band's totals belong to the band it follows.
        while (o && o != owner && childOf_.contains(o)) o = childOf_.value(o);
        if (o == owner) {
            a.sum = a.min = a.max = 0;
            a.count = 0;
        }
    }
}

// Adds the current row to every aggregate counted over dataBand. Values 5 and then 3 give sum 8,
// count 2, min 3 and max 5.
void Engine::accumulate(const Band* dataBand) {
    for (Agg& a : aggs_) {
        if (a.dataBand != dataBand) continue;
        double v = 0;
        if (!a.node->args.empty()) {
            const Band* saved = band_;
            // band_ is switched so that the argument's fields resolve against this data band, then
            // it is restored.
            band_ = dataBand;
            QVariant val = evaluate(a.node->args[0].get(), *this);
            band_ = saved;
            if (!toNumber(val, &v)) {
                // Non-numeric values are skipped, except by COUNT, which counts them with value 0.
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
    // Nothing is set when either source is not registered; a master at eof passes null parameters.
    if (!detail || !master) return;
    for (const auto& [param, masterField] : it->params)
        detail->setParameter(param, master->eof() ? QVariant() : master->fieldValue(masterField));
}

void Engine::runBands(const BandList& bands) {
    Band* header = nullptr;
    Band* master = nullptr;
    Band* footer = nullptr;
    Band* summary = nullptr;
    std::vector<Band*> groups, gfooters, details;
    // Only the first Header, MasterData, Footer and Summary bands are used; group headers, group
    // footers and details keep template order.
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
        // Unnamed footers go to unpaired groups from the innermost out. With groups G1 and G2 and
        // unnamed footers F1 and F2, G2 gets F1 and G1 gets F2.
        for (size_t i = groups.size(); i-- > 0 && k < unnamed.size();)
            if (!footerOf[i]) footerOf[i] = unnamed[k++];
    }
    std::vector<std::shared_ptr<Node>> conds;
    // Conditions are parsed once, not per row.
    for (Band* g : groups) conds.push_back(parseExpression(g->condition));
    // groupKeeping_ is set only by top-level keep-together groups and is restored at the end for
    // nested calls.
    const bool outerGroupKeeping = groupKeeping_;
    for (Band* g : groups) groupKeeping_ = groupKeeping_ || (g->keepTogether && subDepth_ == 0);

    for (const auto& bp : bands) resetAggregates(bp.get());

    if (master) {
        DataSource* ds = master->dataSet.isEmpty() ? nullptr : r_.dataSource(master->dataSet);
        if (ds) {
            applyParams(master->dataSet);
            ds->first();
        }
        // Without a data set, the master band prints rows times, at least once: rows 0 gives one
        // row.
        int fixedRows = ds ? 0 : std::max(1, master->rows);
        auto more = [&] { return ds ? !ds->eof() : fixedRows > 0; };
        if (header) {
            printBand(header);
            if (header->reprintOnNewPage) activeHeadings_.push_back(header);
        }
        // Headings active before any group starts; group headings above this base are popped as
        // groups end.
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
        // Relays a group only at top level, for a keep-together group whose header has printed and
        // now ends on another page, for at most two passes. It restores the snapshot, steps the
        // source forward to the saved row, and resets the loop state. resumeLevel then makes the
        // next row reprint the group headers from the saved level.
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
        // The outer loop repeats only when a footer printed at the end of the data relays a group.
        for (;;) {
            while (more()) {
                std::vector<QVariant> vals(groups.size());
                band_ = master;
                for (size_t i = 0; i < groups.size(); ++i)
                    vals[i] = conds[i] ? evaluate(conds[i].get(), *this) : QVariant();
                // level is the outermost group whose value changed, or groups.size() for none.
                // With Year and Month groups, prev {2023, 3} and vals {2023, 4} give level 1, so
                // the Month footer and header print.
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
                // Footers print innermost first. The first relay stops them, and continue restarts
                // the restored row.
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
                        // The hook journal is dropped only when an outermost group starts outside
                        // any keep block.
                        if (level == 0 && !resuming && keepNest_ == 0) dropHookJournal();
                        const Snapshot snap = save();
                        for (size_t j = level; j < groups.size(); ++j) {
                            // A group laid out again keeps its first start point and pass.
                            if (!groups[j]->keepTogether || (resuming && j <= size_t(resumeLevel))) continue;
                            // Records the loop state at this row so relayGroup() can return to it.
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
                    // A page-number reset starts a new page only when the current one already has
                    // body content, and it opens a new segment on it.
                    if (g->visible && g->resetPageNumbers && subDepth_ == 0) {
                        if (pageHasBody_) newPage();
                        doc_.pages[size_t(cur_)].segment = doc_.nextSegment();
                    }
                    Watch w{g};
                    watch_ = &w;
                    // The watch records the page of the group header and whether it was fresh,
                    // which relayGroup() reads.
                    printBand(g);
                    watch_ = nullptr;
                    kept[j].page = w.page;
                    kept[j].fresh = w.fresh;
                    activeHeadings_.push_back(g);
                }
                // keepBlock gets the master row and its details as one block; aggregates count
                // only rows that printBand() reports as printed.
                keepBlock(master, [&] {
                    ++line_;
                    if (printBand(master)) accumulate(master);
                    for (Band* d : details) runDetail(d);
                });
                prev = vals;
                first = false;
                // The last row is captured under lower-case names before next() moves past it.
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
            // The closing footers, the footer and the summary read this frozen row until it is
            // removed after the summary.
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

// Skipped when there is no source or the band is hidden. Otherwise the detail source gets its
// parameters from the master's current row and is walked from its first row.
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

}  // namespace pel::report
