/*
 * Starts the desktop program and runs its event loop. Command-line options are put into the
 * settings first, because the path they give is what a running instance is compared with. The
 * database is then opened, with dialogs answering the start-up's questions, and its connection
 * moves into the data module that the window and the screens share. The locals in main are
 * declared in order of dependence: they are destroyed in reverse, so each one can still reach what
 * it refers to.
 */
#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QInputDialog>
#include <QLabel>
#include <QMainWindow>
#include <QMessageBox>
#include <QProgressDialog>
#include <QPushButton>
#include <QDialog>
#include <QElapsedTimer>
#include <QEvent>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>

#include "app_screens.h"
#include "read_bursts.h"
#include "startup.h"
#include "data/data_module.h"
#include "data/errors.h"
#include "shell/database_setup.h"
#include "demo/demo_database.h"
#include "shell/settings.h"
#include "shell/ui/qt_interaction.h"
#include "shell/ui/screen_look.h"
#include "shell/ui/single_instance.h"
#include "shell/ui/tf_main.h"

namespace {

using namespace zumraqa;

QString q(const std::string& s) { return QString::fromStdString(s); }

// The start-up's questions as right-to-left dialogs.
class StartupDialogs final : public app::StartupDialogs {
public:
    explicit StartupDialogs(QString title) : m_title(std::move(title)) {}

    void demoCreated(const std::string& path, const demo::DemoSummary& summary) override {
        QString text = QStringLiteral("أنشئت قاعدة بيانات تجريبية / A demo database was created:\n") + q(path) +
                       QStringLiteral("\n\n");
        for (auto& u : summary.users)
            text += q(u.name) + QStringLiteral(" / ") + q(u.password) + QStringLiteral("  (") + q(u.role) +
                    QStringLiteral(")\n");
        QMessageBox::information(nullptr, m_title, text);
    }
    Choice cannotOpen(const std::string& message) override {
        QMessageBox box(QMessageBox::Critical, m_title, q(message));
        box.setLayoutDirection(Qt::RightToLeft);
        auto* create = box.addButton(QStringLiteral("قاعدة بيانات جديدة / New database"), QMessageBox::AcceptRole);
        auto* other = box.addButton(QStringLiteral("فتح ملف آخر / Open another file"), QMessageBox::ActionRole);
        box.addButton(QStringLiteral("خروج / Quit"), QMessageBox::RejectRole);
        box.exec();
        // The Quit button is not compared: a box closed in any other way falls through to the same
        // answer, so no new or other file is chosen by accident.
        if (box.clickedButton() == create) return Choice::NewDatabase;
        if (box.clickedButton() == other) return Choice::OtherFile;
        return Choice::Quit;
    }
    std::string newDatabasePath(const std::string& folder) override {
        // The core refuses a path where a file is; the dialog does not offer to replace one.
        return QFileDialog::getSaveFileName(nullptr, QStringLiteral("قاعدة بيانات جديدة / New database"), q(folder),
                                            QStringLiteral("Zumraqa database (*.db)"), nullptr,
                                            QFileDialog::DontConfirmOverwrite)
            .toStdString();
    }
    std::optional<std::pair<std::string, std::string>> firstAdministrator() override {
        bool ok = false;
        const QString admin = QInputDialog::getText(nullptr, QStringLiteral("مدير النظام / Administrator"),
                                                    QStringLiteral("اسم المستخدم / User name:"), QLineEdit::Normal,
                                                    QStringLiteral("admin"), &ok);
        // A blank name counts as giving up, like Cancel. The name is trimmed, so " admin " becomes
        // "admin"; the password is passed on as typed, since a space may be part of it.
        if (!ok || admin.trimmed().isEmpty()) return std::nullopt;
        const QString pw = QInputDialog::getText(nullptr, QStringLiteral("مدير النظام / Administrator"),
                                                 QStringLiteral("كلمة المرور / Password:"), QLineEdit::Password,
                                                 QString(), &ok);
        if (!ok || pw.isEmpty()) return std::nullopt;
        return std::pair{admin.trimmed().toStdString(), pw.toStdString()};
    }
    std::string otherFile(const std::string& folder) override {
        return QFileDialog::getOpenFileName(nullptr, QStringLiteral("فتح / Open"), q(folder)).toStdString();
    }
    void error(const std::string& message) override {
        // The message also goes to stderr, so a start from a terminal leaves a trace of it after
        // the box is closed.
        std::fprintf(stderr, "zumraqa: %s\n", message.c_str());
        QMessageBox box(QMessageBox::Critical, m_title, q(message));
        box.setLayoutDirection(Qt::RightToLeft);
        box.exec();
    }

private:
    QString m_title;
};

} // namespace

