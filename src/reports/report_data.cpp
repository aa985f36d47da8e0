/*
 * Holds report rows as lists of QVariant matched to field names by position, and fills them from a
 * data-module dataset or from a JSON fixture. Both sources turn their values into Qt types such as
 * QDate, QTime, qlonglong and QByteArray before storing them. A reader finds a dataset by name, a
 * field's index by fieldIndex and then the cell by value. Rows may be shorter than the field list,
 * because adding a field leaves stored rows alone; value makes up for that by returning nothing
 * for the missing cells.
 */
#include "report_data.h"

#include "data/dataset.h"
#include "json_reader.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTime>
#include <cmath>

namespace zumraqa::reports {

// An index out of range reads as an invalid QVariant, so the -1 that fieldIndex gives for an
// unknown field can be passed straight in. A row stored before a field was added is too short for
// it and reads the same way.
QVariant ReportDataset::value(qsizetype row, int field) const {
    if (row < 0 || row >= rowCount() || field < 0) return {};
    const auto& r = m_rows[static_cast<std::size_t>(row)];
    return field < static_cast<int>(r.size()) ? r[static_cast<std::size_t>(field)] : QVariant();
}

// The whole list is searched for an exact match first. With fields "ID" and "Id", asking for "Id"
// finds the second, while "id" finds the first. Returns -1 when neither search matches.
int ReportDataset::fieldIndex(const QString& field) const {
    auto at = m_fields.indexOf(field);
    if (at < 0)
        for (qsizetype i = 0; i < m_fields.size() && at < 0; ++i)
            if (m_fields[i].compare(field, Qt::CaseInsensitive) == 0) at = i;
    return static_cast<int>(at);
}

// Matches by exact case only, unlike fieldIndex, so "Name" and "name" become two fields.
int ReportDataset::addField(const QString& field) {
    int at = static_cast<int>(m_fields.indexOf(field));
    if (at >= 0) return at;
    m_fields << field;
    return static_cast<int>(m_fields.size() - 1);
}

void ReportData::add(ReportDataset ds) {
    // The name is copied first because the dataset is moved from in the next call. A dataset of
    // the same name is replaced.
    QString key = ds.name();
    m_sets.insert_or_assign(key, std::move(ds));
}

// The pointer belongs to this ReportData. Adding other datasets leaves it valid, since a std::map
// does not move its elements; adding one of the same name changes what it points to.
const ReportDataset* ReportData::dataset(const QString& name) const {
    auto it = m_sets.find(name);
    return it == m_sets.end() ? nullptr : &it->second;
}

// The names come in the map's sort order, not in the order they were added.
std::vector<QString> ReportData::names() const {
    std::vector<QString> out;
    for (auto& [name, ds] : m_sets)
        out.push_back(name);
    return out;
}

namespace {

QVariant toVariant(const data::Value& v, data::FieldType type) {
    if (v.isNull()) return {};
    switch (type) {
    case data::FieldType::Date: {
        // Only the first ten characters are parsed, so "2024-03-05 14:30:00" gives 5 March 2024.
        // Text that is no date is kept as text so that it still prints.
        QDate d = QDate::fromString(QString::fromStdString(v.toString()).left(10), Qt::ISODate);
        return d.isValid() ? QVariant(d) : QVariant(QString::fromStdString(v.toString()));
    }
    case data::FieldType::Time: {
        QTime t = QTime::fromString(QString::fromStdString(v.toString()), Qt::ISODate);
        return t.isValid() ? QVariant(t) : QVariant(QString::fromStdString(v.toString()));
    }
    case data::FieldType::Boolean:
        return v.toBool();
    case data::FieldType::Amount:
    case data::FieldType::Float:
        return v.toDouble();
    case data::FieldType::AutoInc:
    case data::FieldType::Integer:
    case data::FieldType::SmallInt:
        return QVariant(qlonglong{v.toInt()});
    case data::FieldType::Blob: {
        const auto& b = v.blob();
        // This constructor copies the bytes, so the result does not depend on the blob staying
        // alive.
        return QByteArray(reinterpret_cast<const char*>(b.data()),
                          static_cast<qsizetype>(b.size()));
    }
    case data::FieldType::Text:
        break;
    }
    return QString::fromStdString(v.toString());
}

} // namespace

// Published names become the report's fields in the order given. One whose source field does not
// exist stays in the list and holds nothing in each row, so a template naming it still finds it.
ReportDataset adaptDataset(const QString& name, data::Dataset& ds, RowScope scope,
                           const std::vector<PublishedField>& published) {
    std::vector<PublishedField> fields = published;
    if (fields.empty())
        for (auto& f : ds.fields())
            fields.push_back({QString::fromStdString(f.name), f.name});
    QStringList names;
    std::vector<data::FieldType> types;
    for (auto& f : fields) {
        names << f.name;
        int at = ds.fieldIndex(f.field);
        types.push_back(at >= 0 ? ds.fields()[static_cast<std::size_t>(at)].type
                                : data::FieldType::Text);
    }
    ReportDataset out(name, names);
    // A closed or empty dataset still yields its field names, with no rows.
    if (!ds.active() || ds.isEmpty()) return out;
    std::vector<int> indexes;
    for (auto& f : fields)
        indexes.push_back(ds.fieldIndex(f.field));
    auto addRow = [&](const std::vector<data::Value>& values) {
        std::vector<QVariant> row;
        row.reserve(fields.size());
        for (std::size_t i = 0; i < fields.size(); ++i)
            row.push_back(indexes[i] >= 0 && i < values.size() ? toVariant(values[i], types[i])
                                                               : QVariant());
        out.appendRow(std::move(row));
    };
    // Rows are read by position: the current row is shared state and stays where it is.
    std::vector<int> present;
    // Keeps one entry per field so that positions line up. Indexes 2, -1, 5 are read as 2, 0, 5,
    // and addRow then drops the second value because its own index is negative.
    for (int i : indexes)
        present.push_back(i >= 0 ? i : 0);
    if (scope == RowScope::CurrentRow) {
        // Read through the cursor so that an edit in progress prints as typed.
        std::vector<data::Value> values;
        // A missing field gets an empty value instead of being skipped, which would shift the
        // later values under the wrong names.
        for (auto& f : fields)
            values.push_back(ds.hasField(f.field) ? ds.value(f.field) : data::Value());
        addRow(values);
        return out;
    }
    const std::int64_t count = ds.recordCount();
    for (std::int64_t n = 0; n < count; ++n)
        addRow(ds.valuesAt(n, present));
    // Report rows were added in record order from 0, and the record number is carried over
    // unchanged as the row that objects outside the band read.
    out.setCurrentRow(static_cast<qsizetype>(ds.recNo()));
    return out;
}

// Unlike toVariant, this drops text that is no date instead of passing it on.
QVariant dateValue(const std::string& isoDate) {
    const QDate d = QDate::fromString(QString::fromStdString(isoDate), Qt::ISODate);
    return d.isValid() ? QVariant(d) : QVariant();
}

// The Arabic names are lookup keys and must match the templates exactly. The space at the end of
// "الويب " counts, because fieldIndex ignores case but not spaces.
ReportDataset companyInfoDataset(data::Dataset& infoCompany) {
    return adaptDataset(QStringLiteral("frxDBinfoCompany"), infoCompany, RowScope::CurrentRow,
                        {{QStringLiteral("رقم الشركة"), "id"},
                         {QStringLiteral("الشركة"), "CompanyName"},
                         {QStringLiteral("العنوان"), "Address"},
                         {QStringLiteral("الهاتف"), "Telephone"},
                         {QStringLiteral("الايميل"), "Email"},
                         {QStringLiteral("الويب "), "WebSite"},
                         {QStringLiteral("الفيس بوك"), "Facebook"},
                         {QStringLiteral("الواتس اب"), "Whastup"},
                         {QStringLiteral("Logo"), "Logo"}});
}

namespace {

// The file name serves only to place errors; picture paths are resolved against dir.
QVariant fixtureValue(const JsonNode& n, const QString& file, const QDir& dir) {
    static const QRegularExpression date(QStringLiteral("^\\d{4}-\\d{2}-\\d{2}$"));
    static const QRegularExpression time(QStringLiteral("^\\d{2}:\\d{2}:\\d{2}$"));
    switch (n.type()) {
    case JsonNode::Type::Null:
        return {};
    case JsonNode::Type::Bool:
        return n.boolean();
    case JsonNode::Type::Number: {
        double d = n.number();
        // Whole numbers become integers: 3.0 is stored as 3, while 2.5 stays a double. The limit
        // lies just under 2^53, up to which a double holds whole numbers exactly.
        if (d == std::floor(d) && std::fabs(d) < 9e15) return QVariant(static_cast<qlonglong>(d));
        return d;
    }
    case JsonNode::Type::String:
        if (date.match(n.string()).hasMatch()) {
            QDate d = QDate::fromString(n.string(), Qt::ISODate);
            // Text shaped like a date must be one: "2024-02-30" stops the load instead of passing
            // as plain text.
            if (!d.isValid())
                throw TemplateError(file, n.place(),
                                    QStringLiteral("no such date %1").arg(n.string()));
            return d;
        }
        if (time.match(n.string()).hasMatch()) return QTime::fromString(n.string(), Qt::ISODate);
        return n.string();
    case JsonNode::Type::Object: {
        // "file" wins over "base64" when both are there. An object with neither as a string ends
        // at the throw below, as a list does.
        if (auto* f = n.member(QStringLiteral("file")); f && f->isString()) {
            QFile pic(dir.absoluteFilePath(f->string()));
            if (!pic.open(QIODevice::ReadOnly))
                throw TemplateError(file, f->place(),
                                    QStringLiteral("cannot read %1").arg(pic.fileName()));
            return pic.readAll();
        }
        if (auto* b = n.member(QStringLiteral("base64")); b && b->isString())
            return QByteArray::fromBase64(b->string().toLatin1());
        break;
    }
    case JsonNode::Type::Array:
        break;
    }
    throw TemplateError(
        file, n.place(),
        QStringLiteral("a value must be a number, text, true/false, null or a picture"));
}

} // namespace

ReportData loadFixture(const QString& path) {
    JsonNode root = readJsonFile(path);
    QDir dir = QFileInfo(path).absoluteDir();
    if (!root.isObject())
        throw TemplateError(path, root.place(),
                            QStringLiteral("a fixture is an object naming each dataset's rows"));
    ReportData out;
    for (auto& [name, node] : root.members()) {
        ReportDataset ds(name, {});
        const JsonNode* rows = &node;
        if (node.isObject()) {
            // Listing the fields fixes their order and makes them known even when there are no
            // rows or no row mentions them.
            if (auto* f = node.member(QStringLiteral("fields")); f && f->isArray())
                for (auto& field : f->items())
                    ds.addField(field.string());
            rows = node.member(QStringLiteral("rows"));
            // The node is an object here, so the list check fails and the error points at the
            // dataset's own place.
            if (!rows) rows = &node; // reported below
        }
        if (!rows->isArray())
            throw TemplateError(
                path, rows->place(),
                QStringLiteral("the rows of %1 must be a list of objects").arg(name));
        for (auto& row : rows->items()) {
            if (!row.isObject())
                throw TemplateError(path, row.place(), QStringLiteral("a row must be an object"));
            // The row starts with a cell for each field known so far, and a new name lengthens
            // both. After {"a": 1}, the row {"a": 2, "b": 3} puts b at index 1 and grows to two
            // cells; the first row keeps one cell and reads as nothing under b.
            std::vector<QVariant> values(static_cast<std::size_t>(ds.fields().size()));
            for (auto& [field, v] : row.members()) {
                auto at = static_cast<std::size_t>(ds.addField(field));
                if (at >= values.size()) values.resize(at + 1);
                values[at] = fixtureValue(v, path, dir);
            }
            ds.appendRow(std::move(values));
        }
        out.add(std::move(ds));
    }
    return out;
}

} // namespace zumraqa::reports
