/*
 * Builds the text items for memos. Fonts are resolved from the object, band and page in turn, and
 * text is measured in millimetres on the measuring device at `kMeasureDpi`. `makeText` evaluates
 * the memo's compiled text and keeps a deferred copy for parts that depend on the page. It also
 * blanks repeats, normalises line breaks and, when asked, calls `shrinkToWidth`.
 */
#include "platform/report/ReportEngine.h"

namespace pel::report {

// The first non-empty name and the first positive size win, in the order object, band, page. Bold,
// italic and underline are OR-ed, so any level can switch them on but none can switch them off;
// the size defaults to 9 pt. `b` may be null.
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
    // `f` is the number of device pixels per millimetre, used to convert both ways.
    const double f = kMeasureDpi / 25.4;
    QFontMetricsF fm(it.font, &measureDevice());
    // The width loses 1 mm and is never less than one pixel.
    const double w = std::max(1.0, (it.rect.width() - 1.0) * f);
    // Empty text is measured as a space, so an empty memo still gets one line's height.
    QString t = it.text.isEmpty() ? QStringLiteral(" ") : it.text;
    int flags = int(it.align);
    // Vertical text is measured with each character on its own line.
    if (it.vertical) {
        QStringList chars;
        for (QChar c : it.text) chars << QString(c);
        t = chars.join('\n');
    } else if (it.wordWrap) {
        flags |= Qt::TextWordWrap;
    }
    // The tall bounding box keeps the height from being clipped; the result is converted back to
    // millimetres.
    QRectF br = fm.boundingRect(QRectF(0, 0, w, 1e7), flags, t);
    return br.height() / f;
}

Item Engine::makeText(Object* o, Band* b) {
    Item it;
    it.kind = Item::Kind::Text;
    it.rect = o->rect();
    it.font = fontFor(o, b);
    // The colour falls back from the object to the band, then to black; the page font's colour is
    // not consulted, and `b` must not be null here.
    it.textColor = o->font.color.isValid() ? o->font.color : b->font.color.isValid() ? b->font.color : QColor(Qt::black);
    it.align = o->align;
    it.wordWrap = o->wordWrap;
    it.vertical = o->vertical;
    it.frame = o->frame;
    it.fill = o->fill;
    it.format = o->format;
    it.hideZeros = o->hideZeros;

    // A bound data field turns into an expression (see `sourceText`).
    auto ct = compileText(o->sourceText(b->dataSet));
    QString text;
    std::shared_ptr<CompiledText> deferred;
    // For page-dependent text, a copy keeps the literals and the page-dependent parts. Every other
    // expression is frozen as its formatted string, so later only the page parts are evaluated
    // again.
    if (ct->usesPage) deferred = std::make_shared<CompiledText>();
    for (const TextPart& part : ct->parts) {
        if (!part.expr) {
            text += part.literal;
            if (deferred) deferred->parts.push_back(part);
            continue;
        }
        QVariant v = evaluate(part.expr.get(), *this);
        // With `hideZeros` set, a zero number prints as nothing.
        QString s = (o->hideZeros && isZeroNumber(v)) ? QString() : formatValue(v, o->format);
        text += s;
        if (deferred) {
            if (part.usesPage) {
                deferred->parts.push_back(part);
            } else {
                deferred->parts.push_back(TextPart{s, nullptr, false});
            }
        }
        // Only a memo made of a single numeric expression, which is non-empty and not page
        // dependent, carries its number and an Excel number format.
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
    // Repeats are compared, before line breaks are normalised, with the last text this object
    // printed. An equal text is blanked and loses its number, and the stored text stays unchanged.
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
        // CR LF is replaced first so it yields one break; any lone CR left after that also becomes
        // a break.
        text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
        text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    }
    it.text = text;
    // Vertical text is never shrunk.
    if (o->shrinkToFit && !it.vertical) shrinkToWidth(it);
    return it;
}

// Turns wrapping off, then scales the font by the room over the widest line, less 2%, never going
// below 5 pt. For example, a 30 mm memo (29 mm of room) at 10 pt with a 40 mm line gets 10 × 29 /
// 40 × 0.98 ≈ 7.1 pt.
void Engine::shrinkToWidth(Item& it) const {
    // The memo's width less the blank the renderer keeps at either side.
    constexpr double kGapsMm = 1.0, kFloorPt = 5.0;
    it.wordWrap = false;
    const double room = it.rect.width() - kGapsMm;
    if (it.text.isEmpty() || room <= 0) return;
    const double perMm = kMeasureDpi / 25.4;
    const QFontMetricsF fm(it.font, &measureDevice());
    double widest = 0;
    for (const QString& line : it.text.split(QLatin1Char('\n'))) widest = std::max(widest, fm.horizontalAdvance(line) / perMm);
    if (widest <= room) return;
    it.font.setPointSizeF(std::max(kFloorPt, it.font.pointSizeF() * room / widest * 0.98));
}

}  // namespace pel::report
