/*
 * Turns a filter text into a SQL condition with bound parameters. tokenize splits the text into
 * tokens ending in an End token, and Parser descends through OR, AND, NOT, comparison, + and -, *
 * and /, unary and primary levels, building Node values that carry SQL text and a kind. Each
 * literal is appended to params_ and replaced by a placeholder; Node.param keeps its index so
 * fitOperands can rewrite the bound value once the other operand is known. Field names are matched
 * case-insensitively against the given definitions and quoted. Unreadable text, unknown fields and
 * nesting past 64 levels throw DbError of kind BadFilter.
 */
#include "platform/db/FilterSql.h"

#include "platform/db/Database.h"
#include "platform/db/DbError.h"

namespace pel::db {

namespace {

enum class Tok { End, Ident, QuotedIdent, String, Number, Op, LParen, RParen, Comma };

struct Token {
    Tok kind = Tok::End;
    QString text;
    int pos = 0;
};

// Marked noreturn so callers such as primary's default branch need no value after it.
[[noreturn]] void bad(const QString& filter, const QString& why) {
    throw DbError(QStringLiteral("フィルタ条件が正しくありません: %1 (%2)").arg(filter, why), DbError::Kind::BadFilter);
}

// Any non-ASCII character starts an identifier, so Japanese field names like 科目名 can be written
// without brackets.
bool identStart(QChar c) { return c.isLetter() || c == QLatin1Char('_') || c.unicode() > 0x7f; }
bool identPart(QChar c) { return identStart(c) || c.isDigit(); }

QList<Token> tokenize(const QString& s) {
    QList<Token> out;
    int i = 0;
    const int n = int(s.size());
    while (i < n) {
        const QChar c = s[i];
        // The full-width space U+3000 is skipped like ASCII whitespace.
        if (c.isSpace() || c == QChar(0x3000)) { ++i; continue; }
        Token t;
        t.pos = i;
        // Single-quoted string; a doubled quote is one quote, so 'O''Hara' gives O'Hara, and a
        // missing closing quote throws.
        if (c == QLatin1Char('\'')) {
            ++i;
            QString v;
            for (;;) {
                if (i >= n) bad(s, QStringLiteral("文字列が閉じていません"));
                if (s[i] == QLatin1Char('\'')) {
                    if (i + 1 < n && s[i + 1] == QLatin1Char('\'')) { v += QLatin1Char('\''); i += 2; continue; }
                    ++i;
                    break;
                }
                v += s[i++];
            }
            t.kind = Tok::String;
            t.text = v;
        } else if (c == QLatin1Char('[') || c == QLatin1Char('"')) {
            const QChar close = c == QLatin1Char('[') ? QLatin1Char(']') : QLatin1Char('"');
            int j = s.indexOf(close, i + 1);
            if (j < 0) bad(s, QStringLiteral("フィールド名が閉じていません"));
            t.kind = Tok::QuotedIdent;
            t.text = s.mid(i + 1, j - i - 1);
            i = j + 1;
        } else if (c.isDigit() || (c == QLatin1Char('.') && i + 1 < n && s[i + 1].isDigit())) {
            int j = i;
            while (j < n && (s[j].isDigit() || s[j] == QLatin1Char('.'))) ++j;
            if (j < n && (s[j] == QLatin1Char('e') || s[j] == QLatin1Char('E'))) {
                int k = j + 1;
                if (k < n && (s[k] == QLatin1Char('+') || s[k] == QLatin1Char('-'))) ++k;
                if (k < n && s[k].isDigit()) {
                    j = k;
                    while (j < n && s[j].isDigit()) ++j;
                }
            }
            t.kind = Tok::Number;
            t.text = s.mid(i, j - i);
            i = j;
        } else if (identStart(c)) {
            int j = i;
            while (j < n && identPart(s[j])) ++j;
            t.kind = Tok::Ident;
            t.text = s.mid(i, j - i);
            i = j;
        } else if (c == QLatin1Char('(')) { t.kind = Tok::LParen; ++i; }
        else if (c == QLatin1Char(')')) { t.kind = Tok::RParen; ++i; }
        else if (c == QLatin1Char(',')) { t.kind = Tok::Comma; ++i; }
        else {
            // Two-character operators are tried first so "<=" is not read as "<" then "="; "!=" is
            // stored as "<>".
            static const char* ops[] = {"<>", "<=", ">=", "!=", "=", "<", ">", "+", "-", "*", "/"};
            bool found = false;
            for (const char* op : ops) {
                const QString o = QString::fromLatin1(op);
                if (s.mid(i, o.size()) == o) {
                    t.kind = Tok::Op;
                    t.text = o == QLatin1String("!=") ? QStringLiteral("<>") : o;
                    i += int(o.size());
                    found = true;
                    break;
                }
            }
            if (!found) bad(s, QStringLiteral("使えない文字 '%1'").arg(c));
        }
        out << t;
    }
    // The End sentinel lets peek look ahead at the end of the text without running past the list.
    out << Token{Tok::End, QString(), int(n)};
    return out;
}

// Tells truth and fitOperands what a node is: a field, a numeric or text literal, true/false,
// NULL, or a composite result.
enum class Kind { Field, Number, Text, Bool, Null, Other };

struct Node {
    QString sql;
    Kind kind = Kind::Other;
    const FieldDef* field = nullptr;
    int param = -1;  // index of its bound value (literals)
};

class Parser {
public:
    Parser(const QString& text, const QList<FieldDef>& fields, const QString& prefix)
        : text_(text), fields_(fields), prefix_(prefix), toks_(tokenize(text)) {}

