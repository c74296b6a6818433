#pragma once
#include <QHostAddress>
#include <QObject>
#include <QString>

class QHttpServer;
class QTcpServer;

// Serves the smart-mode PAC file at 127.0.0.1:port/gfwlist.pac: the template asset with the
// local SOCKS5 address and port and the user's direct and proxy rules filled in. Listens on
// loopback unless shared with the local network, like the proxy it points browsers at; another
// machine is then pointed at this one's address as it reached it. Rule files are read once per
// start().
class PacServer : public QObject
{
    Q_OBJECT
public:
    // rulesDirectory: where the rule files live; empty means the per-user application data folder.
    PacServer(quint16 port, quint16 proxyPort, const QString &rulesDirectory = {}, QObject *parent = nullptr);
    ~PacServer() override;

    // Where to listen from the next start(); 127.0.0.1 unless set.
    void setAddress(const QHostAddress &address) { m_address = address; }
    // Throws ServerStartError when the port cannot be bound.
    void start();
    void stop();

    quint16 port() const { return m_port; }
    quint16 proxyPort() const { return m_proxyPort; }
    bool isListening() const { return m_listener != nullptr; }
    QString pacUrl() const;

    // Every "${PORT}" becomes proxyPort and every "${HOST}" proxyHost; the first ["ddddd"] and
    // ["ppppp"] become the lists.
    static QString render(QString pacTemplate, quint16 proxyPort, const QString &directRules, const QString &proxyRules,
                          const QString &proxyHost = QStringLiteral("127.0.0.1"));
    // The SOCKS5 host a PAC file names for a request whose Host header is host: this machine's
    // address as the client reached it when shared, else (or for a name) loopback.
    static QString proxyHostFor(const QByteArray &host, bool shared);
    // A rule file's entries as the script takes them: empty when the file is absent or holds
    // none; lines that are no rule are left out (and logged), so that one cannot break the script.
    static QString readRules(const QString &path);

private:
    void readUserRules();
    QByteArray pacText(const QString &proxyHost) const;

    quint16 m_port;
    QHostAddress m_address{QHostAddress::LocalHost};
    quint16 m_proxyPort;
    QString m_rulesDirectory;
    QString m_directRules;
    QString m_proxyRules;
    QTcpServer *m_listener = nullptr;
    QHttpServer *m_http = nullptr;
};
