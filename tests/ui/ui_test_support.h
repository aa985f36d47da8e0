#pragma once

#include <QApplication>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include "data/data_module.h"
#include "support/test_support.h"
#include "ui/db_grid.h"
#include "ui/guard.h"

using namespace Qt::StringLiterals;

namespace zumraqa::test {

// A real database and data module; engine failures that widgets report are collected
// instead of shown in a box.
struct UiTest : ::testing::Test {
    TestDatabase db;
    std::unique_ptr<data::DataModule> dm = db.dataModule();
    std::vector<std::string> errors;

    UiTest() {
        ui::setErrorHandler([this](QWidget*, const QString& m) { errors.push_back(m.toStdString()); });
    }
    ~UiTest() override { ui::setErrorHandler(nullptr); }

    // Accounts with these names (all customers), read anew by the accounts dataset.
    void addAccounts(const std::vector<std::string>& names) {
        for (auto& n : names) addAccount(dm->connection(), n, 8);
        dm->ABSTable_Accounts->open();
        dm->ABSTable_Accounts->refresh();
        dm->ABSTable_Accounts->first();
    }
};

// Shows a window and makes it the active one, so that focus moves as for a user.
inline void showActive(QWidget& w) {
    w.show();
    w.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
}

// Types text, Arabic included, into whichever widget has the focus as each key comes.
inline void typeText(const QString& text) {
    for (QChar c : text)
        QTest::sendKeyEvent(QTest::Click, QApplication::focusWidget(), Qt::Key(c.toUpper().unicode()), QString(c),
                            Qt::NoModifier);
}

// Enter in whichever widget has the focus; a grid's cell editor stores its text once the
// event loop has run.
inline void pressEnter() {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QCoreApplication::processEvents();
}

inline std::string cellText(const ui::DBGrid& grid, int row, int column) {
    return grid.model()->index(row, column).data().toString().toStdString();
}

inline void clickCell(ui::DBGrid& grid, int row, int column) {
    const QRect r = grid.visualRect(grid.model()->index(row, column));
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, r.center());
}

} // namespace zumraqa::test