    SqlCondition run() {
        SqlCondition out;
        // Only the End token means an empty or blank filter: empty SQL and no parameters.
        if (toks_.size() == 1) return out;
        Node n = orExpr();
        if (peek().kind != Tok::End) bad(text_, QStringLiteral("余分な語 '%1'").arg(peek().text));
        out.sql = truth(n);
        out.params = params_;
        return out;
    }

private:
    // References to the caller's text and field list; Node.field points into fields_, so a Parser
    // must not outlive them.
    const QString& text_;
    const QList<FieldDef>& fields_;
    QString prefix_;
    QList<Token> toks_;
    int at_ = 0;
    QVariantList params_;

    int depth_ = 0;

    // Parentheses, NOT and signs nest the parser's own calls: a filter nested deeper than any
    // condition a user writes is refused before it can exhaust the stack.
    static constexpr int kMaxDepth = 64;
    // Counts one nesting level for the life of a scope; the constructor undoes its own increment
    // before throwing because a failed constructor runs no destructor.
    struct Nesting {
        Parser& p;
        explicit Nesting(Parser& parser) : p(parser) {
            if (++p.depth_ > kMaxDepth) {
                --p.depth_;
                bad(p.text_.left(40) + QStringLiteral("…"),
                    QStringLiteral("括弧などの入れ子が %1 段を超えています").arg(kMaxDepth));
            }
        }
        ~Nesting() { --p.depth_; }
    };

    const Token& peek() const { return toks_[at_]; }
    Token take() { return toks_[at_++]; }
    // Keywords match only Ident tokens, case-insensitively, so a bracketed [and] stays a field
    // name.
    bool keyword(const char* kw) const {
        return peek().kind == Tok::Ident && peek().text.compare(QLatin1String(kw), Qt::CaseInsensitive) == 0;
    }
    bool acceptKeyword(const char* kw) {
        if (!keyword(kw)) return false;
        ++at_;
        return true;
    }
    bool acceptOp(const char* op) {
        if (peek().kind == Tok::Op && peek().text == QLatin1String(op)) { ++at_; return true; }
        return false;
    }

    // A bare field or number used where a condition is wanted (the engine reads it as <> 0).
    QString truth(const Node& n) {
        // A field used as a condition counts NULL as 0: "[flag]" becomes COALESCE("flag",0) <> 0.
        // Any other node, a literal included, passes through unchanged.
        if (n.kind == Kind::Field) return "COALESCE(" + n.sql + ",0) <> 0";
        return n.sql;
    }

    Node literal(const QVariant& v, Kind kind) {
        Node n;
        n.kind = kind;
        n.param = int(params_.size());
        params_ << v;
        // The placeholder is "?" or the prefix plus the parameter index, so with prefix "f" the
        // third literal is ":f2".
        n.sql = prefix_.isEmpty() ? QStringLiteral("?") : ":" + prefix_ + QString::number(n.param);
        return n;
    }

    Node orExpr() {
        // Each parenthesis enters orExpr, so counting here bounds the depth of bracketed groups.
        Nesting nest(*this);
        Node l = andExpr();
        while (acceptKeyword("or")) {
            Node r = andExpr();
            // Both sides go through truth, so "[a] or [b]" tests each field as <> 0.
            l.sql = "(" + truth(l) + " OR " + truth(r) + ")";
            l.kind = Kind::Other;
        }
        return l;
    }
    Node andExpr() {
        Node l = notExpr();
        while (acceptKeyword("and")) {
            Node r = notExpr();
            l.sql = "(" + truth(l) + " AND " + truth(r) + ")";
            l.kind = Kind::Other;
        }
        return l;
    }
    Node notExpr() {
        if (acceptKeyword("not")) {
            // Counted separately because "not not not ..." recurses without any parenthesis.
            Nesting nest(*this);
            Node n = notExpr();
            n.sql = "(NOT " + truth(n) + ")";
            n.kind = Kind::Other;
            return n;
        }
        return comparison();
    }

