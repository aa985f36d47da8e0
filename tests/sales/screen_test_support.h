#pragma once

// What the tests of the sales and supply screens share: finding controls by name, typing as a
// keyboard does, reading grid titles, saving grabs, and the fixture's items and item finder.

#include "data/data_module.h"
#include "shell/interaction.h"
#include "support/test_support.h"
#include "ui/db_grid.h"

#include <QDir>
#include <QStringList>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

#include <initializer_list>

namespace screen_test {

inline QString u8(const char* s) { return QString::fromUtf8(s); }

// Saves a picture of `w` as grabs/<name>.png, to look at after a change.
inline void grab(QWidget& w, const char* name) {
    QDir().mkpath(QStringLiteral(ZUMRAQA_GRAB_DIR));
    ASSERT_TRUE(w.grab().save(QStringLiteral(ZUMRAQA_GRAB_DIR "/%1.png").arg(QString::fromUtf8(name))));
}

// The child control of that name; a failure when there is none.
template <class T = QWidget> T* child(QWidget& w, const char* name) {
    T* c = w.findChild<T*>(QString::fromUtf8(name));
    EXPECT_NE(c, nullptr) << name;
    return c;
}

// Types text as a keyboard would, Arabic digits included.
inline void typeText(QWidget* w, const QString& text) {
    for (const QChar ch : text)
        QTest::sendKeyEvent(QTest::Click, w, Qt::Key_unknown, QString(ch), Qt::NoModifier);
}

// A grid's column titles, "(hidden)" for a hidden column.
inline QStringList titles(zumraqa::ui::DBGrid* g) {
    QStringList t;
    for (int c = 0; c < g->model()->columnCount(); ++c)
        t << (g->isColumnHidden(c) ? QStringLiteral("(hidden)") : g->model()->headerData(c, Qt::Horizontal).toString());
    return t;
}

inline QStringList list(std::initializer_list<const char*> texts) {
    QStringList l;
    for (const char* t : texts)
        l << u8(t);
    return l;
}

// The two items the screen tests sell and buy: 111, a pencil, and 222, a notebook.
inline void addItems(zumraqa::data::DataModule& dm) {
    zumraqa::test::exec(dm.connection(),
                        "INSERT INTO ITEMS (ID_ITEM, ITEM, PRICE_ONE, PRICE_BOX, Rate, UNIT_ONE, UNIT_BOX, CAP) VALUES "
                        "('111', 'قلم رصاص', 1.5, 15, 1, 1, 2, 12), ('222', 'دفتر مدرسي', 4, 40, 3, 1, 2, 10)");
}

// The item finder, when it opens, answers with item 222 chosen.
inline void finderChoosesNotebook(zumraqa::shell::ScriptedInteraction& ui, zumraqa::data::DataModule& dm) {
    ui.onModal("F_QUERY_FIND_ITEM", [&dm] {
        auto& q = *dm.ABSQuery_FIND_ITEM_byname;
        q.close();
        q.open();
        q.locate("ID_ITEM", zumraqa::data::Value("222"));
        return zumraqa::shell::Answer::Ok;
    });
}

// Shows the screen and waits until it is the active window; false when it never is.
inline bool showActive(QWidget* screen) {
    screen->show();
    screen->activateWindow();
    return QTest::qWaitForWindowActive(screen);
}

} // namespace screen_test
