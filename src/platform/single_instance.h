#pragma once
#include <QObject>
#include <QString>
#include <chrono>
#include <memory>

class QLocalServer;
class QLocalSocket;
class QLockFile;

// One running client per user. The first start holds a lock file in the per-user runtime
// directory and listens on a local socket beside it; a later start finds the lock held, asks the
// running client through the socket to come to the front, and ends. The lock of a client that
// died (crash, kill -9) names a process that is gone, so the next start takes it over.
class SingleInstance : public QObject
{
    Q_OBJECT
public:
    enum class Claim {
        Sole,      // this process is the one running client
        Running,   // another client holds the lock
        Unguarded, // no lock can be made here: the client runs, knowing nothing of others
    };

    // directory: where the lock and the socket live, the per-user runtime directory.
    explicit SingleInstance(const QString &directory, QObject *parent = nullptr);
    ~SingleInstance() override;

    Claim claim();
    // From a later start: asks the running client to come to the front. False when it did not
    // take the request within timeout.
    bool activateRunning(std::chrono::milliseconds timeout) const;

signals:
    // A later start asked this client to come to the front.
    void activationRequested();

private:
    void listen();
    void readRequest(QLocalSocket *socket);

    QString m_lockPath;
    QString m_socketPath;
    std::unique_ptr<QLockFile> m_lock;
    QLocalServer *m_server = nullptr;
};
