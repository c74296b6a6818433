#include "proxy/server/pac_server.h"

#include "models/smart_url.h"
#include "models/smart_url_file.h"

#include "proxy/server/server_error.h"
#include "proxy/server/server_log.h"

#include <QFile>
#include <QHttpServer>
#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QStandardPaths>
#include <QTcpServer>

namespace {
constexpr auto kPacPath = "/gfwlist.pac";

// Read once; the asset is part of the program.
const QString &pacTemplate()
{
    static const QString text = [] {
        QFile file(QStringLiteral(":/assets/acls") + QLatin1String(kPacPath));
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }();
    return text;
}
}

PacServer::PacServer(quint16 port, quint16 proxyPort, const QString &rulesDirectory, QObject *parent)
    : QObject(parent), m_port(port), m_proxyPort(proxyPort),
      m_rulesDirectory(rulesDirectory.isEmpty() ? QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)
                                                : rulesDirectory)
{
}

PacServer::~PacServer()
{
    stop();
}

QString PacServer::pacUrl() const
{
    return QStringLiteral("http://127.0.0.1:%1").arg(m_port) + QLatin1String(kPacPath);
}

QString PacServer::render(QString pacTemplate, quint16 proxyPort, const QString &directRules, const QString &proxyRules,
                          const QString &proxyHost)
{
    pacTemplate.replace(QLatin1String("${PORT}"), QString::number(proxyPort));
    pacTemplate.replace(QLatin1String("${HOST}"), proxyHost);
    const auto replaceFirst = [&pacTemplate](QLatin1String placeholder, const QString &rules) {
        const qsizetype at = pacTemplate.indexOf(placeholder);
        if (at >= 0)
            pacTemplate.replace(at, placeholder.size(), QLatin1Char('[') + rules + QLatin1Char(']'));
    };
    replaceFirst(QLatin1String("[\"ddddd\"]"), directRules);
    replaceFirst(QLatin1String("[\"ppppp\"]"), proxyRules);
    return pacTemplate;
}

QString PacServer::readRules(const QString &path)
{
    const SmartUrlFile::Contents contents = SmartUrlFile::read(path);
    if (!contents.dropped.isEmpty())
        qCWarning(lcPacServer).noquote() << "left out of the script, no rule:" << path << contents.dropped;
    return QString::fromUtf8(SmartUrlFile::format(contents.domains));
}

void PacServer::readUserRules()
{
    m_directRules = readRules(SmartUrlFile::path(m_rulesDirectory, SmartUrl::kDirect));
    m_proxyRules = readRules(SmartUrlFile::path(m_rulesDirectory, SmartUrl::kProxy));
}

QString PacServer::proxyHostFor(const QByteArray &host, bool shared)
{
    const QString loopback = QStringLiteral("127.0.0.1");
    if (!shared)
        return loopback;
    // The header is the client's; only a parsed address goes into the script.
    const QString name = QString::fromLatin1(host).section(u':', 0, 0);
    const QHostAddress address(name);
    if (address.protocol() != QAbstractSocket::IPv4Protocol || address.isLoopback())
        return loopback;
    return address.toString();
}

QByteArray PacServer::pacText(const QString &proxyHost) const
{
    return render(pacTemplate(), m_proxyPort, m_directRules, m_proxyRules, proxyHost).toUtf8();
}

void PacServer::start()
{
    if (m_listener)
        return;
    readUserRules();
    auto *listener = new QTcpServer(this);
    if (!listener->listen(m_address, m_port)) {
        const QString reason = listener->errorString();
        delete listener;
        qCWarning(lcPacServer) << "pac server error." << reason;
        throw ServerStartError(reason);
    }
    auto *http = new QHttpServer(this);
    // The router reads its pattern as a regular expression ("." matching any character), so
    // the path is compared as it stands.
    http->route(QLatin1String(kPacPath), [this](const QHttpServerRequest &request) {
        if (request.url().path() != QLatin1String(kPacPath) || pacTemplate().isEmpty())
            return QHttpServerResponse(QByteArrayLiteral("Not Found"), QHttpServerResponse::StatusCode::NotFound);
        const bool shared = m_address != QHostAddress(QHostAddress::LocalHost);
        return QHttpServerResponse(pacText(proxyHostFor(request.value(QByteArrayLiteral("Host")), shared)));
    });
    http->setMissingHandler([](const QHttpServerRequest &, QHttpServerResponder &&responder) {
        responder.write(QByteArrayLiteral("Not Found"), QByteArrayLiteral("text/plain"),
                        QHttpServerResponder::StatusCode::NotFound);
    });
    http->bind(listener);
    m_listener = listener;
    m_http = http;
    m_port = listener->serverPort();
}

void PacServer::stop()
{
    if (!m_listener)
        return;
    m_listener->close();
    m_http->deleteLater();
    m_listener->deleteLater();
    m_http = nullptr;
    m_listener = nullptr;
    qCDebug(lcPacServer) << "pac server done.";
}
