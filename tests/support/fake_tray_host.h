#pragma once
#include <QDBusMessage>
#include <QDBusVariant>
#include <QDBusConnection>
#include <QImage>
#include <QMutex>
#include <QThread>
#include <QObject>
#include <QStringList>
#include <optional>

// The StatusNotifierWatcher that a desktop's panel runs, reduced to what a tray icon needs to
// appear. Its host is always registered, so QSystemTrayIcon reports a tray as available.
class StatusNotifierWatcher : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.StatusNotifierWatcher")
    // Read by Qt through introspection: the properties must be exported.
    Q_PROPERTY(bool IsStatusNotifierHostRegistered READ hostRegistered)
    Q_PROPERTY(int ProtocolVersion READ protocolVersion)
    Q_PROPERTY(QStringList RegisteredStatusNotifierItems READ items)
public:
    bool hostRegistered() const { return true; }
    int protocolVersion() const { return 0; }
    QStringList items() const;

public slots:
    void RegisterStatusNotifierItem(const QString &service, const QDBusMessage &message);
    void RegisterStatusNotifierHost(const QString &service);

private:
    mutable QMutex m_mutex;
    QStringList m_items;
};

// A notification area for Qt's tray icons on the session bus. The watcher answers on a bus
// connection and a thread of its own: Qt asks it with blocking calls from the thread that makes
// the tray icon, which may be this test's.
class FakeTrayHost
{
public:
    // Takes the watcher's name on the session bus; false without a bus or when it is taken.
    bool start();
    ~FakeTrayHost();

    // The bus names of the items registered so far.
    QStringList items() const { return m_watcher ? m_watcher->items() : QStringList(); }

private:
    QThread m_thread;
    StatusNotifierWatcher *m_watcher = nullptr;
    std::optional<QDBusConnection> m_bus;
};

// What the panel sees of one registered tray item, read over the bus. Every call waits for its
// answer with the event loop running (the item may live in this very process).
class TrayItemView
{
public:
    explicit TrayItemView(QString service) : m_service(std::move(service)) {}

    QString toolTipTitle() const;
    // The largest image of the item's icon, as the panel would draw it.
    QImage iconImage() const;
    // The labels of the menu's entries, in order, with their ids.
    QList<std::pair<int, QString>> menu() const;
    // A left click on the icon.
    bool activate() const;
    // A click on the menu entry of that id.
    bool clickMenu(int id) const;

private:
    std::optional<QDBusMessage> call(const QString &path, const QString &interface, const QString &method,
                                     const QVariantList &arguments) const;
    QVariant property(const QString &name) const;

    QString m_service;
};
