#pragma once
// Memo texts: literal text with expressions in square brackets, as the templates write them:
//   "[frxDBDatasetHead."法人名"]", "[<frxDBDataset1."Lkingaku">]", "[PAGE#] / [TOTALPAGES#]",
//   "- [<page>+5-1] -", "[DATE]   [Time]", "[SUM(<frxDBDataset1."Lkingaku">)]".
// A bracket whose content is no expression stays literal text.
#include <QString>
#include <QVariant>

#include <memory>
#include <vector>

namespace pel::report {

struct Node {
    enum class Type { Number, String, Variable, Field, Unary, Binary, Call, Aggregate } type;
    QVariant value;        // Number, String
    QString name;          // Variable (lower case), Call/Aggregate function (upper case), Field data set
    QString field;         // Field
    QChar op;              // Unary/Binary
    std::vector<std::unique_ptr<Node>> args;
    QString dataBand;      // Aggregate: the data band whose rows it counts (empty: the main one)
};

// What an expression can see.
class EvalContext {
public:
    virtual ~EvalContext() = default;
    virtual QVariant field(const QString& dataSet, const QString& field) = 0;
    // System variables (page, page#, totalpages, totalpages#, date, time, line#) and any variable
    // the report defines; a bare name that is none of these is a field of the band's data set.
    virtual QVariant variable(const QString& lowerName) = 0;
    virtual QVariant aggregate(const Node* node) = 0;
};

QVariant evaluate(const Node* n, EvalContext& ctx);

struct TextPart {
    QString literal;
    std::shared_ptr<Node> expr;  // null: a literal part
    bool usesPage = false;       // refers to a page number or count: resolved when the pages are known
};

struct CompiledText {
    std::vector<TextPart> parts;
    bool usesPage = false;
    bool hasExpr = false;
};

std::shared_ptr<const CompiledText> compileText(const QString& text);
// A single expression (group conditions); null when it does not parse.
std::shared_ptr<Node> parseExpression(const QString& expr);
// Every aggregate node of an expression tree.
void collectAggregates(Node* n, std::vector<Node*>& out);
// True when the name is one of the page variables.
bool isPageVariable(const QString& lowerName);

}  // namespace pel::report
