#pragma once

#include <QString>

#include <functional>
#include <map>

#include "shell/interaction.h"

class QWidget;

namespace zumraqa::shell::ui {

// The application title, the caption of plain message boxes.
QString applicationTitle();

// Messages and questions as right-to-left message boxes with the system's own texts;
// modal screens and code prompts come from the registered openers.
class QtInteraction : public Interaction {
public:
    explicit QtInteraction(QWidget* parent = nullptr) : m_parent(parent) {}
    void inform(const std::string& text) override;
    void warn(const std::string& text) override;
    void error(const std::string& text) override;
    Answer confirm(const std::string& text, Buttons buttons) override;
    Answer showModal(const std::string& screen) override;
    std::optional<std::string> askText(const std::string& prompt, bool secret) override;
    void progress(const std::string& caption, long long done, long long total) override;

    // How a screen is shown modally (by its name, e.g. "F_type_pay").
    void registerScreen(const std::string& name, std::function<Answer()> open) { m_screens[name] = std::move(open); }
    bool hasScreen(const std::string& name) const { return m_screens.count(name) > 0; }
    // How a code prompt is shown ("PasswordDlg1", "PasswordDlg"): the text typed, or none.
    void registerPrompt(const std::string& name, std::function<std::optional<std::string>()> ask) {
        m_prompts[name] = std::move(ask);
    }

private:
    QWidget* m_parent;
    std::map<std::string, std::function<Answer()>> m_screens;
    std::map<std::string, std::function<std::optional<std::string>()>> m_prompts;
};

} // namespace zumraqa::shell::ui
