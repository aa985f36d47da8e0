/*
 * Parses the expressions embedded in report text into trees of Expr and evaluates them. parseText
 * splits a text into literal and bracketed parts, and Parser reads each bracket by recursive
 * descent: sum handles + and -, term handles everything that binds tighter. evaluate walks a tree
 * and gets fields, variables and band totals from the EvaluationContext, while the other walkers
 * only inspect it. Syntax errors throw ExpressionError with a position; operands that do not fit
 * during evaluation give an empty value.
 */
#include "expression.h"

#include <QDate>
#include <QDateTime>

#include "display_format.h"

namespace zumraqa::reports {
namespace {

// Stored in upper case, because term compares names after toUpper; this makes variables
// case-insensitive.
const QStringList kVariables = {QStringLiteral("DATE"),        QStringLiteral("TIME"),
                                QStringLiteral("PAGE"),        QStringLiteral("PAGE#"),
                                QStringLiteral("TOTALPAGES#"), QStringLiteral("LINE"),
                                QStringLiteral("LINE#")};

// Keeps a reference to its text, so the string must outlive the parser. The base is the offset of
// that text within the caller's text and is added to each error position.
class Parser {
public:
    Parser(const QString& text, int base) : m_s(text), m_base(base) {}

    std::shared_ptr<Expr> whole() {
        auto e = sum();
        space();
        // sum stops at the first character it cannot use, so leftovers are an error here: "1 2"
        // fails at the 2.
        if (m_pos < m_s.size()) fail(QStringLiteral("unexpected '%1'").arg(m_s[m_pos]));
        return e;
    }

private:
    const QString& m_s;
    int m_base;
    qsizetype m_pos = 0;

    [[noreturn]] void fail(const QString& message) const {
        // In "Total [x]" the inner text starts at 7, so the unknown name x is reported at position
        // 7 and not at 0.
        throw ExpressionError(m_base + static_cast<int>(m_pos), message);
    }
    void space() {
        while (m_pos < m_s.size() && m_s[m_pos].isSpace())
            ++m_pos;
    }
    // Skips blanks even when the character does not match; callers may rely only on the character
    // itself not being consumed.
    bool take(QChar c) {
        space();
        if (m_pos < m_s.size() && m_s[m_pos] == c) {
            ++m_pos;
            return true;
        }
        return false;
    }
    void need(QChar c) {
        if (!take(c)) fail(QStringLiteral("expected '%1'").arg(c));
    }
    QString identifier() {
        space();
        qsizetype start = m_pos;
        // The # belongs to names because of variables such as PAGE# and LINE#.
        while (m_pos < m_s.size() &&
               (m_s[m_pos].isLetterOrNumber() || m_s[m_pos] == u'_' || m_s[m_pos] == u'#'))
            ++m_pos;
        if (start == m_pos) fail(QStringLiteral("expected a name"));
        return m_s.mid(start, m_pos - start);
    }
    // There is no escape: the text ends at the next q, and everything before it is kept as
    // written, blanks included.
    QString quoted(QChar q) {
        need(q);
        qsizetype start = m_pos;
        while (m_pos < m_s.size() && m_s[m_pos] != q)
            ++m_pos;
        if (m_pos >= m_s.size()) fail(QStringLiteral("unterminated quoted name"));
        QString out = m_s.mid(start, m_pos - start);
        ++m_pos;
        return out;
    }

    std::shared_ptr<Expr> sum() {
        auto left = term();
        for (;;) {
            space();
            if (m_pos >= m_s.size()) return left;
            QChar c = m_s[m_pos];
            if (c != u'+' && c != u'-') return left;
            ++m_pos;
            auto e = std::make_shared<Expr>();
            e->kind = c == u'+' ? Expr::Kind::Add : Expr::Kind::Subtract;
            // The tree so far becomes the left operand, so operators group from the left: 5 - 2 -
            // 1 is (5 - 2) - 1 = 2.
            e->left = left;
            e->right = term();
            left = e;
        }
    }

