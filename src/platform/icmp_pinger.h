#pragma once
#include <QCoroTask>
#include <QDeadlineTimer>
#include <QHostAddress>
#include <QString>
#include <chrono>
#include <memory>
#include <optional>

// One ICMP echo ("ping") to a host. Each system has its own facility: Windows answers through
// IcmpSendEcho2; Linux needs an ICMP datagram socket (allowed by net.ipv4.ping_group_range) or a
// raw one (CAP_NET_RAW), and times a TCP connect where neither is allowed.
class IcmpPinger
{
public:
    // How long one echo waits for its reply.
    static constexpr std::chrono::milliseconds kTimeout{1000};

    virtual ~IcmpPinger() = default;

    // The round trip of one fresh echo in microseconds; none when no reply came in time.
    // Throws std::runtime_error when the echo cannot be sent (unknown host, socket failure).
    virtual QCoro::Task<std::optional<qint64>> echo(QString host) = 0;

    // The facility of the system this build runs on.
    static std::unique_ptr<IcmpPinger> create();

protected:
    // The host's address (IPv4 first) found before the deadline; none when the lookup is still
    // running then. Throws std::runtime_error when the host has no address.
    static QCoro::Task<std::optional<QHostAddress>> resolve(QString host, QDeadlineTimer deadline);
};
