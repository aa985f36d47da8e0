#pragma once

#include <QPointer>

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "shell/interaction.h"
#include "shell/ui/screen_dialog.h"

namespace zumraqa::shell {
class Session;
}

namespace zumraqa::shell::ui {

class QtInteraction;

// The screens of one subsystem by name: each made on first use and kept for the rest of the
// run, so that it shows again with the state it kept. Showing a screen by name asks the
// core first whether the logged-in user may open it (screenRefusal), whichever way the
// request came.
class ScreenRegistry {
public:
    using Make = std::function<ScreenDialog*()>;
    // Runs before each showing by name (e.g. the caption the main window gives a screen).
    using Prepare = std::function<void(ScreenDialog&)>;

    // Without a session source nothing is checked (a screen tested on its own); a source
    // that gives no session means nobody has logged in.
    explicit ScreenRegistry(Interaction& ui, std::function<const Session*()> session = {});
    ~ScreenRegistry();
    ScreenRegistry(const ScreenRegistry&) = delete;
    ScreenRegistry& operator=(const ScreenRegistry&) = delete;

    // Declares a screen; `shown` says whether show(name) and the interaction reach it (a
    // screen that is only a prompt, or that its owner shows its own way, is not).
    void add(const std::string& name, Make make, Prepare prepare = {}, bool shown = true);

    // The screen, made now if it was not yet.
    ScreenDialog& screen(const std::string& name);
    template <class T> T& get(const std::string& name) { return static_cast<T&>(screen(name)); }

    // Shows a screen by its name modally; Cancel after a refusal, empty for a name that is
    // not one of these.
    std::optional<Answer> show(const std::string& name);
    // Makes the screens answer the interaction's requests by name.
    void registerWith(QtInteraction& qt);
    // Destroys the screens made so far (those the parent window has not taken with it).
    void destroyAll();

private:
    struct Entry {
        Make make;
        Prepare prepare;
        bool shown = true;
        QPointer<ScreenDialog> made;
    };
    Interaction& m_ui;
    std::function<const Session*()> m_session;
    std::vector<std::string> m_order;
    std::map<std::string, Entry> m_entries;
};

} // namespace zumraqa::shell::ui