    // Called with the name before the dot already read; the field name after it must be in double
    // quotes.
    std::shared_ptr<Expr> fieldAfter(const QString& dataset) {
        need(u'.');
        auto e = std::make_shared<Expr>();
        e->kind = Expr::Kind::Field;
        e->dataset = dataset;
        e->name = quoted(u'"');
        return e;
    }

    std::shared_ptr<Expr> term() {
        space();
        if (m_pos >= m_s.size()) fail(QStringLiteral("expression expected"));
        QChar c = m_s[m_pos];
        // Angle brackets group just as parentheses do. The inner sum returns at the closing sign
        // because it continues only on + or -.
        if (c == u'<') {
            ++m_pos;
            auto e = sum();
            need(u'>');
            return e;
        }
        if (c == u'(') {
            ++m_pos;
            auto e = sum();
            need(u')');
            return e;
        }
        if (c == u'\'') {
            auto e = std::make_shared<Expr>();
            e->kind = Expr::Kind::String;
            e->constant = quoted(u'\'');
            return e;
        }
        if (c.isDigit()) {
            qsizetype start = m_pos;
            while (m_pos < m_s.size() && (m_s[m_pos].isDigit() || m_s[m_pos] == u'.'))
                ++m_pos;
            auto e = std::make_shared<Expr>();
            e->kind = Expr::Kind::Number;
            e->constant = m_s.mid(start, m_pos - start).toDouble();
            return e;
        }
        // Remembered so that an unknown name or function is reported where it begins, not after
        // it.
        qsizetype at = m_pos;
        QString name = identifier();
        space();
        // Tested before functions and variables, so a dataset may share a name with one of them.
        if (m_pos < m_s.size() && m_s[m_pos] == u'.') return fieldAfter(name);
        if (m_pos < m_s.size() && m_s[m_pos] == u'(') {
            ++m_pos;
            auto e = std::make_shared<Expr>();
            QString fn = name.toUpper();
            if (fn == u"COUNT") {
                e->kind = Expr::Kind::Count;
                e->band = identifier();
            } else if (fn == u"SUM") {
                // The first argument is a full expression and the second a band name, as in
                // SUM(Lines."Qty" + 1, Band1). COUNT takes the band alone.
                e->kind = Expr::Kind::Sum;
                e->left = sum();
                need(u',');
                e->band = identifier();
            } else if (fn == u"YEAROF") {
                e->kind = Expr::Kind::YearOf;
                e->left = sum();
            } else {
                m_pos = at;
                fail(QStringLiteral("unknown function %1").arg(name));
            }
            need(u')');
            return e;
        }
        if (!kVariables.contains(name.toUpper())) {
            m_pos = at;
            fail(QStringLiteral("unknown name %1").arg(name));
        }
        auto e = std::make_shared<Expr>();
        e->kind = Expr::Kind::Variable;
        e->name = name.toUpper();
        return e;
    }
};


// Text counts as a date if its first ten characters are in ISO form: "2024-03-05T10:00" gives 5
// March 2024. Other types give an invalid date, which YEAROF turns into an empty value.
QDate asDate(const QVariant& v) {
    if (v.typeId() == QMetaType::QDate) return v.toDate();
    if (v.typeId() == QMetaType::QDateTime) return v.toDateTime().date();
    if (v.typeId() == QMetaType::QString)
        return QDate::fromString(v.toString().left(10), Qt::ISODate);
    return {};
}

} // namespace

// Parts are returned in text order, each with its start in the text; for an expression that is the
// position of its opening bracket. Empty literals are left out, so "[PAGE][LINE]" gives exactly
// two parts.
std::vector<TextPart> parseText(const QString& text) {
    std::vector<TextPart> parts;
    QString literal;
    int literalStart = 0;
    qsizetype i = 0;
    while (i < text.size()) {
        if (text[i] != u'[') {
            literal += text[i++];
            continue;
        }
        qsizetype start = i + 1;
        qsizetype j = start;
        bool inQuote = false;
        // A closing bracket inside double quotes belongs to a field name and does not end the
        // expression, as in [Lines."a]b"].
        while (j < text.size() && (inQuote || text[j] != u']')) {
            if (text[j] == u'"') inQuote = !inQuote;
            ++j;
        }
        if (j >= text.size())
            throw ExpressionError(static_cast<int>(i), QStringLiteral("'[' without its ']'"));
        // The pending literal is stored before the expression to keep the order, then cleared for
        // the text after the bracket.
        if (!literal.isEmpty()) parts.push_back({literal, nullptr, literalStart});
        literal.clear();
        QString inner = text.mid(start, j - start);
        parts.push_back(
            {QString(), Parser(inner, static_cast<int>(start)).whole(), static_cast<int>(i)});
        i = j + 1;
        literalStart = static_cast<int>(i);
    }
    if (!literal.isEmpty()) parts.push_back({literal, nullptr, literalStart});
    return parts;
}

std::shared_ptr<Expr> parseExpression(const QString& text) {
    QString inner = text.trimmed();
    int base = 0;
    // The brackets are optional here. When they are removed, the base of 1 makes up for the
    // opening one in error positions.
    if (inner.startsWith(u'[') && inner.endsWith(u']')) {
        inner = inner.mid(1, inner.size() - 2);
        base = 1;
    }
    return Parser(inner, base).whole();
}

// Repeated bands are visited once per use. The argument of SUM is its left child, so references
// nested inside it are reported too.
void forEachBandReference(const Expr& e, const std::function<void(const QString&)>& visit) {
    if (e.kind == Expr::Kind::Count || e.kind == Expr::Kind::Sum) visit(e.band);
    if (e.left) forEachBandReference(*e.left, visit);
    if (e.right) forEachBandReference(*e.right, visit);
}

bool dependsOnPages(const Expr& e) {
    // The prefix covers both PAGE and PAGE#.
    if (e.kind == Expr::Kind::Variable && (e.name.startsWith(u"PAGE") || e.name == u"TOTALPAGES#"))
        return true;
    return (e.left && dependsOnPages(*e.left)) || (e.right && dependsOnPages(*e.right));
}

bool dependsOnPages(const std::vector<TextPart>& parts) {
    for (auto& p : parts)
        if (p.expr && dependsOnPages(*p.expr)) return true;
    return false;
}

QVariant evaluate(const Expr& e, const EvaluationContext& ctx) {
    switch (e.kind) {
    case Expr::Kind::Field:
        return ctx.field(e.dataset, e.name);
    case Expr::Kind::Variable:
        return ctx.variable(e.name);
    case Expr::Kind::Count:
        return ctx.count(e.band);
    case Expr::Kind::Sum:
        // The argument is passed as a tree and not as a value, which leaves it to the context when
        // and how often to evaluate it.
        return ctx.sum(*e.left, e.band);
    case Expr::Kind::Number:
    case Expr::Kind::String:
        return e.constant;
    case Expr::Kind::YearOf: {
        QDate d = asDate(evaluate(*e.left, ctx));
        return d.isValid() ? QVariant(qlonglong{d.year()}) : QVariant();
    }
    case Expr::Kind::Add:
    case Expr::Kind::Subtract: {
        QVariant a = evaluate(*e.left, ctx);
        QVariant b = evaluate(*e.right, ctx);
        // An empty operand next to a number counts as 0, so empty + 5 is 5; two empty operands
        // stay empty and do not become 0.
        bool numeric = (isNumeric(a) || !a.isValid()) && (isNumeric(b) || !b.isValid());
        if (numeric) {
            if (!a.isValid() && !b.isValid()) return {};
            // Arithmetic is done in double even for whole numbers; formatValue still prints 2 + 3
            // as "5".
            double x = a.toDouble(), y = b.toDouble();
            return e.kind == Expr::Kind::Add ? x + y : x - y;
        }
        // One operand that is neither numeric nor empty turns + into joining text: 'No ' + 5 gives
        // "No 5". Subtraction has no text meaning and gives an empty value.
        if (e.kind == Expr::Kind::Add) return a.toString() + b.toString();
        return {};
    }
    }
    return {};
}

} // namespace zumraqa::reports
