#include "platform/host_lookup.h"

#include <QCoroFuture>
#include <QFuture>
#include <QHostAddress>
#include <QHostInfo>
#include <QPromise>
#include <memory>

QCoro::Task<QStringList> lookupIpv4(QString host)
{
    const QHostAddress literal(host);
    if (!literal.isNull()) {
        QStringList own;
        if (literal.protocol() == QAbstractSocket::IPv4Protocol)
            own << literal.toString();
        co_return own;
    }
    auto promise = std::make_shared<QPromise<QHostInfo>>();
    QFuture<QHostInfo> answer = promise->future();
    promise->start();
    QObject context; // a lookup still running when this coroutine is destroyed reports to nobody
    QHostInfo::lookupHost(host, &context, [promise](const QHostInfo &info) {
        promise->addResult(info);
        promise->finish();
    });
    const QHostInfo info = co_await answer;
    QStringList addresses;
    for (const QHostAddress &address : info.addresses()) {
        if (address.protocol() == QAbstractSocket::IPv4Protocol && !addresses.contains(address.toString()))
            addresses << address.toString();
    }
    co_return addresses;
}
