#pragma once

#include <QString>
#include <QStringList>

namespace zumraqa::reports {

// The folders searched for templates, in order: $ZUMRAQA_TEMPLATES, the folder installed
// beside the program (../share/zumraqa/templates), and the source tree of a developer build.
QStringList templateDirectories();

// A template given as a file path, or by its name under a templates folder
// ("sales/invoice_a5" or "sales/invoice_a5.json"); empty when there is none.
QString findTemplate(const QString& nameOrPath);

} // namespace zumraqa::reports
