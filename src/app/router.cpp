#include "app/router.h"

#include "app/route_table.h"
#include "app/service_registry.h"
#include "util/logger.h"

Router::Router(ServiceRegistry &registry, RouteLookup lookup, QObject *parent)
    : QObject(parent), m_registry(registry), m_lookup(lookup ? std::move(lookup) : RouteLookup(RouteTable::lookup))
{
}

QUrl Router::pageUrl(const QString &page)
{
    return QUrl(QStringLiteral("qrc:/qml/pages/%1.qml").arg(page));
}

std::pair<RouteEntry, QVariantMap> Router::makeEntry(const QString &name, const QVariantMap &params,
                                                    const QVariantMap &args)
{
    const RouteDef &def = m_lookup(name);
    RouteEntry entry{m_nextUid++, name, def.page, params, args};
    QVariantMap properties = def.bind ? def.bind(m_registry, entry.uid, params, args) : QVariantMap();
    properties.insert({{QStringLiteral("routeName"), name},
                       {QStringLiteral("routeUid"), entry.uid},
                       {QStringLiteral("params"), params},
                       {QStringLiteral("args"), args}});
    return {entry, properties};
}

void Router::push(const QString &name, const QVariantMap &params, const QVariantMap &args)
{
    qCDebug(lcRouter) << "push" << name << params;
    auto [entry, properties] = makeEntry(name, params, args);
    m_stack.append(entry);
    emit pushed(pageUrl(entry.page), properties);
    emit stackChanged();
}

void Router::replaceAll(const QString &name, const QVariantMap &params, const QVariantMap &args)
{
    qCDebug(lcRouter) << "replace all with" << name;
    const QList<RouteEntry> old = std::exchange(m_stack, {});
    for (auto it = old.crbegin(); it != old.crend(); ++it) {
        if (it->dialog)
            emit dialogClosed(it->uid, QVariant());
    }
    // The old routes leave before the new binding runs, so a controller type can be created afresh.
    for (auto it = old.crbegin(); it != old.crend(); ++it)
        release(*it);
    auto [entry, properties] = makeEntry(name, params, args);
    m_stack.append(entry);
    emit replacedAll(pageUrl(entry.page), properties);
    emit stackChanged();
}

void Router::pop()
{
    if (isDialogOnTop())
        closeDialog(m_stack.last().uid);
    else if (m_stack.size() > 1)
        dropTop(1);
}

void Router::replaceTop(const QString &name, const QVariantMap &params, const QVariantMap &args)
{
    if (m_stack.isEmpty()) {
        push(name, params, args);
        return;
    }
    qCDebug(lcRouter) << "replace top with" << name << params;
    const RouteEntry old = m_stack.takeLast();
    if (old.dialog)
        emit dialogClosed(old.uid, QVariant());
    // As with replaceAll: the old route's controllers go before the new binding runs.
    release(old);
    auto [entry, properties] = makeEntry(name, params, args);
    m_stack.append(entry);
    // A dialog is no page of the view: its place is taken by a page pushed there.
    if (old.dialog)
        emit pushed(pageUrl(entry.page), properties);
    else
        emit replacedTop(pageUrl(entry.page), properties);
    emit stackChanged();
}

void Router::back()
{
    if (m_stack.isEmpty())
        return;
    const RouteEntry &top = m_stack.last();
    qCDebug(lcRouter) << "back from" << top.name;
    if (top.dialog)
        emit dialogBackRequested(top.uid);
    else if (m_guarded.contains(top.uid))
        emit backRequested(top.uid);
    else if (m_stack.size() > 1)
        dropTop(1);
}

void Router::guardBack(int uid, bool guarded)
{
    const bool onStack = std::any_of(m_stack.cbegin(), m_stack.cend(),
                                     [uid](const RouteEntry &e) { return !e.dialog && e.uid == uid; });
    if (guarded && onStack)
        m_guarded.insert(uid);
    else
        m_guarded.remove(uid);
}

bool Router::leave(int uid)
{
    const auto page = std::find_if(m_stack.crbegin(), m_stack.crend(), [](const RouteEntry &e) { return !e.dialog; });
    if (page == m_stack.crend() || page->uid != uid || m_stack.size() < 2)
        return false;
    dropTop(int(page - m_stack.crbegin()) + 1);
    return true;
}

bool Router::isCovered(int uid) const
{
    const auto it = std::find_if(m_stack.cbegin(), m_stack.cend(), [uid](const RouteEntry &e) { return e.uid == uid; });
    return std::any_of(it, m_stack.cend(), [](const RouteEntry &e) { return !e.dialog; });
}

int Router::pushDialog(const QString &name, const QUrl &source, const QVariantMap &properties)
{
    RouteEntry entry;
    entry.uid = m_nextUid++;
    entry.name = name;
    entry.dialog = true;
    m_stack.append(entry);
    QVariantMap props = properties;
    props.insert(QStringLiteral("uid"), entry.uid);
    emit dialogOpened(entry.uid, source, props);
    emit stackChanged();
    return entry.uid;
}

bool Router::closeDialog(int uid, const QVariant &result)
{
    const auto it = std::find_if(m_stack.begin(), m_stack.end(),
                                 [uid](const RouteEntry &e) { return e.dialog && e.uid == uid; });
    if (it == m_stack.end())
        return false;
    m_stack.erase(it);
    emit dialogClosed(uid, result);
    emit stackChanged();
    return true;
}

void Router::popUntil(const QString &name)
{
    int count = 0;
    for (qsizetype i = m_stack.size() - 1; i > 0 && m_stack[i].name != name; --i)
        ++count;
    if (count > 0)
        dropTop(count);
}

void Router::dropTop(int count)
{
    int pages = 0;
    for (int i = 0; i < count; ++i) {
        const RouteEntry entry = m_stack.takeLast();
        if (entry.dialog) {
            emit dialogClosed(entry.uid, QVariant());
        } else {
            release(entry);
            ++pages;
        }
    }
    if (pages > 0)
        emit popped(pages);
    emit stackChanged();
}

void Router::release(const RouteEntry &entry)
{
    m_guarded.remove(entry.uid);
    if (m_viewHoldsPages && !entry.dialog)
        m_registry.retireRouteBound(entry.uid);
    else
        m_registry.removeRouteBound(entry.uid);
}

void Router::pageGone(int uid)
{
    m_registry.releaseRetired(uid);
}

bool Router::contains(const QString &name) const
{
    return std::any_of(m_stack.cbegin(), m_stack.cend(), [&](const RouteEntry &e) { return !e.dialog && e.name == name; });
}

bool Router::needsArguments(const QString &name) const
{
    return m_lookup(name).needsArguments;
}

bool Router::knowsRoute(const QString &name) const
{
    // A lookup answers an unknown name with the start-up route's own definition.
    const bool known = name == RouteTable::kInitialRoute || &m_lookup(name) != &m_lookup(RouteTable::kInitialRoute);
#ifndef NDEBUG
    if (!known)
        qCWarning(lcRouter) << "no route" << name << "- what leads there is not shown";
#endif
    return known;
}

QString Router::currentRoute() const
{
    for (auto it = m_stack.crbegin(); it != m_stack.crend(); ++it) {
        if (!it->dialog)
            return it->name;
    }
    return {};
}

QString Router::currentDialogName() const
{
    return m_stack.isEmpty() ? QString() : m_stack.last().name;
}
