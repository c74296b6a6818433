#include "app/service_registry.h"

#include "util/detached.h"
#include "util/lifecycle.h"
#include "util/logger.h"

#include <QJSEngine>

ServiceRegistry &ServiceRegistry::instance()
{
    static ServiceRegistry registry;
    return registry;
}

qsizetype ServiceRegistry::indexOf(const QByteArray &type, int routeUid) const
{
    for (qsizetype i = 0; i < m_entries.size(); ++i) {
        if (m_entries[i].type == type && m_entries[i].routeUid == routeUid)
            return i;
    }
    return -1;
}

QObject *ServiceRegistry::find(const QByteArray &className, int routeUid) const
{
    const qsizetype i = indexOf(className, routeUid);
    return i < 0 ? nullptr : m_entries[i].object;
}

QObject *ServiceRegistry::find(const QByteArray &className) const
{
    if (QObject *permanent = find(className, kPermanent))
        return permanent;
    for (auto it = m_entries.crbegin(); it != m_entries.crend(); ++it) {
        if (it->type == className)
            return it->object;
    }
    return nullptr;
}

void ServiceRegistry::insert(const QByteArray &type, QObject *obj, int routeUid)
{
    if (!obj) // a factory that could not build its object (a service it needs is missing)
        return;
    // Only the registry deletes what it holds: a script engine that sees the object must never
    // collect it.
    QJSEngine::setObjectOwnership(obj, QJSEngine::CppOwnership);
    remove(type, routeUid);
    m_entries.append({type, obj, routeUid});
    if (auto *hooks = dynamic_cast<Lifecycle *>(obj))
        hooks->onInit();
}

bool ServiceRegistry::remove(const QByteArray &className, int routeUid)
{
    const qsizetype i = indexOf(className, routeUid);
    if (i < 0)
        return false;
    close(m_entries.takeAt(i));
    return true;
}

void ServiceRegistry::removeRouteBound(int routeUid)
{
    retireRouteBound(routeUid);
    releaseRetired(routeUid);
}

void ServiceRegistry::retireRouteBound(int routeUid)
{
    if (routeUid == kPermanent)
        return;
    for (qsizetype i = m_entries.size() - 1; i >= 0; --i) {
        if (m_entries[i].routeUid == routeUid) {
            const Entry entry = m_entries.takeAt(i);
            closeHooks(entry);
            m_retired.append(entry);
        }
    }
}

void ServiceRegistry::releaseRetired(int routeUid)
{
    for (qsizetype i = m_retired.size() - 1; i >= 0; --i) {
        if (m_retired[i].routeUid == routeUid)
            dispose(m_retired.takeAt(i));
    }
}

void ServiceRegistry::clear()
{
    while (!m_entries.isEmpty())
        close(m_entries.takeLast());
    while (!m_retired.isEmpty())
        dispose(m_retired.takeLast());
}

namespace {
QCoro::Task<void> deleteWhenWoundDown(QPointer<QObject> object, Lifecycle *hooks)
{
    co_await hooks->woundDown();
    // Deferred: the object may be the sender of the signal that led here.
    if (object)
        object->deleteLater();
}
} // namespace

void ServiceRegistry::close(const Entry &entry)
{
    closeHooks(entry);
    dispose(entry);
}

void ServiceRegistry::closeHooks(const Entry &entry)
{
    qCDebug(lcApp) << "closing" << entry.type;
    if (auto *hooks = dynamic_cast<Lifecycle *>(entry.object))
        hooks->onClose();
}

void ServiceRegistry::dispose(const Entry &entry)
{
    if (auto *hooks = dynamic_cast<Lifecycle *>(entry.object))
        detached(deleteWhenWoundDown(entry.object, hooks), "closing a registered object");
    else
        entry.object->deleteLater();
}
