#pragma once
#include <QJsonValue>
#include <QString>

// A question and its answer on the support screen.
struct HelpInfo
{
    Q_GADGET
    Q_PROPERTY(QString q MEMBER q CONSTANT)
    Q_PROPERTY(QString a MEMBER a CONSTANT)
public:
    QString q;
    QString a;

    static HelpInfo fromJson(const QJsonValue &json);
    bool operator==(const HelpInfo &) const = default;
};
