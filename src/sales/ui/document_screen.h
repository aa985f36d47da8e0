#pragma once

// Pieces the invoice screens (sales and supply) build alike: captions and buttons, the
// padlock of the post button, Enter posting a typed line, the day panel, the barcode page
// and the scaffold of the returns panel.

#include "shell/ui/screen_look.h"
#include "ui/dataset_model.h"

#include <QString>
#include <functional>
#include <initializer_list>
#include <vector>

class QAction;
class QCheckBox;
class QEvent;
class QGridLayout;
class QHBoxLayout;
class QIcon;
class QKeySequence;
class QLabel;
class QLineEdit;
class QMenu;
class QObject;
class QPushButton;
class QSpinBox;
class QTabWidget;
class QVBoxLayout;
class QWidget;

namespace zumraqa::data {
class DataSource;
}
namespace zumraqa::ui {
class DBGrid;
}

namespace zumraqa::sales::ui {

using GridColumns = std::vector<zumraqa::ui::DatasetModel::Column>;

// A caption; named when `name` is given.
QLabel* label(const QString& text, QWidget* parent, const QString& name = {});

// A push button that never turns into the dialog's default button.
QPushButton* button(const QString& name, const QString& caption, QWidget* parent);

// Shows a keyboard shortcut on its button, small, at the end of the caption; the button
// keeps its caption and grows to hold both. Nothing for a missing button or an empty key.
void showKey(QPushButton* b, const QKeySequence& key);
// The buttons of `screen` that show a key made wide enough for caption and key in the font
// and style they are shown with; for the screen's showEvent.
void fitKeyTags(QWidget* screen);

// A menu item owned by `owner`, added to `menu` when there is one.
QAction* menuAction(QObject* owner, const QString& name, const QString& caption, QMenu* menu);

// An open or a closed padlock for the post button.
using shell::ui::padlock;

// The invoice header's area: captioned boxes in a grid, and at its left the side panel of
// the header's buttons. Built in that order, so that Tab follows it.
struct HeaderArea {
    HeaderArea(QWidget* screen, int boxWidth);
    // A box and its caption at a row and a column of pairs; the boxes' columns share the width.
    void put(int row, int column, const QString& caption, QWidget* box);
    // The empty side panel, to make its buttons in.
    QWidget* side();
    // The side panel's buttons, top to bottom, then the panel set beside the grid, wide enough
    // for its longest caption.
    void finishSide(std::initializer_list<QPushButton*> buttons);

    QWidget* area = nullptr;
    QHBoxLayout* row = nullptr;
    QGridLayout* grid = nullptr;
    int boxWidth = 0;
    QWidget* sidePanel = nullptr;
};

// The on/off switch of the bottom bar ("asf"), on at the start: its caption follows it, and
// `toggled` enables or disables what it switches.
QPushButton* onOffSwitch(QWidget* bar, const std::function<void(bool on)>& toggled);

// Opens the screen maximised by the window manager, so that its frame and title bar are
// counted; for its showEvent.
void maximise(QWidget* screen);

// The Enter key in a grid of lines, for the event filter of `screen`: Enter in a cell editor
// stores the cell and then runs `post` (the line posted with the totals it rewrites); Enter on
// a row being typed with no editor open runs `post` too. Cell editors are watched by `screen`
// as they appear, after the grid's own delegate, so that their Enter comes here first. The
// grid and its viewport must be watched by `screen`. True when the event was taken.
bool enterPostsRow(QWidget* screen, zumraqa::ui::DBGrid* grid, QObject* watched, QEvent* e,
                   const std::function<void()>& post);

// The barcode page: the scanner's picture, the quantity caption, the barcode box and the
// piece-price box, one under the other.
struct BarcodePage {
    QWidget* page = nullptr;
    QVBoxLayout* layout = nullptr;
    QLineEdit* search = nullptr;
    QCheckBox* piecePrice = nullptr;
};
BarcodePage makeBarcodePage(QWidget* screen);

// The quantity box of the barcode page: 1 to 1000, centred.
QSpinBox* quantityBox(QWidget* page);

// The day panel: on its first page what `aboveGrid` puts there, the grid of the invoices over
// `invoices` and the day's code under it; on its second the page `barcodePage` makes.
// `head` puts what stands above the pages. Built in that order, so that Tab follows it.
struct DayPanel {
    QWidget* panel = nullptr;
    QTabWidget* pages = nullptr;
    zumraqa::ui::DBGrid* grid = nullptr;
};
DayPanel makeDayPanel(QWidget* screen, data::DataSource* invoices, GridColumns columns,
                      data::DataSource* dayCode,
                      const std::function<void(QWidget* panel, QVBoxLayout* layout)>& head,
                      const std::function<void(QWidget* page, QVBoxLayout* layout)>& aboveGrid,
                      const std::function<QWidget*()>& barcodePage);

// The returns panel: the strip of its buttons (laid out by the screen in `buttons`), then the
// pages of the returns list and of the shown return's lines.
struct ReturnsPanel {
    QWidget* panel = nullptr;
    QVBoxLayout* layout = nullptr;
    QWidget* strip = nullptr;
    QGridLayout* buttons = nullptr;
    QTabWidget* pages = nullptr;
    zumraqa::ui::DBGrid* list = nullptr;
    zumraqa::ui::DBGrid* lines = nullptr;
};
// The panel and its empty strip.
ReturnsPanel makeReturnsPanel(QWidget* screen, const QString& name);
// The strip's buttons kept wide enough for their captions, then the two pages.
void addReturnPages(ReturnsPanel& p, data::DataSource* returns, GridColumns listColumns,
                    const QString& listCaption, data::DataSource* lines, GridColumns lineColumns);

} // namespace zumraqa::sales::ui
