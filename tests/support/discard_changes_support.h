#pragma once

// What the tests of closing a screen with typed changes share: a clicker answering the
// save-changes question as a user would, the three ways out of a screen, and the run of every
// way and answer over a table of screens.

#include "shell/interaction.h"
#include "shell/ui/screen_look.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>
#include <stdexcept>
#include <string>
#include <vector>

namespace zumraqa::test {

// Answers the program's message boxes as a user clicking them: the save-changes question
// with the button the case chooses, any other message with OK. Every text shown is kept.
class MessageClicker : public QObject {
public:
    MessageClicker() { qApp->installEventFilter(this); }
    ~MessageClicker() override { qApp->removeEventFilter(this); }

    void answerWith(shell::Answer a) {
        m_button = a == shell::Answer::Yes  ? QMessageBox::Yes
                   : a == shell::Answer::No ? QMessageBox::No
                                            : QMessageBox::Cancel;
    }
    std::vector<std::string> seen;

protected:
    bool eventFilter(QObject* watched, QEvent* e) override {
        auto* box = qobject_cast<QMessageBox*>(watched);
        if (!box || e->type() != QEvent::Show) return false;
        seen.push_back(box->text().toStdString());
        const QMessageBox::StandardButton b =
            box->text() == QString::fromUtf8(shell::ui::kSaveChangesQuestion) ? m_button
                                                                              : QMessageBox::Ok;
        QMetaObject::invokeMethod(
            box,
            [box, b] {
                if (QAbstractButton* button = box->button(b))
                    button->click();
                else
                    box->reject();
            },
            Qt::QueuedConnection);
        return false;
    }

private:
    QMessageBox::StandardButton m_button = QMessageBox::Cancel;
};

// The three ways out of a screen: its own close button, Escape, and the window's close box.
enum class Way { Button, Escape, CloseBox };

inline const char* wayName(Way w) {
    return w == Way::Button ? "button" : w == Way::Escape ? "Escape" : "close box";
}
inline const char* answerName(shell::Answer a) {
    return a == shell::Answer::Yes ? "Yes" : a == shell::Answer::No ? "No" : "Cancel";
}

// Leaves the screen that way (`button` names its close button) and lets the question that
// follows be answered.
inline void leave(QDialog& w, Way way, const char* button) {
    switch (way) {
    case Way::Button:
        if (auto* b = w.findChild<QAbstractButton*>(QString::fromUtf8(button)))
            b->click();
        else
            throw std::runtime_error(std::string("no control named ") + button);
        break;
    case Way::Escape:
        QTest::keyClick(&w, Qt::Key_Escape);
        break;
    case Way::CloseBox:
        w.close();
        break;
    }
    QApplication::processEvents();
}

// Types over the box's text as a user does, Arabic letters included; an empty text clears it.
inline void typeOver(QLineEdit& box, const QString& text) {
    box.setFocus();
    box.selectAll();
    if (text.isEmpty()) QTest::keyClick(&box, Qt::Key_Backspace);
    for (const QChar ch : text)
        QTest::sendKeyEvent(QTest::Click, &box, Qt::Key_unknown, QString(ch), Qt::NoModifier);
}

// One screen with something typed on it: how the old value is put back in the database, how
// the change is typed, where it is read back and which close button the screen has.
struct DiscardCase {
    const char* name;
    std::function<QDialog&()> window;
    std::function<void()> reset;
    std::function<void(QDialog&)> type;
    std::function<std::string()> stored;
    const char* closeButton;
    std::string typed;
};

// Every screen left every way with every answer: the question is asked once; Yes stores what
// was typed, No puts back `old`, Cancel keeps the screen open (and No, the second time, lets
// it go without storing).
inline void runDiscardCases(MessageClicker& clicker, const std::vector<DiscardCase>& cases,
                            const std::string& old) {
    for (const DiscardCase& s : cases) {
        for (Way way : {Way::Button, Way::Escape, Way::CloseBox}) {
            for (shell::Answer answer :
                 {shell::Answer::Yes, shell::Answer::No, shell::Answer::Cancel}) {
                SCOPED_TRACE(std::string(s.name) + ", " + wayName(way) + ", " + answerName(answer));
                s.reset();
                QDialog& w = s.window();
                w.show();
                w.activateWindow();
                ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
                s.type(w);
                clicker.seen.clear();
                clicker.answerWith(answer);
                leave(w, way, s.closeButton);
                EXPECT_EQ(clicker.seen, std::vector<std::string>{shell::ui::kSaveChangesQuestion});
                EXPECT_EQ(w.isVisible(), answer == shell::Answer::Cancel);
                EXPECT_EQ(s.stored(), answer == shell::Answer::Yes ? s.typed : old);
                if (w.isVisible()) {
                    // Still being typed: the second time, No lets the screen go.
                    clicker.answerWith(shell::Answer::No);
                    leave(w, Way::CloseBox, s.closeButton);
                    EXPECT_FALSE(w.isVisible());
                    EXPECT_EQ(s.stored(), old);
                }
            }
        }
    }
}

} // namespace zumraqa::test
