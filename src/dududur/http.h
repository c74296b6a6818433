#pragma once
#include <QCoroTask>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <functional>
#include <memory>
#include <optional>

class HttpClient;
class QTcpSocket;
class RelayServer;

// The local relay: a small HTTP server on 127.0.0.1 that fetches a URL through the secure
// transport and streams the answer back, for views that can only load a URL. Only URLs made by
// wrap() are served: they carry a key drawn at random for this run, so other local programs
// (a web page in the browser, say) cannot use the relay.
class HTTP
{
public:
    static constexpr int kDefaultPort = 12301;

    HTTP();
    ~HTTP();
    static HTTP &instance();

    // The secure endpoint URI that applies to the next request; none: the relay's client is
    // used as it is.
    void setSecureUriSource(std::function<QUrl()> source) { m_secureUri = std::move(source); }

    int port() const { return m_port; }
    // Restarts a running server on the new port.
    void setPort(int port);
    // The port the server listens on; 0 when it is not running.
    int serverPort() const;

    QCoro::Task<void> start();
    QCoro::Task<void> stop();
    QCoro::Task<void> restart();
    // "http://127.0.0.1:" + port + "/proxy?uri=" + the encoded url + "&key=" + the run's key;
    // none when the server cannot run.
    QCoro::Task<std::optional<QString>> wrap(QString url);

private:
    friend class RelayServer;
    QCoro::Task<void> handle(QByteArray method, QUrl url, QPointer<QTcpSocket> socket);
    QCoro::Task<void> relay(QUrl uri, QPointer<QTcpSocket> socket);
    void prepareClient();

    int m_port = 0;
    const QString m_key;
    std::unique_ptr<RelayServer> m_server;
    std::shared_ptr<HttpClient> m_dio;
    std::function<QUrl()> m_secureUri;
    std::optional<QUrl> m_installedSecureUri;
};
