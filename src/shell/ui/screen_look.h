#pragma once

// Small pieces of look the screens draw alike.

#include <QProxyStyle>

class QIcon;
class QPainter;

namespace zumraqa::shell::ui {

// Draws menu captions whole: an underlined accelerator letter inside an Arabic word would
// break the word's joined letters apart. The accelerators still work.
class WholeWordMenuStyle : public QProxyStyle {
public:
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returnData) const override;
};

// An open (green) or a closed (red) padlock on a 24 x 24 picture, as the post buttons show
// whether the document is posted.
void drawPadlock(QPainter& p, bool closed);
QIcon padlock(bool closed);

} // namespace zumraqa::shell::ui
