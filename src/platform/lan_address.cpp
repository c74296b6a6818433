#include "platform/lan_address.h"

#include <QNetworkInterface>

namespace {

bool isPrivate(const QHostAddress &address)
{
    for (const auto &[network, prefix] : {std::pair{QStringLiteral("10.0.0.0"), 8},
                                          std::pair{QStringLiteral("172.16.0.0"), 12},
                                          std::pair{QStringLiteral("192.168.0.0"), 16}}) {
        if (address.isInSubnet(QHostAddress(network), prefix))
            return true;
    }
    return false;
}

} // namespace

QString pickLanAddress(const QList<QHostAddress> &addresses)
{
    QString other;
    for (const QHostAddress &address : addresses) {
        if (address.protocol() != QAbstractSocket::IPv4Protocol || address.isLoopback() || address.isLinkLocal())
            continue;
        if (isPrivate(address))
            return address.toString();
        if (other.isEmpty())
            other = address.toString();
    }
    return other;
}

QString lanAddress()
{
    QList<QHostAddress> addresses;
    for (const QNetworkInterface &interface : QNetworkInterface::allInterfaces()) {
        const auto flags = interface.flags();
        // Tunnels (ours among them) are no way in for the devices next to this one.
        if (!flags.testFlag(QNetworkInterface::IsUp) || !flags.testFlag(QNetworkInterface::IsRunning) ||
            flags.testFlag(QNetworkInterface::IsLoopBack) || flags.testFlag(QNetworkInterface::IsPointToPoint))
            continue;
        for (const QNetworkAddressEntry &entry : interface.addressEntries())
            addresses << entry.ip();
    }
    return pickLanAddress(addresses);
}
