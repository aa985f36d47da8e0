#include "read_bursts.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>

#include "data/database.h"

namespace zumraqa::app {

void readInBurstsUntilIdle(data::Connection& conn) {
    auto* dispatcher = QAbstractEventDispatcher::instance(QCoreApplication::instance()->thread());
    if (!dispatcher) return; // no event loop to wait in: statements lock one by one
    conn.setReadBursts(true);
    QObject::connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, dispatcher, [&conn] { conn.idle(); });
}

} // namespace zumraqa::app