// With ZUMRAQA_STARTUP_PROBE set, the program reports how long it took to paint the login
// dialog and ends there: the start-up benchmark runs it that way.
class StartupProbe : public QObject {
public:
    explicit StartupProbe(QElapsedTimer& clock) : m_clock(clock) {}
    // Installed on the application, this filter sees an event before the object it is meant for.
    // The clock is therefore read when the first paint of F_LOGIN is about to be delivered. Other
    // events pass on unchanged.
    bool eventFilter(QObject* watched, QEvent* e) override {
        if (e->type() == QEvent::Paint && watched->objectName() == QStringLiteral("F_LOGIN")) {
            std::fprintf(stderr, "login shown after %lld ms\n", static_cast<long long>(m_clock.elapsed()));
            // _Exit runs no destructors and need not flush the C streams, so the line is flushed
            // by hand first.
            std::fflush(stderr);
            std::_Exit(0);
        }
        return false;
    }

private:
    QElapsedTimer& m_clock;
};

int main(int argc, char** argv) {
    QElapsedTimer startClock;
    // The clock starts before QApplication is built, so that the probe's figure includes the
    // toolkit's own start.
    startClock.start();
    QApplication app(argc, argv);
    std::unique_ptr<StartupProbe> probe;
    if (qEnvironmentVariableIsSet("ZUMRAQA_STARTUP_PROBE")) {
        probe = std::make_unique<StartupProbe>(startClock);
        app.installEventFilter(probe.get());
    }
    app.setApplicationName(QStringLiteral("zumraqa"));
    shell::ui::applyScreenLook(app);
    const QString title = shell::ui::applicationTitle();
    app.setApplicationDisplayName(title);

    shell::Settings settings = shell::Settings::load();
    const QStringList args = app.arguments();
    // The bound i + 1 < size guarantees that args[i + 1] exists. With three arguments, i stops at
    // 1, so an option standing last has no value and is passed over.
    for (int i = 1; i + 1 < args.size(); ++i) {
        if (args[i] == QStringLiteral("--database")) {
            settings.setDatabasePath(args[i + 1].toStdString());
        } else if (args[i] == QStringLiteral("--key-file")) {
            settings.setKeyFile(args[i + 1].toStdString());
        }
    }

    shell::ui::SingleInstance instance(shell::ui::SingleInstance::defaultName());
    // This comes before the database is opened: a second start on the same file ends here with 0,
    // and one on a different file ends with 1 after a message.
    const auto running = instance.notifyRunning(q(settings.databasePath()));
    if (running.running) {
        if (running.otherDatabase.isEmpty()) return 0; // the running one comes forward on the same file
        const QString message = shell::ui::SingleInstance::otherFileMessage(q(settings.databasePath()),
                                                                            running.otherDatabase);
        std::fprintf(stderr, "zumraqa: %s\n", message.toUtf8().constData());
        QMessageBox::warning(nullptr, title, message);
        return 1;
    }
    instance.listen();

    StartupDialogs dialogs(title);
    // A file from an earlier version gets its missing indexes once: say so meanwhile.
    std::unique_ptr<QProgressDialog> wait;
    auto conn = app::openAtStart(settings, dialogs, [&wait](int done, int total) {
        // The dialog is made by the first progress call, so a start that reports no progress shows
        // none. The empty button text leaves out a Cancel button, and a minimum duration of 0
        // drops Qt's usual delay before showing.
        if (!wait) {
            wait = std::make_unique<QProgressDialog>(
                QStringLiteral("تجهيز قاعدة البيانات للسرعة... / Preparing the database for speed..."), QString(), 0,
                total);
            wait->setLayoutDirection(Qt::RightToLeft);
            wait->setMinimumDuration(0);
            wait->setWindowModality(Qt::ApplicationModal);
        }
        wait->setValue(done);
        // The main event loop is not running yet, so without this call the dialog would not be
        // repainted while the work goes on.
        QCoreApplication::processEvents();
    });
    wait.reset();
    if (!conn) return 1;
    // The path is read from the connection, as the dialogs may have changed it since the start. It
    // must be read before the move below, which leaves conn null.
    instance.setDatabase(q(conn->path()));
    data::DataModule dm(std::move(conn));
    app::readInBurstsUntilIdle(dm.connection());
    shell::ui::QtInteraction ui;
    if (!dm.connection().writeRefusal().empty()) ui.warn(dm.connection().writeRefusal());
    // A dataset that fails is reported and the start goes on with the others.
    for (auto& f : dm.create()) ui.error(f.dataset + ": " + f.message);

    shell::ui::TF_main window(dm, ui);
    // Declared after the window, the screens are destroyed before it, and their destructor still
    // needs the window to clear its opener.
    app::AppScreens screens(dm, ui, settings, window);
    // Queued, the quit runs from the event loop and not inside the signal. A signal sent before
    // exec() also takes effect, whereas a direct quit would find no loop to end.
    QObject::connect(&window, &shell::ui::TF_main::endRequested, &app, &QApplication::quit, Qt::QueuedConnection);
    QObject::connect(&instance, &shell::ui::SingleInstance::activationRequested, &window, [&window] {
        // A minimised window is restored first, then maximised, raised and given the focus.
        window.showNormal();
        window.showMaximized();
        window.raise();
        window.activateWindow();
    });
    window.showMaximized();
    return app.exec();
}
