#pragma once

#include <QString>
#include <QVariant>
#include <functional>
#include <memory>
#include <vector>

namespace zumraqa::reports {

// One bracketed expression of a text object: "[frxd_z."Amount"]", "[PAGE#]",
// "[SUM(<frxd_z."Amount">,MasterData1)]", "[YearOf(<frxlook."dateTran">)]", terms joined
// by + and -.
struct Expr {
    enum class Kind { Field, Variable, Count, Sum, YearOf, Number, String, Add, Subtract };
    Kind kind = Kind::Number;
    QString dataset; // Field
    QString name; // Field: field name; Variable: DATE, TIME, PAGE, PAGE#, TOTALPAGES#, LINE, LINE#
    QString band; // Count, Sum
    QVariant constant;                 // Number, String
    std::shared_ptr<Expr> left, right; // Add, Subtract; Sum and YearOf use left
};

// Text of an object: literal runs and expressions in the order written.
struct TextPart {
    QString literal;
    std::shared_ptr<Expr> expr; // null for a literal run
    int offset = 0;             // where the part starts in the written text
};

class ExpressionError : public std::runtime_error {
public:
    ExpressionError(int offset, const QString& message)
        : std::runtime_error(message.toStdString()), m_offset(offset), m_message(message) {}
    int offset() const { return m_offset; }
    const QString& message() const { return m_message; }

private:
    int m_offset;
    QString m_message;
};

// Splits a text into literals and expressions; throws ExpressionError at the offending offset.
std::vector<TextPart> parseText(const QString& text);
// Parses one expression without brackets (used for the field of a picture, check box, barcode).
std::shared_ptr<Expr> parseExpression(const QString& text);

// Visits every band name an expression refers to (for checks after parsing).
void forEachBandReference(const Expr& e, const std::function<void(const QString&)>& visit);
// Whether the value depends on the page being printed or on the number of pages.
bool dependsOnPages(const Expr& e);
bool dependsOnPages(const std::vector<TextPart>& parts);

// What evaluation needs from the report being laid out.
class EvaluationContext {
public:
    virtual ~EvaluationContext() = default;
    virtual QVariant field(const QString& dataset, const QString& field) const = 0;
    virtual QVariant variable(const QString& name) const = 0;
    virtual QVariant count(const QString& band) const = 0;
    virtual QVariant sum(const Expr& value, const QString& band) const = 0;
};

// Values: invalid QVariant for empty; numbers are double or qlonglong; dates QDate;
// times QTime; texts QString; pictures QByteArray.
QVariant evaluate(const Expr& e, const EvaluationContext& ctx);

} // namespace zumraqa::reports
