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

RouteEntry Router::makeEntry(const QString &name, const QVariantMap &params, const QVariantMap &args)
{
    const RouteDef &def = m_lookup(name);
    RouteEntry entry{m_nextUid++, name, def.page, params, args};
    if (def.bind)
        def.bind(m_registry, entry.uid, params, args);
    return entry;
}

QVariantMap Router::pageProperties(const RouteEntry &entry)
{
    return {{QStringLiteral("routeName"), entry.name},
            {QStringLiteral("params"), entry.params},
            {QStringLiteral("args"), entry.args}};
}

void Router::push(const QString &name, const QVariantMap &params, const QVariantMap &args)
{
    qCDebug(lcRouter) << "push" << name << params;
    m_stack.append(makeEntry(name, params, args));
    emit pushed(pageUrl(m_stack.last().page), pageProperties(m_stack.last()));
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
        m_registry.removeRouteBound(it->uid);
    m_stack.append(makeEntry(name, params, args));
    emit replacedAll(pageUrl(m_stack.last().page), pageProperties(m_stack.last()));
    emit stackChanged();
}

void Router::pop()
{
    if (isDialogOnTop())
        closeDialog(m_stack.last().uid);
    else if (m_stack.size() > 1)
        dropTop(1);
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
            m_registry.removeRouteBound(entry.uid);
            ++pages;
        }
    }
    if (pages > 0)
        emit popped(pages);
    emit stackChanged();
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
    return name == RouteTable::kInitialRoute || &m_lookup(name) != &m_lookup(RouteTable::kInitialRoute);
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
