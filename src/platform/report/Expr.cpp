/*
 * Parses memo expressions into Node trees, splits memo texts into literal and expression parts,
 * and evaluates the trees against an EvalContext. compileText finds bracketed spans, hands each to
 * parseExpression, and marks parts that use page variables so callers can defer them; results are
 * cached by text under a mutex. Parser is recursive descent: expr handles + and -, term handles *
 * and /, factor handles literals, signs, parentheses and <...> references. reference handles
 * names, fields and function calls. evaluate walks a tree, treating missing values as zero in
 * arithmetic and falling back to string joining for +.
 */
#include "platform/report/Expr.h"
#include "platform/text/Today.h"

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QMutex>

#include "platform/report/Format.h"
#include "platform/text/Format.h"

namespace pel::report {

namespace {

// The parser keeps a reference to the input, so the string must outlive it. pos_ is the read
// cursor, and ok_ turns false when a quoted string is left unterminated.
class Parser {
public:
    explicit Parser(const QString& s) : s_(s) {}

    // The whole input must be consumed: "1 2" parses 1, stops before 2 and yields null.
    std::unique_ptr<Node> parseAll() {
        auto n = expr();
        skip();
        if (!n || pos_ != s_.size()) return nullptr;
        return n;
    }

private:
    void skip() {
        while (pos_ < s_.size() && s_[pos_].isSpace()) ++pos_;
    }
    bool eat(QChar c) {
        skip();
        if (pos_ < s_.size() && s_[pos_] == c) {
            ++pos_;
            return true;
        }
        return false;
    }
    // '#' counts as an identifier character, so "page#" is read as one name.
    static bool identChar(QChar c) { return c.isLetterOrNumber() || c == '_' || c == '#'; }

    std::unique_ptr<Node> expr() { return binary(&Parser::term, '+', '-'); }
    std::unique_ptr<Node> term() { return binary(&Parser::factor, '*', '/'); }

    // One level of left-associative arithmetic over operands of the next level.
    std::unique_ptr<Node> binary(std::unique_ptr<Node> (Parser::*operand)(), QChar op1, QChar op2) {
        auto l = (this->*operand)();
        while (l) {
            skip();
            if (pos_ >= s_.size() || (s_[pos_] != op1 && s_[pos_] != op2)) break;
            QChar op = s_[pos_++];
            auto r = (this->*operand)();
            // A missing right operand, as in "1+", fails the whole parse rather than keeping the
            // left side.
            if (!r) return nullptr;
            auto b = std::make_unique<Node>(Node{Node::Type::Binary, {}, {}, {}, op, {}, {}});
            b->args.push_back(std::move(l));
            b->args.push_back(std::move(r));
            l = std::move(b);
        }
        return l;
    }

    // Expects pos_ on the opening quote. A doubled quote stands for one quote character: 'It''s'
    // reads as It's. Reaching the end without a closing quote clears ok_.
    QString quoted(QChar q) {
        QString out;
        ++pos_;
        while (pos_ < s_.size()) {
            if (s_[pos_] == q) {
                if (pos_ + 1 < s_.size() && s_[pos_ + 1] == q) {
                    out += q;
                    pos_ += 2;
                    continue;
                }
                ++pos_;
                return out;
            }
            out += s_[pos_++];
        }
        ok_ = false;
        return out;
    }

