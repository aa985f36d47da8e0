#pragma once

#include <QObject>
#include <QString>

class QLocalServer;

namespace zumraqa::shell::ui {

// One running instance per user: a second start tells the first to come to the front
// and ends.
class SingleInstance : public QObject {
    Q_OBJECT
public:
    explicit SingleInstance(QString name, QObject* parent = nullptr);
    // True when another instance answered (it has been asked to come forward).
    bool notifyRunning();
    // Starts listening for later starts; false when the name cannot be taken.
    bool listen();
    static QString defaultName();

signals:
    void activationRequested();

private:
    QString m_name;
    QLocalServer* m_server = nullptr;
};

} // namespace zumraqa::shell::ui
