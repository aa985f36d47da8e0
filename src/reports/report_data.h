#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace zumraqa::data {
class Dataset;
}

namespace zumraqa::reports {

// A report dataset: rows under the field names the templates use. A band over it prints
// every row; objects outside its band read its current row.
class ReportDataset {
public:
    ReportDataset() = default;
    ReportDataset(QString name, QStringList fields)
        : m_name(std::move(name)), m_fields(std::move(fields)) {}

    const QString& name() const { return m_name; }
    const QStringList& fields() const { return m_fields; }
    // Field names are matched as written, then regardless of case, as templates expect.
    int fieldIndex(const QString& field) const;
    qsizetype rowCount() const { return static_cast<qsizetype>(m_rows.size()); }
    QVariant value(qsizetype row, int field) const;
    // The row read by objects that are not in a band over this dataset.
    qsizetype currentRow() const { return m_current; }
    void setCurrentRow(qsizetype row) { m_current = row; }

    // Adds a row; values are matched to fields by position.
    void appendRow(std::vector<QVariant> values) { m_rows.push_back(std::move(values)); }
    // Adds a field (all earlier rows hold nothing in it) and returns its index.
    int addField(const QString& field);

private:
    QString m_name;
    QStringList m_fields;
    std::vector<std::vector<QVariant>> m_rows;
    qsizetype m_current = 0;
};

// The datasets of one report run, by the names its template uses.
class ReportData {
public:
    void add(ReportDataset ds);
    const ReportDataset* dataset(const QString& name) const;
    std::vector<QString> names() const;
    // A title for this run in place of the template's (the preview's caption, the PDF's title);
    // empty: the template's.
    void setTitle(QString title) { m_title = std::move(title); }
    const QString& title() const { return m_title; }

private:
    std::map<QString, ReportDataset> m_sets;
    QString m_title;
};

// A field published under another name (for example CompanyName as "الشركة").
struct PublishedField {
    QString name;
    std::string field;
};

enum class RowScope { AllRows, CurrentRow };

// Reads a data-module dataset into a report dataset: its rows (or its current row) under
// the published names, every field under its own name when none are given. The dataset's
// current row is where it was before.
ReportDataset adaptDataset(const QString& name, data::Dataset& ds, RowScope scope,
                           const std::vector<PublishedField>& fields = {});

// A stored date ("YYYY-MM-DD") as a report value: the date, or nothing when the text is none.
QVariant dateValue(const std::string& isoDate);

// The company-information dataset every letterhead prints: frxDBinfoCompany over infoCompany.
ReportDataset companyInfoDataset(data::Dataset& infoCompany);

// Reads a fixture: a JSON object naming each dataset's rows, {"frxd_z": [{"items": ...}]}, or
// {"frxd_z": {"fields": [...], "rows": [...]}}. Texts "YYYY-MM-DD" are dates, "HH:MM:SS"
// times; {"file": "logo.png"} (beside the fixture) or {"base64": "..."} are pictures.
ReportData loadFixture(const QString& path);

} // namespace zumraqa::reports
