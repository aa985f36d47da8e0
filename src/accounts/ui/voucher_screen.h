#pragma once

#include "accounts/vouchers.h"
#include "shell/ui/screen_dialog.h"
#include "ui/dataset_watch.h"

#include <QString>
#include <functional>
#include <memory>
#include <optional>

class QAction;
class QCheckBox;
class QGridLayout;
class QHBoxLayout;
class QLabel;
class QMenu;
class QMenuBar;
class QPushButton;

namespace zumraqa::data {
class DataModule;
}
namespace zumraqa::shell {
class Session;
}
namespace zumraqa::ui {
class DBEdit;
class DBGrid;
class DBText;
} // namespace zumraqa::ui

namespace zumraqa::accounts::ui {

// What the receipt and payment screens share: the voucher's boxes with their captions, its
// grid, the buttons that run the operations of the vouchers core, the file menu, posting by
// an administrator, and the preview of the voucher after it is saved. Each screen states only
// what differs (captions, the grid's editing, the short-cuts, the totals or the clock, the
// list and the export).
class VoucherScreen : public shell::ui::ScreenDialog {
    Q_OBJECT

public:
    ~VoucherScreen() override;

    Vouchers& vouchers() { return *m_vouchers; }
    // Runs an operation of the core; false when it failed or was refused by an exception.
    bool run(const std::function<void()>& op);

    void append();
    void edit();
    void save();
    void cancel();
    // Save without its question, as closing the screen saves after its own question; true
    // when the voucher was stored.
    bool saveAnswered();
    void remove();
    void post();
    void print();

protected:
    // The captions of one screen.
    struct Captions {
        QString date, payType, account, accountNo, amount, notes, preview;
    };

    VoucherScreen(data::DataModule& dm, shell::Interaction& ui, VoucherKind kind,
                  std::function<const shell::Session*()> session, const QString& name,
                  const QString& caption, const Captions& captions, QWidget* parent);

    // Builds the window; the screen's own buttons go after the shared ones on the toolbar,
    // and `bottom` fills the bottom bar.
    void build(const std::function<void(QHBoxLayout* toolbar)>& ownButtons,
               const std::function<void(QWidget* bar, QHBoxLayout* layout)>& bottom);

    QPushButton* toolButton(const QString& name, const QString& caption, std::function<void()> op);
    // After a stored save: the screen's own step (focus), then the preview when ticked.
    virtual void saved() {}
    // The amount box was left for `now`, another control of the screen.
    virtual void amountLeft(QWidget* now) { (void)now; }

    void showEvent(QShowEvent* e) override;
    // Closing with a voucher being typed asks whether to save it: Yes saves as Save does, No
    // drops it as Cancel does, Cancel (or a refused save) keeps the screen open.
    void done(int r) override;
    void contextMenuEvent(QContextMenuEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

    data::DataModule& m_dm;
    shell::Interaction& m_ui;
    VoucherKind m_kind;
    std::function<const shell::Session*()> m_session;
    std::unique_ptr<Vouchers> m_vouchers;
    Captions m_captions;

    zumraqa::ui::DBGrid* m_grid = nullptr;
    zumraqa::ui::DBEdit* m_number = nullptr;
    zumraqa::ui::DBEdit* m_date = nullptr;
    zumraqa::ui::DBEdit* m_payType = nullptr;
    zumraqa::ui::DBEdit* m_accountName = nullptr;
    zumraqa::ui::DBEdit* m_accountNo = nullptr;
    zumraqa::ui::DBEdit* m_amount = nullptr;
    zumraqa::ui::DBEdit* m_notes = nullptr;
    zumraqa::ui::DBEdit* m_user = nullptr;
    zumraqa::ui::DBText* m_words = nullptr;
    QCheckBox* m_preview = nullptr;
    QPushButton* m_append = nullptr;
    QPushButton* m_post = nullptr;
    QMenu* m_popup = nullptr;
    QMenuBar* m_menuBar = nullptr;

private:
    QWidget* buildBoxes();
    void buildMenuBar();
    void showVoucherState();
    bool isAdmin() const;
    void takeAccountNumber();
    bool store(bool ask);

    zumraqa::ui::DatasetWatch m_watch;
    std::optional<bool> m_lockShown;
    QMetaObject::Connection m_focusWatch;
    bool m_built = false;
};

// A small picture for the icon-only buttons and the padlock of the post button.
QIcon voucherIcon(const QString& which);

} // namespace zumraqa::accounts::ui