    // name, name."Field", or name.Field
    std::unique_ptr<Node> reference() {
        skip();
        const qsizetype start = pos_;
        while (pos_ < s_.size() && identChar(s_[pos_])) ++pos_;
        QString name = s_.mid(start, pos_ - start);
        if (name.isEmpty()) return nullptr;
        if (pos_ < s_.size() && s_[pos_] == '.') {
            ++pos_;
            QString field;
            if (pos_ < s_.size() && s_[pos_] == '"') {
                field = quoted('"');
            } else {
                const qsizetype fs = pos_;
                while (pos_ < s_.size() && identChar(s_[pos_])) ++pos_;
                field = s_.mid(fs, pos_ - fs);
            }
            // ok_ is checked because an unterminated quoted field name still returns text.
            if (!ok_ || field.isEmpty()) return nullptr;
            auto n = std::make_unique<Node>(Node{Node::Type::Field, {}, name, field, {}, {}, {}});
            return n;
        }
        skip();
        if (pos_ < s_.size() && s_[pos_] == '(') {
            ++pos_;
            // Function names are upper-cased, so calls are case-insensitive; SUM, COUNT, AVG, MIN
            // and MAX become Aggregate nodes and every other name becomes a Call.
            const QString fn = name.toUpper();
            const bool agg = fn == "SUM" || fn == "COUNT" || fn == "AVG" || fn == "MIN" || fn == "MAX";
            auto n = std::make_unique<Node>(
                Node{agg ? Node::Type::Aggregate : Node::Type::Call, {}, fn, {}, {}, {}, {}});
            skip();
            if (!eat(')')) {
                do {
                    skip();
                    // The aggregate's second argument names the data band, as a bare name.
                    if (agg && n->args.size() == 1) {
                        const qsizetype bs = pos_;
                        while (pos_ < s_.size() && identChar(s_[pos_])) ++pos_;
                        n->dataBand = s_.mid(bs, pos_ - bs);
                        continue;
                    }
                    auto a = expr();
                    if (!a) return nullptr;
                    n->args.push_back(std::move(a));
                } while (eat(','));
                if (!eat(')')) return nullptr;
            }
            // Aggregates other than COUNT need an argument: SUM() is rejected.
            if (agg && n->args.empty() && fn != "COUNT") return nullptr;
            return n;
        }
        // A bare name becomes a lower-cased Variable, and the context decides whether it is a
        // system variable or a field.
        return std::make_unique<Node>(Node{Node::Type::Variable, {}, name.toLower(), {}, {}, {}, {}});
    }

    std::unique_ptr<Node> factor() {
        skip();
        if (pos_ >= s_.size()) return nullptr;
        const QChar c = s_[pos_];
        if (c == '(') {
            ++pos_;
            auto n = expr();
            if (!n || !eat(')')) return nullptr;
            return n;
        }
        // A sign applies to one factor, so "-2*3" is (-2)*3; it may repeat, as in "--2".
        if (c == '-' || c == '+') {
            ++pos_;
            auto a = factor();
            if (!a) return nullptr;
            auto n = std::make_unique<Node>(Node{Node::Type::Unary, {}, {}, {}, c, {}, {}});
            n->args.push_back(std::move(a));
            return n;
        }
        // Angle brackets wrap a reference, and the closing '>' is required.
        if (c == '<') {
            ++pos_;
            auto n = reference();
            if (!n || !eat('>')) return nullptr;
            return n;
        }
        if (c == '\'' || c == '"') {
            QString str = quoted(c);
            if (!ok_) return nullptr;
            return std::make_unique<Node>(Node{Node::Type::String, str, {}, {}, {}, {}, {}});
        }
        // Digits and dots are gathered before conversion, so "1.2.3" fails to convert and yields
        // null. A leading dot as in ".5" is not taken as a number.
        if (c.isDigit()) {
            const qsizetype start = pos_;
            while (pos_ < s_.size() && (s_[pos_].isDigit() || s_[pos_] == '.')) ++pos_;
            bool ok = false;
            double d = s_.mid(start, pos_ - start).toDouble(&ok);
            if (!ok) return nullptr;
            return std::make_unique<Node>(Node{Node::Type::Number, d, {}, {}, {}, {}, {}});
        }
        return reference();
    }

