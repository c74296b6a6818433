#pragma once
#include <QList>
#include <QObject>
#include <QUrl>
#include <QVariantMap>

class ServiceRegistry;

struct RouteEntry
{
    int uid = 0; // unique per pushed instance; route-bound controllers are tied to it
    QString name;
    QString page;
    QVariantMap params;
    QVariantMap args;
};

// Owns the navigation stack. QML's StackView mirrors it through the pushed/popped/replacedAll
// signals; every navigation goes through here so that route bindings stay in step.
class Router : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString currentRoute READ currentRoute NOTIFY stackChanged)
    Q_PROPERTY(int depth READ depth NOTIFY stackChanged)
public:
    explicit Router(ServiceRegistry &registry, QObject *parent = nullptr);

    Q_INVOKABLE void push(const QString &name, const QVariantMap &params = {}, const QVariantMap &args = {});
    Q_INVOKABLE void replaceAll(const QString &name, const QVariantMap &params = {}, const QVariantMap &args = {});
    Q_INVOKABLE void pop();
    Q_INVOKABLE void popUntil(const QString &name);
    Q_INVOKABLE bool contains(const QString &name) const;

    QString currentRoute() const;
    int depth() const { return int(m_stack.size()); }
    const QList<RouteEntry> &stack() const { return m_stack; }

    static QUrl pageUrl(const QString &page);

signals:
    void pushed(const QUrl &page, const QVariantMap &properties);
    void popped(int count);
    void replacedAll(const QUrl &page, const QVariantMap &properties);
    void stackChanged();

private:
    RouteEntry makeEntry(const QString &name, const QVariantMap &params, const QVariantMap &args);
    static QVariantMap pageProperties(const RouteEntry &entry);
    void dropTop(int count);

    ServiceRegistry &m_registry;
    QList<RouteEntry> m_stack;
    int m_nextUid = 1;
};
