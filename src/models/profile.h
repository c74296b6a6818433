#pragma once
#include "util/monotonic_clock.h"

#include <QString>
#include <optional>

// The connection parameters of one node, parsed from an "ssr://" link handed out by the
// back end. Immutable apart from its validity clock.
class Profile
{
public:
    // None when the link is malformed: wrong prefix, wrong piece counts, undecodable base64
    // or a duration that is not a decimal integer.
    static std::optional<Profile> parse(const QString &link, MonotonicClock clock = steadyClock());

    Profile(QString uri, QString server, QString port, QString method, QString password, QString protocol,
            QString protoparam, QString obfs, QString obfsparam, qint64 lifetime,
            MonotonicClock clock = steadyClock());

    const QString &uri() const { return m_uri; }
    const QString &server() const { return m_server; }
    const QString &port() const { return m_port; }
    const QString &method() const { return m_method; }
    const QString &password() const { return m_password; }
    const QString &protocol() const { return m_protocol; }
    const QString &protoparam() const { return m_protoparam; }
    const QString &obfs() const { return m_obfs; }
    const QString &obfsparam() const { return m_obfsparam; }
    qint64 lifetime() const { return m_lifetime; }

    // Seconds of validity left, floored at 0; -1 when the link has no time limit.
    qint64 duration() const;
    // The link is about to expire and is long-lived enough to be renewed now.
    bool reconnect() const;

private:
    QString m_uri;
    QString m_server;
    QString m_port;
    QString m_method;
    QString m_password;
    QString m_protocol;
    QString m_protoparam;
    QString m_obfs;
    QString m_obfsparam;
    qint64 m_lifetime;
    MonotonicClock m_clock;
    std::optional<qint64> m_startedAtMs; // set only when the link has a time limit
};
