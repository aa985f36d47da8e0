/*
 * Parses JSON text, with // comments allowed, into a tree of JsonNode that carries line and
 * column. readJsonFile() loads the bytes and passes them to parseJson(), which runs a recursive
 * descent reader: document() calls value(), and value() calls itself for members and items. The
 * reader has a single position that only moves forward through the text, apart from one step back
 * to report a bad number. The first mistake throws a TemplateError, so a caller gets a whole tree
 * or none.
 */
#include "json_reader.h"

#include <QFile>

namespace zumraqa::reports {

// A line of 0 means that no place is known and leaves it out: "a.json: message" instead of
// "a.json:3:7: message".
TemplateError::TemplateError(const QString& file, SourcePlace place, const QString& message)
    : std::runtime_error((place.line > 0 ? QStringLiteral("%1:%2:%3: %4")
                                               .arg(file)
                                               .arg(place.line)
                                               .arg(place.column)
                                               .arg(message)
                                         : QStringLiteral("%1: %2").arg(file, message))
                             .toStdString()),
      m_file(file), m_place(place), m_message(message) {}

// Also returns nullptr for a node that is no object, since its member list is empty. The pointer
// leads into this node's own vector and lasts only as long as that is neither changed nor
// destroyed.
const JsonNode* JsonNode::member(const QString& name) const {
    for (auto& [key, value] : m_members)
        if (key == name) return &value;
    return nullptr;
}

// Keeps references to the text and the file name, so both must outlive the reader.
class JsonReader {
public:
    JsonReader(const QString& text, const QString& file) : m_text(text), m_file(file) {}

    JsonNode document() {
        skipSpace();
        JsonNode root = value(0);
        skipSpace();
        if (m_pos < m_text.size())
            fail(QStringLiteral("unexpected text after the end of the document"));
        return root;
    }

private:
    const QString& m_text;
    const QString& m_file;
    qsizetype m_pos = 0;
    int m_line = 1;
    qsizetype m_lineStart = 0;

    // Columns count UTF-16 units from 1: with the line starting at position 20, position 24 is
    // column 5.
    SourcePlace here() const { return {m_line, static_cast<int>(m_pos - m_lineStart) + 1}; }
    [[noreturn]] void fail(const QString& message) const {
        throw TemplateError(m_file, here(), message);
    }
    // At the end this gives a null character, which equals none of the expected marks, so callers
    // can compare without checking the bounds first.
    QChar peek() const { return m_pos < m_text.size() ? m_text[m_pos] : QChar(); }
    bool atEnd() const { return m_pos >= m_text.size(); }

    // Steps must go through here, or the line count behind the error places goes wrong. The
    // position must not be at the end.
    void advance() {
        if (m_text[m_pos] == u'\n') {
            ++m_line;
            m_lineStart = m_pos + 1;
        }
        ++m_pos;
    }

    // A comment is skipped up to its line break, which the next round takes as white space and
    // counts.
    void skipSpace() {
        while (!atEnd()) {
            QChar c = peek();
            if (c == u' ' || c == u'\t' || c == u'\n' || c == u'\r') {
                advance();
            } else if (c == u'/' && m_pos + 1 < m_text.size() && m_text[m_pos + 1] == u'/') {
                // Comments are allowed: templates are edited by hand.
                while (!atEnd() && peek() != u'\n')
                    advance();
            } else {
                break;
            }
        }
    }

    void expect(char16_t c) {
        if (peek() != QChar(c)) fail(QStringLiteral("expected '%1'").arg(QChar(c)));
        advance();
    }

