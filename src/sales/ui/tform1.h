#pragma once

#include "shell/ui/screen_dialog.h"

#include <memory>

namespace zumraqa::data {
class Connection;
class QueryDataset;
} // namespace zumraqa::data

namespace zumraqa::sales::ui {

// The invoice view: one invoice's header boxes and its lines, from a query of its own.
class TForm1 : public shell::ui::ScreenDialog {
    Q_OBJECT

public:
    explicit TForm1(data::Connection& c, QWidget* parent = nullptr);
    ~TForm1() override;
    // Reads invoice `id` into the view (the caller then shows it).
    void showInvoice(std::int64_t id);
    data::QueryDataset& query() { return *m_query; }

private:
    data::QueryDataset* m_query;
};

} // namespace zumraqa::sales::ui
