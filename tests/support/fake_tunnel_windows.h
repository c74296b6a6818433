#pragma once
#include "fake_process.h"

#include "platform/platform.h"

#include <QHash>
#include <QPointer>
#include <QSet>
#include <functional>
#include <memory>

// The Windows tools of the transparent mode as the real ones answer, from recorded output: a
// routing table that follows "route add/delete" and the adapter's settings, "ipconfig" before
// and after kivotun appears, the resolver cache listing, "netstat". Like Windows without a
// search path, only the system tools by their full path and the helpers of the proxy folder
// run. Each command is logged in its one-line form, those two folders written as the short
// forms "" and "proxy\".
class FakeTunnelWindows : public CommandRunner
{
public:
    static inline const QString kSystemDir = QStringLiteral("C:\\WINDOWS\\system32");
    static inline const QString kProxyDir = QStringLiteral("/opt/kivo/proxy");
    static inline const QString kInterface = QStringLiteral("192.168.1.23"); // the physical address

    struct Answer
    {
        int exitCode = 0;
        QByteArray output;
    };

    // The platform over this runner, with the Windows tools.
    static std::unique_ptr<Platform> platform(std::unique_ptr<FakeTunnelWindows> runner);
    // A recorded output under tests/fixtures/windows/.
    static QByteArray fixture(const QString &name);
    // The listing without the rows that contain text.
    static QByteArray withoutRowsOf(const QByteArray &listing, const QByteArray &text);

    // What the machine looks like.
    // The TCP listing while kv-ss-local runs (127.0.0.1:12345 listened on by 10244), and before:
    // the same machine without our client's rows.
    QByteArray netstat = fixture(QStringLiteral("netstat_aon_tcp.txt"));
    QByteArray idleNetstat = withoutRowsOf(netstat, ":12345 ");
    QByteArray routeBase = fixture(QStringLiteral("route_print_4.txt"));  // the table before our changes
    QString physicalGateway = QStringLiteral("192.168.1.1"); // route add through another gateway fails
    int adapterPolls = 2;       // "ipconfig" lists kivotun from this poll after tun2socks started; -1 never
    int tunnelMetric = 8;       // of the adapter's default route (the physical one has 25)
    int dirtyCachePasses = 2;   // "/displaydns" lists the watched name this many times; -1 always
    qint64 ssLocalPid = 10244;  // the first kv-ss-local's process id
    QSet<QString> startFails;   // helpers that cannot start
    QSet<QString> unrouted;     // destinations whose "route add" answers success and changes nothing
    QHash<QString, Answer> answers; // replaces the answer to a command line (as logged)
    QSet<QString> slow;             // command lines that take a while (50 ms) to answer
    std::function<void(const QString &)> onCommand; // runs as a command starts (line as logged)

    // What happened.
    QStringList log;
    QList<std::pair<QString, QString>> routes; // host routes added: destination, gateway
    bool tunnelDefault = false;                 // the adapter's default route is in the table

    // The log without the resolver-cache commands, which run beside the rest.
    QStringList commands() const;
    int count(const QString &line) const { return int(log.count(line)); }
    // The helper's running process, or null.
    FakeProcess *running(const QString &helper) const;
    bool adapterPresent() const;

    QCoro::Task<CommandResult> run(Command command) override;
    QCoro::Task<ProcessHandle> start(Command command) override;

private:
    QString line(const Command &command) const;
    Answer answer(const QString &line, const QStringList &arguments);
    Answer route(const QStringList &arguments);
    QByteArray routePrint() const;

    QList<std::pair<QString, QPointer<FakeProcess>>> m_started;
    int m_adapterPollsSeen = 0;
    int m_ssLocalStarts = 0;
};
