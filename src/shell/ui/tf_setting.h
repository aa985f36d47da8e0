#pragma once

#include "screen_dialog.h"
#include "ui/dataset_watch.h"

#include <functional>
#include <optional>
#include <string>

class QLineEdit;
class QPushButton;

namespace zumraqa::data {
class DataModule;
}

namespace zumraqa::shell {
class Session;
}

namespace zumraqa::shell::ui {

// User administration: the users and their rights (DM.ABSTable_users), the invoice types,
// and a way into the company information behind a code. Moving through the users here
// never changes who is logged in.
class TF_Setting : public ScreenDialog {
    Q_OBJECT

public:
    // `session` gives the logged-in user (the screen opens only after a login).
    TF_Setting(data::DataModule& dm, Interaction& ui, std::function<const Session*()> session,
               QWidget* parent = nullptr);

    static constexpr const char* kSaveQuestion = "Do You want to Save Data?";
    static constexpr const char* kSaved = "Save Data is Okay !!!!";
    static constexpr const char* kDeleteQuestion = "   هل تريد حذف المستحدم";
    static constexpr const char* kWrongCode = "Error on password ";

protected:
    void showEvent(QShowEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    // Closing with a user or an invoice type being typed asks whether to save it.
    void done(int r) override;

private:
    void append();
    void edit();
    void save();
    bool postUser();
    void cancel();
    void remove();
    void openCompanyInfo();
    void passwordTyped();
    void usersChanged(data::DatasetEvent ev);
    bool editing() const;

    data::DataModule& m_dm;
    Interaction& m_ui;
    std::function<const Session*()> m_session;
    QLineEdit* m_password;
    QPushButton* m_infoCompany;
    zumraqa::ui::DatasetWatch m_usersWatch;
    // A new password typed for the row being edited goes with the post of that row,
    // whichever action posts it.
    std::optional<std::string> m_posting;
    bool m_written = false;
};

} // namespace zumraqa::shell::ui
