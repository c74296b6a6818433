#pragma once
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QUrl>

struct DoHAnswer
{
    QString name;
    int ttl = 0;
    int type = 0;
    QString data;
    qint64 validUntil = 0; // milliseconds since the epoch
    QUrl provider;

    // validUntil = nowMs + TTL seconds.
    static DoHAnswer fromJson(const QJsonObject &json, qint64 nowMs);
};

struct DoHQuestion
{
    QString name;
    int type = 0;

    static DoHQuestion fromJson(const QJsonObject &json);
};

// A resolver's JSON answer; only the answers are used.
struct DoHResponse
{
    int status = 0;
    bool tc = false;
    bool rd = false;
    bool ad = false;
    bool cd = false;
    DoHQuestion question;
    QList<DoHAnswer> answers;

    static DoHResponse fromJson(const QJsonObject &json, qint64 nowMs);
    // The A answers for name (lower case) in a resolver's reply body, each marked with the
    // provider; throws std::runtime_error when the body is not UTF-8 JSON of an object or
    // holds none.
    static QList<DoHAnswer> addressAnswers(const QByteArray &body, const QString &name, const QUrl &provider,
                                           qint64 nowMs);
};
