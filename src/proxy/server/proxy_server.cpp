#include "proxy/server/proxy_server.h"

#include "proxy/server/proxy_handler.h"
#include "proxy/server/server_error.h"
#include "proxy/server/server_log.h"

#include <QTcpServer>
#include <QTcpSocket>

namespace {
constexpr int kListenBacklog = 4096;
}

ProxyServer::ProxyServer(quint16 port, const QHostAddress &socksAddress, quint16 socksPort, QObject *parent)
    : QObject(parent), m_port(port), m_socksAddress(socksAddress), m_socksPort(socksPort)
{
}

ProxyServer::~ProxyServer()
{
    stop();
}

void ProxyServer::start()
{
    if (m_listener)
        return;
    auto *listener = new QTcpServer(this);
    // Browsers open dozens of connections at once and download tools hundreds; Qt's default
    // queue of 50 drops their SYNs, which cost a second each to resend.
    listener->setListenBacklogSize(kListenBacklog);
    if (!listener->listen(address(), m_port)) {
        const QString reason = listener->errorString();
        delete listener;
        qCWarning(lcProxyServer) << "server socket error." << reason;
        throw ServerStartError(reason);
    }
    connect(listener, &QTcpServer::newConnection, this, &ProxyServer::acceptPending);
    connect(listener, &QTcpServer::acceptError, this,
            [listener] { qCWarning(lcProxyServer) << "server socket error." << listener->errorString(); });
    m_listener = listener;
    m_port = listener->serverPort();
}

void ProxyServer::stop()
{
    if (!m_listener)
        return;
    m_listener->close();
    delete m_listener;
    m_listener = nullptr;
    qCDebug(lcProxyServer) << "server socket done.";
}

quint16 ProxyServer::port() const
{
    return m_port;
}

void ProxyServer::acceptPending()
{
    while (QTcpSocket *client = m_listener->nextPendingConnection())
        (new ProxyHandler(client, m_socksAddress, m_socksPort, m_headerTimeout, &m_health))->dispose();
}
