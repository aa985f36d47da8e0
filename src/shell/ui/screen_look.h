#pragma once

// Small pieces of look the screens draw alike.

#include "shell/interaction.h"

#include <QProxyStyle>
#include <initializer_list>

class QApplication;
class QWidget;
class QIcon;
class QPainter;

namespace zumraqa::data {
class Dataset;
}

namespace zumraqa::shell::ui {

// Draws captions whole: an underlined accelerator letter inside an Arabic word would break
// the word's joined letters apart. The accelerators still work with Alt.
class WholeWordMenuStyle : public QProxyStyle {
public:
    using QProxyStyle::QProxyStyle;
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returnData) const override;
};

// The program's look, set once by the program and by the tests that show its screens: right to
// left, the Fusion style, captions whole.
void applyScreenLook(QApplication& app);

// What an editing screen does as it closes: with a row of the datasets being edited it asks
// whether to save the changes; Yes posts them, No cancels them, Cancel keeps the screen open.
// False when the screen is to stay open (also when a post is refused).
bool settleEdits(QWidget* screen, Interaction& ui, std::initializer_list<data::Dataset*> datasets);
extern const char* const kSaveChangesQuestion;

// Moves a window whose frame reaches outside the screen's free area back inside it, shrinking
// it to the area when it is larger; a maximised, full-screen or minimised window is left alone.
// Window managers place and frame a window in their own time, so callers run it once the
// window is shown or restored (see followPlacement).
void keepWindowInsideScreen(QWidget* window);
// Keeps `window` inside the screen while the window manager places it: on each showing and
// each return from maximised, and for the moves and resizes of the second that follows.
void followPlacement(QWidget* window);

// An open (green) or a closed (red) padlock on a 24 x 24 picture, as the post buttons show
// whether the document is posted.
void drawPadlock(QPainter& p, bool closed);
QIcon padlock(bool closed);

} // namespace zumraqa::shell::ui
