#pragma once
#include "controllers/controller_context.h"
#include "models/device.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QUrl>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

class PendingValue;

// Behind the devices screen: the devices signed in to the account, and signing one out by
// deleting it. One per visit.
class DevicesController : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the route binding")
    Q_PROPERTY(QVariantList devices READ devicesList NOTIFY devicesChanged)
public:
    static inline const QString kDeletedSuffix = QStringLiteral(" 已刪除");
    static inline const QString kThisDevice = QStringLiteral("此設備");
    static inline const QString kDialogTitle = QStringLiteral("刪除設備");
    static inline const QString kDelete = QStringLiteral("刪除");
    static inline const QUrl kDialogBody{QStringLiteral("qrc:/qml/pages/widget/DeleteDeviceBody.qml")};

    explicit DevicesController(const ControllerContext &context, QObject *parent = nullptr);

    const QList<Device> &devices() const { return m_devices; }
    QVariantList devicesList() const;

    // The loader page's load: empties the list, then fills it from the server.
    Q_INVOKABLE PendingValue *load(bool forceRefresh);
    // The card's second line: "此設備", or the last use in local time.
    Q_INVOKABLE static QString usedText(const QVariant &device);
    // The card's "刪除": asks first, in the delete dialog.
    Q_INVOKABLE void confirmDelete(const QVariant &device);
    // The delete dialog's "刪除". Runs by itself.
    Q_INVOKABLE void onDeviceDeleted(const QVariant &device);

    QCoro::Task<bool> _load(bool forceRefresh);
    // Removes the device at once with its notice, then deletes it on the server; a failure puts
    // it back where it was.
    QCoro::Task<void> _delete(Device device);

signals:
    void devicesChanged();

private:
    const ControllerContext m_context;
    QList<Device> m_devices;
};
