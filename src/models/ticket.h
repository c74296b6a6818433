#pragma once
#include <QJsonValue>
#include <QList>
#include <QString>
#include <QVariantList>

// One message in a ticket's conversation.
struct TicketResp
{
    Q_GADGET
    Q_PROPERTY(qint64 type MEMBER type CONSTANT)
    Q_PROPERTY(QString content MEMBER content CONSTANT)
    Q_PROPERTY(QString createdAt MEMBER createdAt CONSTANT)
    Q_PROPERTY(bool mine READ mine CONSTANT)
    Q_PROPERTY(QString author READ author CONSTANT)
public:
    static constexpr qint64 kUser = 0; // any other type comes from support

    qint64 type = 0;
    QString content;
    QString createdAt;

    static TicketResp fromJson(const QJsonValue &json);
    // A list that may be null; each element converted in order.
    static QList<TicketResp> listFromJson(const QJsonValue &json);
    // Written by the user ("我") rather than by support ("客服").
    bool mine() const { return type == kUser; }
    QString author() const;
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
    Q_PROPERTY(QString stateLabel READ stateLabel CONSTANT)
    Q_PROPERTY(QVariantList responses READ responseList CONSTANT)
public:
    static constexpr qint64 kWaiting = 0;      // waits for support (new, or the user wrote last)
    static constexpr qint64 kReplied = 1;      // support has replied
    static constexpr qint64 kClosed = 2;       // closed by the user
    static constexpr qint64 kPlaceholder = -1; // not loaded yet

    qint64 ticketId = 0;
    QString title;
    QString content;
    qint64 state = 0;
    QString createdAt;
    QString updatedAt;
    QList<TicketResp> responses; // filled only by the ticket detail

    static Ticket fromJson(const QJsonValue &json);
    // "待回復", "已回復" or "已關閉"; nothing for any other state.
    static QString labelOf(qint64 state);
    QString stateLabel() const { return labelOf(state); }
    QVariantList responseList() const;
    bool operator==(const Ticket &) const = default;
};
