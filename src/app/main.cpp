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
#include <QStyleFactory>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>

#include "app_screens.h"
#include "data/data_module.h"
#include "data/errors.h"
#include "shell/database_setup.h"
#include "demo/demo_database.h"
#include "shell/settings.h"
#include "shell/ui/qt_interaction.h"
#include "shell/ui/single_instance.h"
#include "shell/ui/tf_main.h"

namespace {

using namespace zumraqa;

QString q(const std::string& s) { return QString::fromStdString(s); }

// Asks for the first administrator of a new database; false when the user gives up.
bool createNewDatabase(shell::Settings& settings) {
    const QString path = QFileDialog::getSaveFileName(nullptr, QStringLiteral("قاعدة بيانات جديدة / New database"),
                                                      q(settings.databasePath()),
                                                      QStringLiteral("Zumraqa database (*.db)"));
    if (path.isEmpty()) return false;
    bool ok = false;
    const QString admin = QInputDialog::getText(nullptr, QStringLiteral("مدير النظام / Administrator"),
                                                QStringLiteral("اسم المستخدم / User name:"), QLineEdit::Normal,
                                                QStringLiteral("admin"), &ok);
    if (!ok || admin.trimmed().isEmpty()) return false;
    const QString pw = QInputDialog::getText(nullptr, QStringLiteral("مدير النظام / Administrator"),
                                             QStringLiteral("كلمة المرور / Password:"), QLineEdit::Password,
                                             QString(), &ok);
    if (!ok || pw.isEmpty()) return false;
    std::filesystem::remove(path.toStdString());
    shell::createDatabase(path.toStdString(), settings.databaseKey(), admin.trimmed().toStdString(), pw.toStdString());
    settings.setDatabasePath(path.toStdString());
    return true;
}

// Opens the database named by the settings; on failure offers a new database or another
// file instead of ending.
std::unique_ptr<data::Connection> openOrChoose(shell::Settings& settings) {
    for (;;) {
        try {
            // A file from an earlier version gets its missing indexes once: say so meanwhile.
            std::unique_ptr<QProgressDialog> wait;
            return shell::openDatabase(settings, [&wait](int done, int total) {
                if (!wait) {
                    wait = std::make_unique<QProgressDialog>(
                        QStringLiteral("تجهيز قاعدة البيانات للسرعة... / Preparing the database for speed..."),
                        QString(), 0, total);
                    wait->setLayoutDirection(Qt::RightToLeft);
                    wait->setMinimumDuration(0);
                    wait->setWindowModality(Qt::ApplicationModal);
                }
                wait->setValue(done);
                QCoreApplication::processEvents();
            });
        } catch (const data::OpenError& e) {
            QMessageBox box(QMessageBox::Critical, QStringLiteral("نظام الزمرقة للمبيعات وادارة الحسابات"), q(e.what()));
            box.setLayoutDirection(Qt::RightToLeft);
            auto* create = box.addButton(QStringLiteral("قاعدة بيانات جديدة / New database"), QMessageBox::AcceptRole);
            auto* other = box.addButton(QStringLiteral("فتح ملف آخر / Open another file"), QMessageBox::ActionRole);
            box.addButton(QStringLiteral("خروج / Quit"), QMessageBox::RejectRole);
            box.exec();
            if (box.clickedButton() == create) {
                if (!createNewDatabase(settings)) continue;
            } else if (box.clickedButton() == other) {
                const QString f = QFileDialog::getOpenFileName(nullptr, QStringLiteral("فتح / Open"),
                                                               QFileInfo(q(settings.databasePath())).absolutePath());
                if (!f.isEmpty()) settings.setDatabasePath(f.toStdString());
            } else {
                return nullptr;
            }
        }
    }
}

} // namespace

// With ZUMRAQA_STARTUP_PROBE set, the program reports how long it took to paint the login
// dialog and ends there: the start-up benchmark runs it that way.
class StartupProbe : public QObject {
public:
    explicit StartupProbe(QElapsedTimer& clock) : m_clock(clock) {}
    bool eventFilter(QObject* watched, QEvent* e) override {
        if (e->type() == QEvent::Paint && watched->objectName() == QStringLiteral("F_LOGIN")) {
            std::fprintf(stderr, "login shown after %lld ms\n", static_cast<long long>(m_clock.elapsed()));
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
    startClock.start();
    QApplication app(argc, argv);
    std::unique_ptr<StartupProbe> probe;
    if (qEnvironmentVariableIsSet("ZUMRAQA_STARTUP_PROBE")) {
        probe = std::make_unique<StartupProbe>(startClock);
        app.installEventFilter(probe.get());
    }
    app.setApplicationName(QStringLiteral("zumraqa"));
    app.setLayoutDirection(Qt::RightToLeft);
    const QString title = shell::ui::applicationTitle();
    app.setApplicationDisplayName(title);
    app.setStyle(QStyleFactory::create(QStringLiteral("Fusion")));

    shell::ui::SingleInstance instance(shell::ui::SingleInstance::defaultName());
    if (instance.notifyRunning()) return 0;
    instance.listen();

    shell::Settings settings = shell::Settings::load();
    bool explicitDatabase = false;
    const QStringList args = app.arguments();
    for (int i = 1; i + 1 < args.size(); ++i) {
        if (args[i] == QStringLiteral("--database")) {
            settings.setDatabasePath(args[i + 1].toStdString());
            explicitDatabase = true;
        } else if (args[i] == QStringLiteral("--key-file")) {
            settings.setKeyFile(args[i + 1].toStdString());
        }
    }

    try {
        // First run on the default database: a small demo shop to click through.
        if (!explicitDatabase && !std::filesystem::exists(settings.databasePath())) {
            auto summary = demo::createDemoDatabase(settings.databasePath(), settings.databaseKey(),
                                                     demo::DemoScale::Small);
            QString text = QStringLiteral("أنشئت قاعدة بيانات تجريبية / A demo database was created:\n") +
                           q(settings.databasePath()) + QStringLiteral("\n\n");
            for (auto& u : summary.users)
                text += q(u.name) + QStringLiteral(" / ") + q(u.password) + QStringLiteral("  (") + q(u.role) +
                        QStringLiteral(")\n");
            QMessageBox::information(nullptr, title, text);
        }
    } catch (const std::exception& e) {
        QMessageBox::critical(nullptr, title, q(e.what()));
    }

    auto conn = openOrChoose(settings);
    if (!conn) return 1;
    data::DataModule dm(std::move(conn));
    shell::ui::QtInteraction ui;
    for (auto& f : dm.create()) ui.error(f.dataset + ": " + f.message);

    shell::ui::TF_main window(dm, ui);
    app::AppScreens screens(dm, ui, settings, window);
    QObject::connect(&window, &shell::ui::TF_main::endRequested, &app, &QApplication::quit, Qt::QueuedConnection);
    QObject::connect(&instance, &shell::ui::SingleInstance::activationRequested, &window, [&window] {
        window.showNormal();
        window.showMaximized();
        window.raise();
        window.activateWindow();
    });
    window.showMaximized();
    return app.exec();
}
