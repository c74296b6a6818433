#pragma once
#include <QDateTime>
#include <QJsonValue>
#include <QString>

// A device signed in to the account.
struct Device
{
    Q_GADGET
    Q_PROPERTY(qint64 id MEMBER id CONSTANT)
    Q_PROPERTY(QString name MEMBER name CONSTANT)
    Q_PROPERTY(qint64 platform MEMBER platform CONSTANT)
    Q_PROPERTY(bool current MEMBER current CONSTANT)
    Q_PROPERTY(QDateTime updatedAt MEMBER updatedAt CONSTANT)
    Q_PROPERTY(QString icon READ icon CONSTANT)
public:
    qint64 id = 0;
    QString name;
    qint64 platform = 0;
    bool current = false; // the device making the call
    QDateTime updatedAt;

    static Device create(const QJsonValue &json);
    // Material icon name by platform: 0 laptop, 1 Android phone, 2 iPhone, 3 Windows, 4 Mac, 5 Chromebook.
    QString icon() const;
    bool operator==(const Device &) const = default;
};
