#pragma once

// Screen tests that answer a modal window once the event loop shows it.

#include <QApplication>
#include <QDialog>
#include <QString>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <gtest/gtest.h>

namespace zumraqa::test {

// Runs `act` on the modal window once it is up; another window (or none) is a failure, and is
// rejected so that the test goes on.
inline void whenModal(const char* name, std::function<void(QWidget&)> act) {
    QTimer::singleShot(0, [name, act] {
        QWidget* w = QApplication::activeModalWidget();
        if (!w || w->objectName() != QString::fromUtf8(name)) {
            ADD_FAILURE() << name << " is not the modal window";
            if (w) static_cast<QDialog*>(w)->reject();
            return;
        }
        act(*w);
    });
}

} // namespace zumraqa::test