    // A numeric field compared as a number counts NULL as 0; a date field compared with text
    // takes the text as a date.
    void fitOperands(Node& a, Node& b) {
        // Both orders are checked, so "[amt] = 0" and "0 = [amt]" are treated alike.
        for (int k = 0; k < 2; ++k) {
            Node& f = k == 0 ? a : b;
            Node& o = k == 0 ? b : a;
            if (f.kind != Kind::Field || !f.field) continue;
            // COALESCE makes a NULL amount equal 0, so "[kubun]=0" also matches rows where kubun
            // is NULL.
            if (f.field->isNumeric() && (o.kind == Kind::Number || o.kind == Kind::Bool)) {
                f.sql = "COALESCE(" + f.sql + ",0)";
            } else if (f.field->type == FieldType::Date && o.kind == Kind::Text && o.param >= 0) {
                try {
                    QVariant iso = Database::toStorage(*f.field, params_[o.param]);
                    if (iso.isValid()) params_[o.param] = iso;
                } catch (const DbError&) {
                    // Left as text: compares as the engine would compare mismatched kinds.
                }
            }
        }
    }

    // A single comparison per level: in "a=b=c" the second "=" is left over and run reports it as
    // an extra word.
    Node comparison() {
        Node l = additive();
        if (peek().kind == Tok::Op) {
            const QString op = peek().text;
            if (op == "=" || op == "<>" || op == "<" || op == ">" || op == "<=" || op == ">=") {
                ++at_;
                Node r = additive();
                fitOperands(l, r);
                Node n;
                // The result keeps kind Other, so truth leaves it unchanged.
                n.sql = "(" + l.sql + " " + op + " " + r.sql + ")";
                return n;
            }
        }
        if (acceptKeyword("is")) {
            const bool neg = acceptKeyword("not");
            if (!acceptKeyword("null")) bad(text_, QStringLiteral("IS の後に NULL がありません"));
            Node n;
            n.sql = "(" + l.sql + (neg ? " IS NOT NULL)" : " IS NULL)");
            return n;
        }
        // Restores the position when NOT is not followed by LIKE or IN, so that NOT is not
        // consumed here.
        const int save = at_;
        const bool neg = acceptKeyword("not");
        if (acceptKeyword("like")) {
            Node r = additive();
            Node n;
            n.sql = "(" + l.sql + (neg ? " NOT LIKE " : " LIKE ") + r.sql;
            // "escape 'c'": c before % or _ makes them match themselves.
            if (acceptKeyword("escape")) n.sql += " ESCAPE " + additive().sql;
            n.sql += ")";
            return n;
        }
        if (acceptKeyword("in")) {
            if (take().kind != Tok::LParen) bad(text_, QStringLiteral("IN の後に ( がありません"));
            QStringList items;
            for (;;) {
                // Each item is fitted against a copy of the left side, so date text items get
                // their ISO form while the left side's SQL is fitted once below.
                Node v = additive();
                Node copy = l;
                fitOperands(copy, v);
                items << v.sql;
                if (peek().kind == Tok::Comma) { ++at_; continue; }
                if (take().kind != Tok::RParen) bad(text_, QStringLiteral(") がありません"));
                break;
            }
            Node lhs = l;
            Node probe;
            probe.kind = Kind::Number;
            // A Number probe wraps a numeric field in COALESCE, so "[k] in (0,1)" also matches
            // NULL.
            if (l.kind == Kind::Field && l.field && l.field->isNumeric()) fitOperands(lhs, probe);
            Node n;
            n.sql = "(" + lhs.sql + (neg ? " NOT IN (" : " IN (") + items.join(",") + "))";
            return n;
        }
        at_ = save;
        return l;
    }

