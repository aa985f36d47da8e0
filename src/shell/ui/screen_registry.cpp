/*
 * Keeps a subsystem's dialogs by name, creating each when it is first needed. Showing by name
 * checks the user's rights, fetches or makes the dialog, runs its prepare step and then shows it
 * modally. Fetching a dialog through screen or get does neither the check nor the prepare step.
 */
#include "screen_registry.h"

#include <stdexcept>

#include "qt_interaction.h"
#include "shell/session.h"

namespace zumraqa::shell::ui {

ScreenRegistry::ScreenRegistry(Interaction& ui, std::function<const Session*()> session)
    : m_ui(ui), m_session(std::move(session)) {}

ScreenRegistry::~ScreenRegistry() { destroyAll(); }

void ScreenRegistry::add(const std::string& name, Make make, Prepare prepare, bool shown) {
    // A name added again replaces its entry but keeps its first place in the order.
    if (!m_entries.count(name)) m_order.push_back(name);
    m_entries[name] = Entry{std::move(make), std::move(prepare), shown, nullptr};
}

ScreenDialog& ScreenRegistry::screen(const std::string& name) {
    auto it = m_entries.find(name);
    if (it == m_entries.end()) throw std::logic_error("no screen " + name);
    // The QPointer turns null when the dialog is deleted elsewhere, such as by its parent, and the
    // screen is then made afresh.
    if (!it->second.made) it->second.made = it->second.make();
    return *it->second.made;
}

std::optional<Answer> ScreenRegistry::show(const std::string& name) {
    auto it = m_entries.find(name);
    if (it == m_entries.end() || !it->second.shown) return std::nullopt;
    if (m_session) {
        // Checked before the dialog is made, so a refused user does not cause it to be built.
        if (const std::string refusal = screenRefusal(m_session(), name); !refusal.empty()) {
            m_ui.warn(refusal);
            return Answer::Cancel;
        }
    }
    ScreenDialog& s = screen(name);
    if (it->second.prepare) it->second.prepare(s);
    return s.showModal();
}

void ScreenRegistry::registerWith(QtInteraction& qt) {
    // Only names marked shown are registered, so show returns a value and can be dereferenced.
    for (const std::string& name : m_order)
        if (m_entries[name].shown) qt.registerScreen(name, [this, name] { return *show(name); });
}

void ScreenRegistry::destroyAll() {
    for (const std::string& name : m_order) {
        // Null for a screen not made or already deleted, and deleting null does nothing.
        delete m_entries[name].made.data();
        m_entries[name].made = nullptr;
    }
}

} // namespace zumraqa::shell::ui
