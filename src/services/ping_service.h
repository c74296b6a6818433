#pragma once
#include "util/lifecycle.h"

#include <QCoroTask>
#include <QHash>
#include <QObject>
#include <QString>
#include <functional>

// Node latencies, measured with the node echo and kept for a short time so that several views
// of the same node, and quick rebuilds, do not measure again.
class PingService : public QObject, public Lifecycle
{
    Q_OBJECT
    Q_PROPERTY(QString sourceAddress READ sourceAddress WRITE setSourceAddress NOTIFY sourceAddressChanged)
public:
    // Milliseconds on a clock that never goes backwards.
    using Clock = std::function<qint64()>;

    static constexpr int kTimeoutMs = 2000;
    static constexpr qint64 kReuseSeconds = 10; // a younger result is answered without measuring
    static constexpr qint64 kKeepSeconds = 60;  // an older result reads as no value

    explicit PingService(Clock clock = {}, QObject *parent = nullptr);

    // The local address measurements leave from; empty lets the system choose.
    QString sourceAddress() const { return m_sourceAddress; }
    void setSourceAddress(const QString &address);

    // A recent or fresh latency in ms: -1 no answer, never 0.
    QCoro::Task<int> ping(QString address, quint16 port);
    // The kept latency without measuring; 0 when there is none or it is too old.
    Q_INVOKABLE int get(const QString &address, int port) const;

    static QString _makeKey(const QString &address, int port);

signals:
    void sourceAddressChanged();

private:
    struct PingResult
    {
        int delay = 0;
        qint64 storedAt = 0; // ms on the clock
    };
    qint64 durationSeconds(const PingResult &result) const;

    Clock m_clock;
    QString m_sourceAddress;
    QHash<QString, PingResult> m_results;
};
