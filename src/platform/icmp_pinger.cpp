#include "platform/icmp_pinger.h"

#include "platform/ready_signal.h"

#include <QCoroSignal>
#include <QHostInfo>
#include <stdexcept>

#ifdef Q_OS_WIN
#include "platform/windows_icmp_pinger.h"
#else
#include "platform/linux_icmp_pinger.h"
#endif

std::unique_ptr<IcmpPinger> IcmpPinger::create()
{
#ifdef Q_OS_WIN
    return std::make_unique<WindowsIcmpPinger>();
#else
    return std::make_unique<LinuxIcmpPinger>();
#endif
}

QCoro::Task<std::optional<QHostAddress>> IcmpPinger::resolve(QString host, QDeadlineTimer deadline)
{
    if (const QHostAddress literal(host); !literal.isNull())
        co_return literal;

    std::optional<QHostInfo> info;
    ReadySignal done; // a lookup that outlives this wait reports to nobody
    QHostInfo::lookupHost(host, &done, [&](const QHostInfo &answer) {
        info = answer;
        done.fire();
    });
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline.remainingTimeAsDuration());
    if (!info && !co_await qCoro(&done, &ReadySignal::ready, left))
        co_return std::nullopt;
    const QList<QHostAddress> addresses = info->addresses();
    if (addresses.isEmpty())
        throw std::runtime_error(QStringLiteral("cannot resolve %1: %2").arg(host, info->errorString()).toStdString());
    for (const QHostAddress &address : addresses) {
        if (address.protocol() == QAbstractSocket::IPv4Protocol)
            co_return address;
    }
    co_return addresses.first();
}
