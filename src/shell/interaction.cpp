/*
 * Plays back answers queued beforehand, taking them from the front in the order the questions
 * come. Each question is recorded before its answer is looked up, so the log also holds the one
 * that ended in UnansweredQuestion.
 */
#include "interaction.h"

namespace zumraqa::shell {

Answer ScriptedInteraction::confirm(const std::string& text, Buttons) {
    m_shown.push_back({"confirm", text});
    if (m_answers.empty()) throw UnansweredQuestion("no scripted answer for: " + text);
    Answer a = m_answers.front();
    m_answers.pop_front();
    return a;
}

Answer ScriptedInteraction::showModal(const std::string& screen) {
    m_shown.push_back({"modal", screen});
    auto it = m_modals.find(screen);
    // Unlike queued answers, a screen's handler stays registered after use, so the same screen can
    // be shown repeatedly.
    if (it == m_modals.end()) throw UnansweredQuestion("no scripted screen: " + screen);
    return it->second();
}

std::optional<std::string> ScriptedInteraction::askText(const std::string& prompt, bool) {
    m_shown.push_back({"ask", prompt});
    if (m_texts.empty()) throw UnansweredQuestion("no scripted text for: " + prompt);
    auto t = m_texts.front();
    m_texts.pop_front();
    return t;
}

std::vector<std::string> ScriptedInteraction::texts(const std::string& kind) const {
    std::vector<std::string> out;
    for (auto& s : m_shown)
        if (s.kind == kind) out.push_back(s.text);
    return out;
}

bool ScriptedInteraction::saw(const std::string& text) const {
    for (auto& s : m_shown)
        if (s.text == text) return true;
    return false;
}

} // namespace zumraqa::shell
