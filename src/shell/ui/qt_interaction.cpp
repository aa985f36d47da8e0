/*
 * Carries the core's messages, questions and progress reports to the user through Qt. Message
 * boxes share one helper, while screens and code prompts are looked up by name in the maps filled
 * by registration. A screen name that was not registered gives a warning and Cancel; an
 * unregistered prompt falls back to a plain input box.
 */
#include "qt_interaction.h"

#include <QApplication>
#include <QInputDialog>
#include <QMessageBox>
#include <QProgressDialog>

namespace zumraqa::shell::ui {

namespace {
QString q(const std::string& s) { return QString::fromStdString(s); }

// Runs the box modally and returns the button pressed; the layout is set here because the box must
// read right to left whatever its parent does.
QMessageBox::StandardButton box(QWidget* parent, QMessageBox::Icon icon, const std::string& text,
                                QMessageBox::StandardButtons buttons) {
    QMessageBox b(icon, applicationTitle(), q(text), buttons, parent);
    b.setLayoutDirection(Qt::RightToLeft);
    return static_cast<QMessageBox::StandardButton>(b.exec());
}
} // namespace

QString applicationTitle() { return QStringLiteral("نظام الزمرقة للمبيعات وادارة الحسابات"); }

void QtInteraction::inform(const std::string& text) {
    box(m_parent, QMessageBox::Information, text, QMessageBox::Ok);
}

void QtInteraction::warn(const std::string& text) { box(m_parent, QMessageBox::Warning, text, QMessageBox::Ok); }

void QtInteraction::error(const std::string& text) { box(m_parent, QMessageBox::Critical, text, QMessageBox::Ok); }

Answer QtInteraction::confirm(const std::string& text, Buttons buttons) {
    if (buttons == Buttons::YesNoCancel) {
        const int b = box(m_parent, QMessageBox::Question, text, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        // Whatever is neither Yes nor No counts as Cancel, the answer that commits to nothing.
        return b == QMessageBox::Yes ? Answer::Yes : b == QMessageBox::No ? Answer::No : Answer::Cancel;
    }
    if (buttons == Buttons::YesNo)
        return box(m_parent, QMessageBox::Question, text, QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes
                   ? Answer::Yes
                   : Answer::No;
    return box(m_parent, QMessageBox::Question, text, QMessageBox::Ok | QMessageBox::Cancel) == QMessageBox::Ok
               ? Answer::Ok
               : Answer::Cancel;
}

Answer QtInteraction::showModal(const std::string& screen) {
    auto it = m_screens.find(screen);
    if (it == m_screens.end()) {
        warn("الشاشة غير متوفرة بعد / this screen is not available yet (" + screen + ")");
        return Answer::Cancel;
    }
    return it->second();
}

std::optional<std::string> QtInteraction::askText(const std::string& prompt, bool secret) {
    // The prompt text doubles as the lookup key. A registered prompt decides its own masking, so
    // `secret` matters only for the input box below.
    if (auto it = m_prompts.find(prompt); it != m_prompts.end()) return it->second();
    bool ok = false;
    const QString t = QInputDialog::getText(m_parent, applicationTitle(), q(prompt),
                                            secret ? QLineEdit::Password : QLineEdit::Normal, QString(), &ok);
    // The flag, not the text, tells a cancelled box from an empty answer.
    if (!ok) return std::nullopt;
    return t.toStdString();
}

void QtInteraction::progress(const std::string& caption, long long done, long long total) {
    // One dialog serves successive calls. It takes its caption and parent from the call that
    // creates it; later captions are ignored until it has been deleted.
    static QProgressDialog* dialog = nullptr;
    // A total of zero or less ends the progress display, and also keeps the division below from
    // dividing by zero.
    if (total <= 0) {
        delete dialog;
        dialog = nullptr;
        return;
    }
    if (!dialog) {
        // The null button text leaves out the cancel button, as nothing here could stop the work.
        dialog = new QProgressDialog(q(caption), QString(), 0, 1000, m_parent);
        dialog->setWindowModality(Qt::ApplicationModal);
        dialog->setMinimumDuration(500);
    }
    // Scaled to the range 0 to 1000, so byte counts beyond int still fit: 250 of 2000 gives 125.
    dialog->setValue(static_cast<int>(done * 1000 / total));
    QApplication::processEvents();
}

} // namespace zumraqa::shell::ui
