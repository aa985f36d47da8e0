#pragma once

#include <QString>
#include <memory>
#include <stdexcept>
#include <utility>
#include <vector>

namespace zumraqa::reports {

// A place in a text file, 1-based.
struct SourcePlace {
    int line = 0;
    int column = 0;
};

// A template or fixture that cannot be read: the message names the file and the place.
class TemplateError : public std::runtime_error {
public:
    TemplateError(const QString& file, SourcePlace place, const QString& message);
    const QString& file() const { return m_file; }
    SourcePlace place() const { return m_place; }
    const QString& message() const { return m_message; }

private:
    QString m_file;
    SourcePlace m_place;
    QString m_message;
};

// A JSON value that remembers where it stood in its file, so that a template's mistakes
// can be reported at their place and not only at syntax errors.
class JsonNode {
public:
    enum class Type { Null, Bool, Number, String, Array, Object };

    Type type() const { return m_type; }
    SourcePlace place() const { return m_place; }
    // Where the member's name stands, for a member of an object.
    SourcePlace keyPlace() const { return m_keyPlace; }
    bool isNull() const { return m_type == Type::Null; }
    bool isString() const { return m_type == Type::String; }
    bool isNumber() const { return m_type == Type::Number; }
    bool isBool() const { return m_type == Type::Bool; }
    bool isArray() const { return m_type == Type::Array; }
    bool isObject() const { return m_type == Type::Object; }

    const QString& string() const { return m_string; }
    double number() const { return m_number; }
    bool boolean() const { return m_bool; }
    const std::vector<JsonNode>& items() const { return m_items; }
    const std::vector<std::pair<QString, JsonNode>>& members() const { return m_members; }
    // The member of that name, or nullptr.
    const JsonNode* member(const QString& name) const;

private:
    friend class JsonReader;
    Type m_type = Type::Null;
    SourcePlace m_place;
    SourcePlace m_keyPlace;
    QString m_string;
    double m_number = 0;
    bool m_bool = false;
    std::vector<JsonNode> m_items;
    std::vector<std::pair<QString, JsonNode>> m_members;
};

// Reads a whole JSON text; syntax errors are TemplateErrors naming the file and place.
JsonNode parseJson(const QString& text, const QString& fileName);
JsonNode readJsonFile(const QString& path);

} // namespace zumraqa::reports
