#include "platform/single_instance.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QLoggingCategory>
#include <QThread>

Q_LOGGING_CATEGORY(lcInstance, "instance")

namespace {
const QByteArray kActivate = QByteArrayLiteral("activate\n");
// A request is one short line; anything longer is not from us.
constexpr qint64 kMaxRequest = 64;
} // namespace

SingleInstance::SingleInstance(const QString &directory, QObject *parent)
    : QObject(parent),
      m_lockPath(QDir(directory).filePath(QStringLiteral("kivo.lock"))),
      m_socketPath(QDir(directory).filePath(QStringLiteral("kivo.sock")))
{
}

SingleInstance::~SingleInstance() = default;

SingleInstance::Claim SingleInstance::claim()
{
    m_lock = std::make_unique<QLockFile>(m_lockPath);
    // Stale only when its process is gone: a client that has run for days still owns its lock.
    m_lock->setStaleLockTime(0);
    if (!m_lock->tryLock(0)) {
        if (m_lock->error() == QLockFile::LockFailedError)
            return Claim::Running;
        qCWarning(lcInstance) << "cannot create the instance lock" << m_lockPath;
        return Claim::Unguarded;
    }
    listen();
    return Claim::Sole;
}

void SingleInstance::listen()
{
    // Holding the lock makes a socket file still there the leftover of a client that died.
    QLocalServer::removeServer(m_socketPath);
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    connect(m_server, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket *socket = m_server->nextPendingConnection()) {
            connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            connect(socket, &QLocalSocket::readyRead, this, [this, socket] { readRequest(socket); });
            readRequest(socket);
        }
    });
    if (!m_server->listen(m_socketPath))
        qCWarning(lcInstance) << "later starts cannot reach this client:" << m_server->errorString();
}

void SingleInstance::readRequest(QLocalSocket *socket)
{
    if (!socket->canReadLine()) {
        if (socket->bytesAvailable() > kMaxRequest)
            socket->abort();
        return;
    }
    const QByteArray request = socket->readLine(kMaxRequest);
    socket->disconnectFromServer();
    if (request != kActivate)
        return;
    qCInfo(lcInstance) << "a later start asked for the window";
    emit activationRequested();
}

bool SingleInstance::activateRunning(std::chrono::milliseconds timeout) const
{
    const QDeadlineTimer deadline(timeout);
    forever {
        QLocalSocket socket;
        socket.connectToServer(m_socketPath);
        if (socket.waitForConnected(int(deadline.remainingTime()))) {
            socket.write(kActivate);
            const bool sent = socket.waitForBytesWritten(int(deadline.remainingTime()));
            socket.disconnectFromServer();
            return sent;
        }
        // The running client takes its lock a moment before it listens.
        if (deadline.hasExpired())
            return false;
        QThread::msleep(50);
    }
}
