#include "platform/windows_icmp_pinger.h"

#ifdef Q_OS_WIN
#include "platform/ready_signal.h"

#include <QCoroSignal>
#include <QWinEventNotifier>
#include <stdexcept>
#include <vector>
// In this order: winsock2 before windows.h, then the ICMP helper API.
#include <winsock2.h>
#include <ws2ipdef.h>
#include <iphlpapi.h>
#include <icmpapi.h>

namespace {
constexpr DWORD kPayloadSize = 16;

std::runtime_error windowsError(const char *what)
{
    return std::runtime_error(std::string(what) + ": error " + std::to_string(GetLastError()));
}

// The handles of one echo: the ICMP handle and the event that IcmpSendEcho2 signals.
struct EchoHandles
{
    HANDLE icmp = INVALID_HANDLE_VALUE;
    HANDLE event = nullptr;
    ~EchoHandles()
    {
        if (icmp != INVALID_HANDLE_VALUE)
            IcmpCloseHandle(icmp); // also abandons a request still pending
        if (event)
            CloseHandle(event);
    }
};
} // namespace

QCoro::Task<std::optional<qint64>> WindowsIcmpPinger::echo(QString host)
{
    const DWORD timeoutMs = DWORD(m_timeout.count());
    const QDeadlineTimer deadline(m_timeout);
    const std::optional<QHostAddress> address = co_await resolve(host, deadline);
    if (!address)
        co_return std::nullopt;
    const bool v6 = address->protocol() == QAbstractSocket::IPv6Protocol;

    EchoHandles handles;
    handles.icmp = v6 ? Icmp6CreateFile() : IcmpCreateFile();
    if (handles.icmp == INVALID_HANDLE_VALUE)
        throw windowsError("cannot open the ICMP handle");
    handles.event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    if (!handles.event)
        throw windowsError("cannot create the echo event");

    char payload[kPayloadSize];
    for (DWORD i = 0; i < kPayloadSize; ++i)
        payload[i] = char('a' + i);
    const DWORD replySize = DWORD((v6 ? sizeof(ICMPV6_ECHO_REPLY) : sizeof(ICMP_ECHO_REPLY)) + kPayloadSize + 8
                                  + sizeof(IO_STATUS_BLOCK));
    std::vector<char> reply(replySize);

    DWORD sent = 0;
    if (v6) {
        sockaddr_in6 source{};
        source.sin6_family = AF_INET6;
        sockaddr_in6 target{};
        target.sin6_family = AF_INET6;
        const Q_IPV6ADDR bytes = address->toIPv6Address();
        memcpy(&target.sin6_addr, bytes.c, sizeof bytes.c);
        target.sin6_scope_id = address->scopeId().toULong();
        sent = Icmp6SendEcho2(handles.icmp, handles.event, nullptr, nullptr, &source, &target, payload, WORD(kPayloadSize),
                              nullptr, reply.data(), replySize, timeoutMs);
    } else {
        const IPAddr target = htonl(address->toIPv4Address());
        sent = IcmpSendEcho2(handles.icmp, handles.event, nullptr, nullptr, target, payload, WORD(kPayloadSize), nullptr,
                             reply.data(), replySize, timeoutMs);
    }
    // Asynchronous: 0 with ERROR_IO_PENDING means the reply comes through the event.
    if (sent == 0 && GetLastError() != ERROR_IO_PENDING)
        throw windowsError("cannot send the echo");

    if (sent == 0) {
        QWinEventNotifier notifier(handles.event);
        ReadySignal replied;
        QObject::connect(&notifier, &QWinEventNotifier::activated, &replied, &ReadySignal::fire);
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(m_timeout) + std::chrono::milliseconds(100);
        if (!co_await qCoro(&replied, &ReadySignal::ready, left))
            co_return std::nullopt;
    }

    if (v6) {
        if (Icmp6ParseReplies(reply.data(), replySize) == 0)
            co_return std::nullopt;
        const auto *answer = reinterpret_cast<const ICMPV6_ECHO_REPLY *>(reply.data());
        if (answer->Status != IP_SUCCESS)
            co_return std::nullopt;
        co_return qint64(answer->RoundTripTime) * 1000;
    }
    if (IcmpParseReplies(reply.data(), replySize) == 0)
        co_return std::nullopt;
    const auto *answer = reinterpret_cast<const ICMP_ECHO_REPLY *>(reply.data());
    if (answer->Status != IP_SUCCESS)
        co_return std::nullopt;
    co_return qint64(answer->RoundTripTime) * 1000;
}
#endif
