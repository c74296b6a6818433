#pragma once
#include <QJsonValue>
#include <QList>
#include <QString>

// One message in a ticket's conversation.
struct TicketResp
{
    Q_GADGET
    Q_PROPERTY(qint64 type MEMBER type CONSTANT)
    Q_PROPERTY(QString content MEMBER content CONSTANT)
    Q_PROPERTY(QString createdAt MEMBER createdAt CONSTANT)
public:
    qint64 type = 0;
    QString content;
    QString createdAt;

    static TicketResp fromJson(const QJsonValue &json);
    // A list that may be null; each element converted in order.
    static QList<TicketResp> listFromJson(const QJsonValue &json);
    bool operator==(const TicketResp &) const = default;
};

struct Ticket
{
    Q_GADGET
    Q_PROPERTY(qint64 ticketId MEMBER ticketId CONSTANT)
    Q_PROPERTY(QString title MEMBER title CONSTANT)
    Q_PROPERTY(QString content MEMBER content CONSTANT)
    Q_PROPERTY(qint64 state MEMBER state CONSTANT)
    Q_PROPERTY(QString createdAt MEMBER createdAt CONSTANT)
    Q_PROPERTY(QString updatedAt MEMBER updatedAt CONSTANT)
public:
    qint64 ticketId = 0;
    QString title;
    QString content;
    qint64 state = 0;
    QString createdAt;
    QString updatedAt;
    QList<TicketResp> responses; // filled only by the ticket detail

    static Ticket fromJson(const QJsonValue &json);
    bool operator==(const Ticket &) const = default;
};
