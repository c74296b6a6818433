#include "proxy/route_ledger.h"

#include "proxy/proxy_log.h"

#include <QFile>
#include <QHostAddress>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>

namespace {

const QString kRoutes = QStringLiteral("routes");
const QString kDestination = QStringLiteral("destination");
const QString kGateway = QStringLiteral("gateway");

} // namespace

bool isRouteAddress(const QString &text)
{
    const QHostAddress address(text);
    return address.protocol() == QAbstractSocket::IPv4Protocol && address.toString() == text;
}

RouteLedger::RouteLedger(QString path) : m_path(std::move(path))
{
    if (m_path.isEmpty())
        return;
    QFile file(m_path);
    if (!file.open(QIODevice::ReadOnly))
        return;
    const QJsonArray routes = QJsonDocument::fromJson(file.readAll()).object().value(kRoutes).toArray();
    for (const QJsonValue &entry : routes) {
        const Route route{entry[kDestination].toString(), entry[kGateway].toString()};
        // The file is outside input.
        if (isRouteAddress(route.destination) && isRouteAddress(route.gateway) && !m_routes.contains(route))
            m_routes << route;
    }
}

void RouteLedger::record(const Route &route)
{
    if (m_routes.contains(route))
        return;
    m_routes << route;
    save();
}

void RouteLedger::forget(const Route &route)
{
    if (m_routes.removeAll(route) > 0)
        save();
}

void RouteLedger::save() const
{
    if (m_path.isEmpty())
        return;
    if (m_routes.isEmpty()) {
        QFile::remove(m_path);
        return;
    }
    QJsonArray routes;
    for (const Route &route : m_routes)
        routes << QJsonObject{{kDestination, route.destination}, {kGateway, route.gateway}};
    QSaveFile file(m_path);
    if (!file.open(QIODevice::WriteOnly) ||
        file.write(QJsonDocument(QJsonObject{{kRoutes, routes}}).toJson(QJsonDocument::Compact)) < 0 || !file.commit())
        qCWarning(lcProxy).noquote() << "cannot record the tunnel's routes in" << m_path;
}
