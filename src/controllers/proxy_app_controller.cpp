#include "controllers/proxy_app_controller.h"

#include "app/api.h"
#include "app/pending_value.h"
#include "app/router.h"
#include "app/service_registry.h"
#include "platform/application_source.h"
#include "services/setting_service.h"
#include "services/vpn_service.h"
#include "util/atomic_file.h"
#include "util/logger.h"

#include <QCoroTimer>
#include <QDir>
#include <QFile>
#include <QPointer>
#include <QUrl>

namespace {
// The names of the list file, in order, each once.
QStringList readList(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QStringList names;
    for (const QString &line : QString::fromUtf8(file.readAll()).split(u'\n')) {
        const QString name = line.trimmed();
        if (!name.isEmpty() && !names.contains(name))
            names.append(name);
    }
    return names;
}
} // namespace

ProxyAppController::ProxyAppController(Deps deps, QObject *parent) : QObject(parent), m_deps(std::move(deps)) {}

ProxyAppController *ProxyAppController::create(ServiceRegistry &registry, int routeUid)
{
    const auto found = registry.findAll<SettingService, VpnService, Api>();
    if (!found)
        return nullptr;
    auto &[settings, vpn, api] = *found;
    Router &router = api.router();
    return new ProxyAppController({
        .source = ApplicationSource::host(),
        .vpn = vpn,
        .directory = settings.directory(),
        .leave =
            [&router, routeUid] { router.leave(routeUid); },
    });
}

QString ProxyAppController::filePath() const
{
    return QDir(m_deps.directory).filePath(kFileName);
}

QVariantList ProxyAppController::applicationsForQml() const
{
    QVariantList list;
    for (const ProxyApp &app : m_apps) {
        list.append(QVariantMap{{QStringLiteral("id"), app.id},
                                {QStringLiteral("name"), app.name},
                                {QStringLiteral("icon"), app.icon.isEmpty() ? QString() : QUrl::fromLocalFile(app.icon).toString()},
                                {QStringLiteral("selected"), app.selected}});
    }
    return list;
}

ProxyAppController::HeaderBox ProxyAppController::headerBox() const
{
    if (!m_uniform)
        return HeaderBox::Indeterminate;
    return m_allFlag ? HeaderBox::Empty : HeaderBox::Checked;
}

PendingValue *ProxyAppController::load()
{
    m_apps = m_deps.source ? m_deps.source->applications() : QList<ProxyApp>();
    m_changed.clear();
    // The file's choices show, so that leaving after one toggle does not drop the others.
    m_unlisted = readList(filePath());
    for (ProxyApp &app : m_apps) {
        app.selected = m_unlisted.removeAll(app.id) > 0;
    }
    settleHeader();
    emit applicationsChanged();
    emit headerChanged();
    auto *pending = new PendingValue(this);
    pending->resolve(!m_apps.isEmpty());
    return pending;
}

void ProxyAppController::toggle(int position)
{
    m_apps[position].selected = !m_apps[position].selected;
    if (!m_changed.remove(position))
        m_changed.insert(position);
}

void ProxyAppController::settleHeader()
{
    const auto equalsFlag = [this](const ProxyApp &app) { return app.selected == m_allFlag; };
    if (!m_apps.isEmpty() && std::none_of(m_apps.cbegin(), m_apps.cend(), equalsFlag))
        m_allFlag = !m_allFlag;
    m_uniform = std::all_of(m_apps.cbegin(), m_apps.cend(), equalsFlag);
}

void ProxyAppController::changeAllFilter()
{
    if (m_leaving)
        return;
    for (int i = 0; i < m_apps.size(); ++i) {
        if (m_apps.at(i).selected == m_allFlag)
            toggle(i);
    }
    // With no application each tap only turns the flag.
    if (m_apps.isEmpty())
        m_allFlag = !m_allFlag;
    settleHeader();
    emit applicationsChanged();
    emit headerChanged();
}

void ProxyAppController::switchFilter(int position)
{
    if (m_leaving || position < 0 || position >= m_apps.size())
        return;
    toggle(position);
    settleHeader();
    emit applicationsChanged();
    emit headerChanged();
}

QCoro::Task<bool> ProxyAppController::writeConfig(bool onlyIfChanged)
{
    if (onlyIfChanged && m_changed.isEmpty())
        co_return false;
    QByteArray bytes;
    for (const ProxyApp &app : std::as_const(m_apps)) {
        if (app.selected)
            bytes += app.id.toUtf8() + "\r\n";
    }
    // Names of applications not offered here (gone for now, or of another system) stay.
    for (const QString &name : std::as_const(m_unlisted))
        bytes += name.toUtf8() + "\r\n";
    QString error;
    if (!writeAtomically(filePath(), bytes, std::nullopt, &error)) {
        qCWarning(lcApp).noquote() << "per-application list not written:" << error;
        co_return false;
    }
    m_changed.clear();
    co_await QCoro::sleepFor(m_deps.settle);
    co_return true;
}

QCoro::Task<> ProxyAppController::leave()
{
    if (m_leaving)
        co_return;
    m_leaving = true;
    emit leavingChanged();
    const QPointer<ProxyAppController> self(this);
    VpnService &vpn = m_deps.vpn;
    const bool written = co_await writeConfig(true);
    if (!self)
        co_return;
    if (written) {
        co_await vpn.reconnect();
        if (!self)
            co_return;
    }
    if (m_deps.leave)
        m_deps.leave();
}

QCoro::QmlTask ProxyAppController::requestLeave()
{
    return leave();
}
