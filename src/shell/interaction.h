#pragma once

#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace zumraqa::shell {

enum class Answer { Ok, Cancel, Yes, No };
// YesNoCancel: save the changes (Yes), drop them (No) or stay (Cancel).
enum class Buttons { YesNo, OkCancel, YesNoCancel };

// How core operations talk to the user: messages, questions, modal screens and text
// prompts. The desktop shows real dialogs, the command line answers from its options and
// tests answer from a script.
class Interaction {
public:
    virtual ~Interaction() = default;
    virtual void inform(const std::string& text) = 0;
    virtual void warn(const std::string& text) = 0;
    virtual void error(const std::string& text) = 0;
    virtual Answer confirm(const std::string& text, Buttons buttons = Buttons::YesNo) = 0;
    // Shows a screen modally; pickers leave their choice as the current row of a shared
    // dataset and return Ok, or return Cancel.
    virtual Answer showModal(const std::string& screen) = 0;
    // Asks for a text (a code, a password); empty optional when the user cancels.
    virtual std::optional<std::string> askText(const std::string& prompt, bool secret = false) = 0;
    // Long work: called with done/total; total 0 ends the progress display.
    virtual void progress(const std::string& caption, long long done, long long total) {}
};

// A question the command line had no option to answer.
class UnansweredQuestion : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Answers from a script and records every text shown, for tests.
class ScriptedInteraction : public Interaction {
public:
    struct Shown {
        std::string kind; // inform, warn, error, confirm, modal, ask
        std::string text;
    };

    void inform(const std::string& text) override { m_shown.push_back({"inform", text}); }
    void warn(const std::string& text) override { m_shown.push_back({"warn", text}); }
    void error(const std::string& text) override { m_shown.push_back({"error", text}); }
    Answer confirm(const std::string& text, Buttons buttons) override;
    Answer showModal(const std::string& screen) override;
    std::optional<std::string> askText(const std::string& prompt, bool secret) override;

    // Queue the answers in the order the questions come.
    void answer(Answer a) { m_answers.push_back(a); }
    void answerText(std::optional<std::string> t) { m_texts.push_back(std::move(t)); }
    // What a modal screen does when shown (move a shared dataset, then return Ok/Cancel).
    void onModal(const std::string& screen, std::function<Answer()> f) { m_modals[screen] = std::move(f); }

    const std::vector<Shown>& shown() const { return m_shown; }
    std::vector<std::string> texts(const std::string& kind) const;
    bool saw(const std::string& text) const;
    void clear() { m_shown.clear(); }

private:
    std::vector<Shown> m_shown;
    std::deque<Answer> m_answers;
    std::deque<std::optional<std::string>> m_texts;
    std::map<std::string, std::function<Answer()>> m_modals;
};

} // namespace zumraqa::shell
