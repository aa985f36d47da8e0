/*
 * Turns exceptions from engine calls into a false result and holds the single handler that shows
 * failure messages. guarded() sends the message through reportError() to the handler last
 * installed, or to a message box by default; an aborted operation is not reported.
 */
#include "guard.h"

#include <QMessageBox>

#include "data/dataset.h"

namespace zumraqa::ui {

namespace {

void showErrorBox(QWidget* context, const QString& message) {
    QMessageBox box(QMessageBox::Critical, QStringLiteral("خطأ Error"), message, QMessageBox::Ok,
                    context ? context->window() : nullptr);
    box.setLayoutDirection(Qt::RightToLeft);
    box.exec();
}

// A function-local static is built on first use, so a handler can be installed during static
// initialization too.
ErrorHandler& handler() {
    static ErrorHandler h = showErrorBox;
    return h;
}

} // namespace

bool guarded(QWidget* context, const std::function<void()>& action) {
    try {
        action();
        return true;
    } catch (const data::AbortOperation&) {
        return false;
    } catch (const std::exception& e) {
        reportError(context, QString::fromUtf8(e.what()));
        return false;
    }
}

void reportError(QWidget* context, const QString& message) { handler()(context, message); }

// An empty handler brings the default box back, so the stored one can always be called.
void setErrorHandler(ErrorHandler h) { handler() = h ? std::move(h) : ErrorHandler(showErrorBox); }

bool askDeleteRecord(QWidget* parent) {
    QMessageBox box(QMessageBox::Question, QStringLiteral("تأكيد Confirm"),
                    QStringLiteral("حذف السجل الحالي؟\nDelete record?"), QMessageBox::Yes | QMessageBox::No,
                    parent ? parent->window() : nullptr);
    box.setLayoutDirection(Qt::RightToLeft);
    // Pressing Enter straight away keeps the row.
    box.setDefaultButton(QMessageBox::No);
    return box.exec() == QMessageBox::Yes;
}

} // namespace zumraqa::ui
