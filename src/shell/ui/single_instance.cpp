/*
 * Keeps one instance per name by means of a local socket. notifyRunning() sends one line with the
 * database path to the instance that holds the name and reads one line back; listen() makes this
 * process the one that replies. The listening side compares the path asked for with the one given
 * to setDatabase() and then emits activationRequested(). Both sides pass paths through the same
 * normalising step, so plain string comparison is enough.
 */
#include "single_instance.h"

#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>

#include <unistd.h>

namespace zumraqa::shell::ui {

namespace {
QString canonical(const QString& path) {
    if (path.isEmpty()) return {};
    const QFileInfo f(path);
    // canonicalFilePath() is empty for a file that does not exist, so such a path falls back to
    // its absolute form.
    const QString c = f.canonicalFilePath();
    return c.isEmpty() ? f.absoluteFilePath() : c;
}
} // namespace

SingleInstance::SingleInstance(QString name, QObject* parent) : QObject(parent), m_name(std::move(name)) {}

QString SingleInstance::defaultName() { return QStringLiteral("zumraqa-%1").arg(getuid()); }

QString SingleInstance::otherFileMessage(const QString& asked, const QString& open) {
    return QStringLiteral("البرنامج مفتوح على ملف آخر / Zumraqa is already running on ") + open +
           QStringLiteral("; close it before opening ") + asked;
}

void SingleInstance::setDatabase(const QString& path) { m_database = canonical(path); }

SingleInstance::Running SingleInstance::notifyRunning(const QString& database) {
    QLocalSocket socket;
    socket.connectToServer(m_name);
    if (!socket.waitForConnected(500)) return {};
    socket.write("activate " + canonical(database).toUtf8() + "\n");
    socket.waitForBytesWritten(500);
    // The connection alone counts as running, so a silent instance still gives true with
    // otherDatabase empty.
    Running r{true, {}};
    // The running instance answers with the file it has open when that is another one.
    if (socket.waitForReadyRead(1000)) {
        const QString answer = QString::fromUtf8(socket.readLine()).trimmed();
        if (answer.startsWith(QStringLiteral("other "))) r.otherDatabase = answer.mid(6);
    }
    socket.disconnectFromServer();
    return r;
}

bool SingleInstance::listen() {
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!m_server->listen(m_name)) {
        // A socket left by an instance that crashed: nobody answered it, so take it over.
        QLocalServer::removeServer(m_name);
        if (!m_server->listen(m_name)) return false;
    }
    connect(m_server, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* s = m_server->nextPendingConnection()) {
            connect(s, &QLocalSocket::disconnected, s, &QObject::deleteLater);
            connect(s, &QLocalSocket::readyRead, s, [this, s] {
                // A line may arrive in pieces; the next readyRead tries again.
                if (!s->canReadLine()) return;
                const QString line = QString::fromUtf8(s->readLine()).trimmed();
                // Trimming turns a request without a path into "activate", which lacks the
                // 9-character prefix, so asked stays empty and the answer is "same".
                const QString asked = line.startsWith(QStringLiteral("activate ")) ? line.mid(9) : QString();
                const bool other = !asked.isEmpty() && !m_database.isEmpty() && asked != m_database;
                s->write(other ? "other " + m_database.toUtf8() + "\n" : QByteArray("same\n"));
                s->flush();
                emit activationRequested();
            });
        }
    });
    return true;
}

} // namespace zumraqa::shell::ui
