#pragma once

#include <QObject>
#include <QString>

class QLocalServer;

namespace zumraqa::shell::ui {

// One running instance per user: a second start tells the first to come to the front
// and ends. The two compare the database files they mean, so that a start on another file
// can say that it was not opened.
class SingleInstance : public QObject {
    Q_OBJECT
public:
    explicit SingleInstance(QString name, QObject* parent = nullptr);

    struct Running {
        bool running = false;   // another instance answered (and was asked to come forward)
        QString otherDatabase;  // the file it has open, when that is not the one asked for
    };
    // Asks a running instance to come forward, naming the database this start means.
    Running notifyRunning(const QString& database);
    // True when another instance answered (it has been asked to come forward).
    bool notifyRunning() { return notifyRunning(QString()).running; }
    // Starts listening for later starts; false when the name cannot be taken.
    bool listen();
    // The database this instance has open (told to later starts).
    void setDatabase(const QString& path);
    static QString defaultName();
    // The message of a start on another file while an instance runs.
    static QString otherFileMessage(const QString& asked, const QString& open);

signals:
    void activationRequested();

private:
    QString m_name;
    QString m_database;
    QLocalServer* m_server = nullptr;
};

} // namespace zumraqa::shell::ui
