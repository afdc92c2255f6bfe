/*
 * Lays out one band on the current prepared page. It first builds an item for each visible object
 * at band-relative coordinates and settles the band's height from its stretch settings. It then
 * takes any column or page break and moves the items to page coordinates. Finally it advances the
 * vertical position `y_` and runs any sub-reports from the band's top. The band's height and break
 * decisions share the engine's flow state (`y_`, `cur_`, the column fields, `pageHasBody_`) with
 * `newPage`, `moveToPage` and `runBands`, which may call back into this method for nested bands.
 */
#include "platform/report/ReportEngine.h"

namespace pel::report {

void Engine::placeBand(Band* b, bool repeated) {
    // `band_` is set before any object is evaluated, and set again after sub-reports have run
    // their own bands through it.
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
        // Hooks run before the visibility test, so a hook can hide or alter the object; they also
        // run for objects that end up skipped.
        callHooks(r_.before_, o->name, nullptr, o);
        if (!o->visible) continue;
        switch (o->kind) {
            case ObjectKind::Memo:
            case ObjectKind::SysMemo: {
                Item it = makeText(o, b);
                // Actual stretch only grows the memo: its height is the larger of the designed
                // height and the measured text plus 0.3 mm. For example, a designed height of 5
                // with text measuring 8.2 gives 8.5.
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
                    // The object's data set falls back to the band's; only a byte-array value
                    // becomes an image, and any other value leaves the item without one.
                    QVariant v = field(o->dataSet.isEmpty() ? b->dataSet : o->dataSet, o->dataField);
                    if (v.typeId() == QMetaType::QByteArray) it.image = QImage::fromData(v.toByteArray());
                } else if (!o->file.isEmpty()) {
                    QString path = o->file;
                    // Relative paths are resolved against the template's folder, and `files_`
                    // caches each resolved path. A file is read once per engine, and a load that
                    // fails is cached as a null image.
                    if (QFileInfo(path).isRelative() && !r_.tmpl_.baseDir.isEmpty()) path = r_.tmpl_.baseDir + "/" + path;
                    auto f = files_.constFind(path);
                    if (f == files_.constEnd()) f = files_.insert(path, QImage(path));
                    it.image = f.value();
                }
                placed.push_back({std::move(it), o});
                break;
            }
            case ObjectKind::SubReport:
                // Sub-reports add no item of their own; they run only after the band itself is
                // placed.
                subs.push_back(o);
                break;
        }
    }
    double height = b->height;
    // A stretching band takes the lowest bottom of its non-MaxHeight objects, so it can end up
    // shorter or taller than designed. For example, bottoms of 4 and 7.5 in a 5 mm band give 7.5;
    // with no such objects the designed height stays.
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
    // MaxHeight objects run from their own top to the band's final bottom, clamped at zero if they
    // start below it.
    for (Placed& p : placed)
        if (p.obj->stretch == StretchMode::MaxHeight) p.item.rect.setHeight(std::max(0.0, height - p.item.rect.top()));

    // Page and column breaks.
    const bool paged = b->kind != BandKind::PageHeader && b->kind != BandKind::PageFooter;
    // Columns apply only at the top level, never inside a sub-report, and only to band kinds that
    // `isColumnar` accepts.
    const bool columnar = paged && subDepth_ == 0 && page_->columns > 1 && isColumnar(b->kind);
    // Leaving column layout continues below the tallest column.
    if (paged && subDepth_ == 0 && !columnar && inColumns_) {
        y_ = std::max(y_, colMaxY_);
        inColumns_ = false;
        col_ = 0;
    }
    // Column layout starts at the current position, with both the column top and the tallest
    // column bottom set there.
    if (columnar && !inColumns_) {
        inColumns_ = true;
        col_ = 0;
        colTop_ = y_;
        colMaxY_ = y_;
    }
    // A break is taken only if the band would cross `bodyBottom_` and something already sits below
    // `freshY_`. A band taller than the body is therefore placed on a fresh page rather than
    // breaking again and again.
    if (paged && !inNewPage_ && y_ + height > bodyBottom_ + kEps && y_ > freshY_ + kEps) {
        // In columns, the next column restarts at the column top; after the last column a new page
        // begins, with column 0 at its new top.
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
    // The watched band's page is recorded only on its first, non-repeated placement, along with
    // whether that page had any body yet; the watch is then cleared.
    if (watch_ && watch_->band == b && !repeated) {
        watch_->page = cur_;
        watch_->fresh = !pageHasBody_;
        watch_ = nullptr;
    }
    // The x origin adds the sub-report offset and, in columns, the column's offset to the page's
    // left margin.
    const double x0 = page_->leftMargin + xOff_ + (columnar ? col_ * colStride() : 0);
    const double top = y_;
    PreparedPage& pg = doc_.pages[size_t(cur_)];
    for (Placed& p : placed) {
        p.item.rect.translate(x0, top);
        // Page-footer items are marked as repeated, just like reprinted bands.
        p.item.repeated = repeated || b->kind == BandKind::PageFooter;
        pg.items.push_back(std::move(p.item));
    }
    y_ = top + height;
    if (columnar) colMaxY_ = std::max(colMaxY_, y_);
    // Only a first-time placement of a body band marks the page as having a body; the report title
    // does not count.
    if (paged && !repeated && b->kind != BandKind::ReportTitle) pageHasBody_ = true;

    // Sub-reports: each starts at its place in the band; the flow continues below the longest.
    if (!subs.empty()) {
        // Each sub-report starts on the band's page at the band's top plus its own y. The flow
        // then resumes at the furthest end reached, where a later page beats a lower y. For
        // example, ends at page 3 y 40 and page 2 y 200 give page 3 y 40.
        const int startPage = cur_;
        int endPage = cur_;
        double endY = y_;
        const double savedX = xOff_;
        for (Object* s : subs) {
            if (cur_ != startPage) moveToPage(startPage);
            y_ = top + s->y;
            // Because `savedX` cancels, this is `savedX` plus the column offset plus the
            // sub-report's own x.
            xOff_ = savedX + (x0 - page_->leftMargin - savedX) + s->x;
            ++subDepth_;
            // Raising `subDepth_` keeps the nested bands out of column layout.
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

}  // namespace pel::report