    const QString& s_;
    qsizetype pos_ = 0;
    bool ok_ = true;
};

// Searches the whole tree, so [<page>+1] counts as page-dependent.
bool usesPageVars(const Node* n) {
    if (n->type == Node::Type::Variable && isPageVariable(n->name)) return true;
    for (const auto& a : n->args)
        if (usesPageVars(a.get())) return true;
    return false;
}

// Missing values count as zero, so an empty field plus 1 gives 1. Text that does not parse as a
// number stays non-numeric.
bool asNumber(const QVariant& v, double* d) {
    if (toNumber(v, d)) return true;
    if (!v.isValid() || v.isNull()) {
        *d = 0;
        return true;
    }
    return false;
}

}  // namespace

bool isPageVariable(const QString& n) {
    return n == "page" || n == "page#" || n == "totalpages" || n == "totalpages#";
}

// Null when the text does not parse completely; the tree is handed over to shared ownership.
std::shared_ptr<Node> parseExpression(const QString& expr) {
    Parser p(expr);
    return std::shared_ptr<Node>(p.parseAll().release());
}

// The cache is shared across threads behind the mutex and is emptied wholesale once it holds more
// than 20000 texts.
std::shared_ptr<const CompiledText> compileText(const QString& text) {
    // Templates repeat the same texts on every row: compile each text once.
    static QHash<QString, std::shared_ptr<const CompiledText>> cache;
    static QMutex mutex;
    QMutexLocker lock(&mutex);
    auto it = cache.constFind(text);
    if (it != cache.constEnd()) return it.value();

    auto ct = std::make_shared<CompiledText>();
    QString lit;
    qsizetype i = 0;
    while (i < text.size()) {
        // Quotes suspend bracket counting inside them, so in [IIF(1,'[',']')] the quoted brackets
        // are skipped and the span ends at the last ']'.
        if (text[i] == '[') {
            // Find the matching bracket, allowing nested brackets and quoted text inside.
            qsizetype j = i + 1;
            int depth = 1;
            QChar quote;
            for (; j < text.size(); ++j) {
                QChar c = text[j];
                if (!quote.isNull()) {
                    if (c == quote) quote = QChar();
                } else if (c == '"' || c == '\'') {
                    quote = c;
                } else if (c == '[') {
                    ++depth;
                } else if (c == ']' && --depth == 0) {
                    break;
                }
            }
            // An unmatched '[' or unparsable content falls through: the '[' is added as literal
            // text and scanning resumes after it, so "[abc def]" prints as it stands.
            if (j < text.size()) {
                auto node = parseExpression(text.mid(i + 1, j - i - 1));
                if (node) {
                    // Pending literal text is flushed first so parts keep the order of the source
                    // text.
                    if (!lit.isEmpty()) ct->parts.push_back(TextPart{lit, nullptr, false});
                    lit.clear();
                    bool pg = usesPageVars(node.get());
                    ct->parts.push_back(TextPart{QString(), node, pg});
                    ct->usesPage = ct->usesPage || pg;
                    ct->hasExpr = true;
                    i = j + 1;
                    continue;
                }
            }
        }
        lit += text[i++];
    }
    if (!lit.isEmpty()) ct->parts.push_back(TextPart{lit, nullptr, false});
    if (cache.size() > 20000) cache.clear();
    cache.insert(text, ct);
    return ct;
}

void collectAggregates(Node* n, std::vector<Node*>& out) {
    if (!n) return;
    if (n->type == Node::Type::Aggregate) out.push_back(n);
    for (auto& a : n->args) collectAggregates(a.get(), out);
}

QVariant evaluate(const Node* n, EvalContext& ctx) {
    switch (n->type) {
        case Node::Type::Number:
        case Node::Type::String:
            return n->value;
        case Node::Type::Variable:
            return ctx.variable(n->name);
        case Node::Type::Field:
            return ctx.field(n->name, n->field);
        case Node::Type::Aggregate:
            return ctx.aggregate(n);
        case Node::Type::Unary: {
            QVariant v = evaluate(n->args[0].get(), ctx);
            double d;
            // Only a minus on a numeric operand negates it; a plus, or any non-numeric operand,
            // returns the value unchanged.
            if (n->op == '-' && asNumber(v, &d)) return -d;
            return v;
        }
        case Node::Type::Binary: {
            QVariant a = evaluate(n->args[0].get(), ctx);
            QVariant b = evaluate(n->args[1].get(), ctx);
            double x, y;
            const bool nums = asNumber(a, &x) && asNumber(b, &y);
            // + joins as text when either side is not numeric: "A"+1 gives "A1". Numeric text
            // counts as a number, so "12"+"3" gives 15. Other operators on non-numbers give an
            // invalid value.
            if (n->op == '+' && !nums) return a.toString() + b.toString();
            if (!nums) return QVariant();
            switch (n->op.unicode()) {
                case '+': return x + y;
                case '-': return x - y;
                case '*': return x * y;
                // Division by zero gives an invalid value, which prints as empty text.
                default: return y == 0 ? QVariant() : QVariant(x / y);
            }
        }
        case Node::Type::Call: {
            // An argument that was not given evaluates as an invalid QVariant.
            auto arg = [&](size_t i) { return i < n->args.size() ? evaluate(n->args[i].get(), ctx) : QVariant(); };
            if (n->name == "IIF") {
                QVariant c = arg(0);
                double d;
                // The IIF condition is true when it is a nonzero number; otherwise
                // QVariant::toBool decides.
                bool t = toNumber(c, &d) ? d != 0 : c.toBool();
                return t ? arg(1) : arg(2);
            }
            if (n->name == "TRIM") return arg(0).toString().trimmed();
            // FORMATFLOAT takes the pattern first and the value second.
            if (n->name == "FORMATFLOAT") return pel::text::FormatFloat(arg(0).toString(), arg(1).toDouble());
            if (n->name == "DATE") return pel::text::today();
            if (n->name == "TIME") return QTime::currentTime();
            // Unknown function names evaluate to an invalid value rather than failing.
            return QVariant();
        }
    }
    return QVariant();
}

}  // namespace pel::report
