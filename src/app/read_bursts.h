#pragma once

namespace zumraqa::data {
class Connection;
}

namespace zumraqa::app {

// The desktop program's reads come in bursts, one per user action: the statements of one
// action share one file lock, and the lock is let go each time the program waits for the
// user (the event loop is about to sleep), so other programs can write meanwhile.
void readInBurstsUntilIdle(data::Connection& conn);

} // namespace zumraqa::app