    Node additive() { return arithmetic(&Parser::multiplicative, "+", "-"); }
    Node multiplicative() { return arithmetic(&Parser::unary, "*", "/"); }
    // One level of left-associative arithmetic; a NULL number field counts as 0, as in every
    // flag and amount test of the books.
    Node arithmetic(Node (Parser::*operand)(), const char* op1, const char* op2) {
        Node l = (this->*operand)();
        while (peek().kind == Tok::Op && (peek().text == op1 || peek().text == op2)) {
            const QString op = take().text;
            Node r = (this->*operand)();
            if (l.kind == Kind::Field && l.field && l.field->isNumeric()) l.sql = "COALESCE(" + l.sql + ",0)";
            if (r.kind == Kind::Field && r.field && r.field->isNumeric()) r.sql = "COALESCE(" + r.sql + ",0)";
            Node n;
            // The result has kind Number, so comparing it with a numeric field makes that field
            // count NULL as 0.
            n.kind = Kind::Number;
            n.sql = "(" + l.sql + " " + op + " " + r.sql + ")";
            l = n;
        }
        return l;
    }
    Node unary() {
        if (acceptOp("-")) {
            // A minus directly before a number binds the negated literal: "-5" binds the integer
            // -5 and "-1.5" the double -1.5.
            if (peek().kind == Tok::Number) {
                bool ok = false;
                const QString t = take().text;
                double d = t.toDouble(&ok);
                if (!ok) bad(text_, t);
                if (!t.contains(QLatin1Char('.')) && !t.contains(QLatin1Char('e'), Qt::CaseInsensitive))
                    return literal(QVariant::fromValue<qlonglong>(-t.toLongLong()), Kind::Number);
                return literal(-d, Kind::Number);
            }
            // Minus before anything else wraps the operand; counted because "- - - x" recurses
            // without parentheses.
            Nesting nest(*this);
            Node n = unary();
            n.sql = "(-" + n.sql + ")";
            n.kind = Kind::Number;
            return n;
        }
        // A leading plus is dropped.
        acceptOp("+");
        return primary();
    }

    // Takes the first case-insensitive match in the list; an unknown name throws BadFilter.
    Node fieldNode(const QString& name) {
        for (const FieldDef& f : fields_) {
            if (f.name.compare(name, Qt::CaseInsensitive) == 0) {
                Node n;
                n.kind = Kind::Field;
                n.field = &f;
                n.sql = Database::quoteIdent(f.name);
                return n;
            }
        }
        throw DbError(QStringLiteral("フィルタ条件のフィールド %1 がありません。").arg(name), DbError::Kind::BadFilter);
    }

    Node primary() {
        const Token t = take();
        switch (t.kind) {
        case Tok::Number: {
            // Integer text is bound as qlonglong, falling back to double when it does not fit.
            if (!t.text.contains(QLatin1Char('.')) && !t.text.contains(QLatin1Char('e'), Qt::CaseInsensitive)) {
                bool ok = false;
                qlonglong v = t.text.toLongLong(&ok);
                if (ok) return literal(QVariant::fromValue(v), Kind::Number);
            }
            bool ok = false;
            double d = t.text.toDouble(&ok);
            if (!ok) bad(text_, t.text);
            return literal(d, Kind::Number);
        }
        case Tok::String: return literal(t.text, Kind::Text);
        case Tok::QuotedIdent: return fieldNode(t.text);
        case Tok::LParen: {
            Node n = orExpr();
            if (take().kind != Tok::RParen) bad(text_, QStringLiteral(") がありません"));
            // The inner kind is kept, so "([flag])" is still a field for truth.
            n.sql = "(" + n.sql + ")";
            return n;
        }
        case Tok::Ident: {
            const QString w = t.text.toLower();
            // True and false are written as 1 and 0 with kind Bool, so comparing a numeric field
            // with True also applies COALESCE.
            if (w == "true") { Node n; n.kind = Kind::Bool; n.sql = QStringLiteral("1"); return n; }
            if (w == "false") { Node n; n.kind = Kind::Bool; n.sql = QStringLiteral("0"); return n; }
            if (w == "null") { Node n; n.kind = Kind::Null; n.sql = QStringLiteral("NULL"); return n; }
            // Only upper, lower and trim are functions, and only when "(" follows; otherwise the
            // word is a field name.
            if ((w == "upper" || w == "lower" || w == "trim") && peek().kind == Tok::LParen) {
                ++at_;
                Node a = orExpr();
                if (take().kind != Tok::RParen) bad(text_, QStringLiteral(") がありません"));
                Node n;
                n.kind = Kind::Text;
                n.sql = w.toUpper() + "(" + a.sql + ")";
                return n;
            }
            return fieldNode(t.text);
        }
        // The End token has empty text, so running out of tokens is reported as an expression
        // ending early.
        default: bad(text_, t.text.isEmpty() ? QStringLiteral("式が途中で終わっています") : t.text);
        }
    }
};

}  // namespace

SqlCondition translateFilter(const QString& filter, const QList<FieldDef>& fields, const QString& namedPrefix) {
    // The Parser lives only for this call, which keeps its references to filter and fields valid.
    return Parser(filter, fields, namedPrefix).run();
}

}  // namespace pel::db