    JsonNode value(int depth) {
        // The root has depth 0, so a value at depth 64 is still read and one at 65 is refused.
        // This bounds the recursion and with it the use of the stack.
        if (depth > 64) fail(QStringLiteral("nested too deeply"));
        JsonNode n;
        n.m_place = here();
        if (atEnd()) fail(QStringLiteral("unexpected end of the file"));
        QChar c = peek();
        if (c == u'{') {
            n.m_type = JsonNode::Type::Object;
            advance();
            skipSpace();
            if (peek() == u'}') {
                advance();
                return n;
            }
            for (;;) {
                skipSpace();
                if (peek() != u'"') fail(QStringLiteral("expected a member name in double quotes"));
                SourcePlace keyPlace = here();
                QString key = string();
                for (auto& m : n.m_members)
                    if (m.first == key) fail(QStringLiteral("member \"%1\" given twice").arg(key));
                skipSpace();
                expect(u':');
                skipSpace();
                n.m_members.emplace_back(key, value(depth + 1));
                // Set afterwards because value() knows only where the value itself begins.
                n.m_members.back().second.m_keyPlace = keyPlace;
                skipSpace();
                if (peek() == u',') {
                    // After a comma another member must follow: {"a":1,} fails at the closing
                    // brace.
                    advance();
                    continue;
                }
                expect(u'}');
                return n;
            }
        }
        if (c == u'[') {
            n.m_type = JsonNode::Type::Array;
            advance();
            skipSpace();
            if (peek() == u']') {
                advance();
                return n;
            }
            for (;;) {
                skipSpace();
                n.m_items.push_back(value(depth + 1));
                skipSpace();
                if (peek() == u',') {
                    advance();
                    continue;
                }
                expect(u']');
                return n;
            }
        }
        if (c == u'"') {
            n.m_type = JsonNode::Type::String;
            n.m_string = string();
            return n;
        }
        if (c == u'-' || c.isDigit()) {
            n.m_type = JsonNode::Type::Number;
            qsizetype start = m_pos;
            while (!atEnd() && (peek().isDigit() || peek() == u'-' || peek() == u'+' ||
                                peek() == u'.' || peek() == u'e' || peek() == u'E'))
                advance();
            bool ok = false;
            n.m_number = m_text.mid(start, m_pos - start).toDouble(&ok);
            if (!ok) {
                // Going back makes the error point at the first character of the number. The line
                // count stays right, as no line break was passed.
                m_pos = start;
                fail(QStringLiteral("malformed number"));
            }
            return n;
        }
        for (auto [word, type, flag] : {std::tuple{u"true", JsonNode::Type::Bool, true},
                                        std::tuple{u"false", JsonNode::Type::Bool, false},
                                        std::tuple{u"null", JsonNode::Type::Null, false}}) {
            QString w = QString::fromUtf16(word);
            // Only the prefix is compared. With "nullx" the null is taken here and the x left
            // behind fails in the caller.
            if (m_text.mid(m_pos, w.size()) == w) {
                for (qsizetype i = 0; i < w.size(); ++i)
                    advance();
                n.m_type = type;
                n.m_bool = flag;
                return n;
            }
        }
        fail(QStringLiteral("unexpected character '%1'").arg(c));
    }

    // Expects to stand on the opening quote and leaves the position just after the closing one.
    QString string() {
        advance(); // opening quote
        QString out;
        for (;;) {
            if (atEnd()) fail(QStringLiteral("unterminated string"));
            QChar c = peek();
            if (c == u'"') {
                advance();
                return out;
            }
            if (c == u'\n') fail(QStringLiteral("line break inside a string"));
            if (c == u'\\') {
                advance();
                if (atEnd()) fail(QStringLiteral("unterminated string"));
                QChar e = peek();
                advance();
                switch (e.unicode()) {
                case u'"':
                    out += u'"';
                    break;
                case u'\\':
                    out += u'\\';
                    break;
                case u'/':
                    out += u'/';
                    break;
                case u'b':
                    out += u'\b';
                    break;
                case u'f':
                    out += u'\f';
                    break;
                case u'n':
                    out += u'\n';
                    break;
                case u'r':
                    out += u'\r';
                    break;
                case u't':
                    out += u'\t';
                    break;
                case u'u': {
                    bool ok = false;
                    uint code = m_text.mid(m_pos, 4).toUInt(&ok, 16);
                    // Near the end of the text mid() returns fewer than four characters, which
                    // could still be valid hex, hence the separate length check.
                    if (!ok || m_pos + 4 > m_text.size())
                        fail(QStringLiteral("malformed \\u escape"));
                    for (int i = 0; i < 4; ++i)
                        advance();
                    // Each escape adds one UTF-16 unit, so a character outside the basic plane,
                    // written as two escapes in a row, comes together in the string by itself.
                    out += QChar(static_cast<char16_t>(code));
                    break;
                }
                default:
                    fail(QStringLiteral("unknown escape '\\%1'").arg(e));
                }
                continue;
            }
            out += c;
            advance();
        }
    }
};

JsonNode parseJson(const QString& text, const QString& fileName) {
    return JsonReader(text, fileName).document();
}

JsonNode readJsonFile(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw TemplateError(path, {}, QStringLiteral("cannot be read: %1").arg(f.errorString()));
    return parseJson(QString::fromUtf8(f.readAll()), path);
}

} // namespace zumraqa::reports
