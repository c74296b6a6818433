#include "dududur/system_dns_resolver.h"

#include "dududur/wakeup.h"

#include <QHostAddress>
#include <QHostInfo>

QCoro::Task<std::optional<QString>> SystemDnsResolver::lookupAsync(QString host, bool)
{
    const QHostAddress literal(host);
    if (!literal.isNull())
        co_return literal.protocol() == QAbstractSocket::IPv4Protocol ? std::optional(literal.toString()) : std::nullopt;

    Wakeup wakeup;
    QHostInfo info;
    QObject context; // a lookup still running when this coroutine is destroyed reports to nobody
    QHostInfo::lookupHost(host, &context, [&](const QHostInfo &answer) {
        info = answer;
        wakeup.wake();
    });
    co_await wakeup.wait();
    for (const QHostAddress &address : info.addresses()) {
        if (address.protocol() == QAbstractSocket::IPv4Protocol)
            co_return address.toString();
    }
    co_return std::nullopt;
}
