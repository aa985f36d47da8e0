#pragma once

#include <QString>

#include <functional>

class QWidget;

namespace zumraqa::ui {

// Runs what a user's action asks of the engine. A failure goes to the error handler and the
// action counts as not done; an aborted operation has already told the user why. Widgets
// run every engine call this way: no exception may cross Qt's event loop.
bool guarded(QWidget* context, const std::function<void()>& action);

// Where failures go; by default a right-to-left error box over the context's window. The
// shell installs the application's standard error box here.
using ErrorHandler = std::function<void(QWidget* context, const QString& message)>;
void setErrorHandler(ErrorHandler handler);
void reportError(QWidget* context, const QString& message);

// The default question before a row is deleted.
bool askDeleteRecord(QWidget* parent);

} // namespace zumraqa::ui
