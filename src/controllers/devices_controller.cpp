#include "controllers/devices_controller.h"

#include "app/api.h"
#include "app/app_alert_dialog.h"
#include "app/pending_value.h"
#include "rpc/user_proxy.h"
#include "util/datetime.h"
#include "util/detached.h"
#include "util/messenger.h"

#include <QPointer>

namespace {
// The device list is served from the response cache unless forced: after a delete in this run,
// a cached list would bring the deleted device back, so the next load asks the server.
bool &deletedSinceLoad()
{
    static bool deleted = false;
    return deleted;
}
} // namespace

DevicesController::DevicesController(const ControllerContext &context, QObject *parent)
    : QObject(parent), m_context(context)
{
}

QVariantList DevicesController::devicesList() const
{
    QVariantList list;
    for (const Device &device : m_devices)
        list << QVariant::fromValue(device);
    return list;
}

PendingValue *DevicesController::load(bool forceRefresh)
{
    return PendingValue::track(_load(forceRefresh), this);
}

QString DevicesController::usedText(const QVariant &device)
{
    const Device d = device.value<Device>();
    return d.current ? kThisDevice : toLocalString(d.updatedAt);
}

void DevicesController::confirmDelete(const QVariant &device)
{
    const Device chosen = device.value<Device>();
    AlertOptions options;
    options.title = kDialogTitle;
    options.contentSource = kDialogBody;
    options.contentProperties = {{QStringLiteral("name"), chosen.name}, {QStringLiteral("icon"), chosen.icon()}};
    options.cancelLabel = AppAlertDialog::kCancel;
    options.okLabel = kDelete;
    options.onOk = [self = QPointer<DevicesController>(this), chosen] {
        if (!self)
            return;
        self->m_context.alerts.close(true);
        self->onDeviceDeleted(QVariant::fromValue(chosen));
    };
    detached(m_context.alerts.show(std::move(options)), "device delete dialog");
}

void DevicesController::onDeviceDeleted(const QVariant &device)
{
    detached(_delete(device.value<Device>()), "device delete");
}

QCoro::Task<bool> DevicesController::_load(bool forceRefresh)
{
    QPointer<DevicesController> self(this);
    m_devices.clear();
    emit devicesChanged();
    const bool force = forceRefresh || deletedSinceLoad();
    auto request = UserProxy(m_context.rpc).devices(force);
    QList<Device> devices = co_await std::move(request);
    if (force)
        deletedSinceLoad() = false;
    if (!self)
        co_return true;
    m_devices = std::move(devices);
    emit devicesChanged();
    co_return true;
}

QCoro::Task<void> DevicesController::_delete(Device device)
{
    QPointer<DevicesController> self(this);
    const ControllerContext deps = m_context;
    const auto found = std::find_if(m_devices.cbegin(), m_devices.cend(), [&](const Device &d) { return d.id == device.id; });
    const qsizetype place = found - m_devices.cbegin();
    m_devices.removeIf([&](const Device &d) { return d.id == device.id; });
    emit devicesChanged();
    deps.messenger.show(device.name + kDeletedSuffix);
    deletedSinceLoad() = true;

    // An expired session logs out; any other failure is told with the standard notice.
    Api &api = deps.api;
    const KivoRpcContext &rpc = deps.rpc;
    const qint64 id = device.id;
    auto guarded = api.requestGuard([&api, &rpc, id] {
        return api.sessionGuard([&rpc, id] { return UserProxy(rpc).deleteDevice(id); });
    });
    const std::optional<bool> completed = co_await std::move(guarded);
    if (completed || !self)
        co_return;
    // The device is still signed in: back where it was.
    m_devices.insert(std::min(place, m_devices.size()), device);
    emit devicesChanged();
}
