#include "fake_tray_host.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusObjectPath>
#include <QDBusPendingCall>
#include <QDeadlineTimer>
#include <QtTest>

namespace {
const QString kWatcher = QStringLiteral("org.kde.StatusNotifierWatcher");
const QString kItemPath = QStringLiteral("/StatusNotifierItem");
const QString kItem = QStringLiteral("org.kde.StatusNotifierItem");
const QString kMenuInterface = QStringLiteral("com.canonical.dbusmenu");

// One (ia{sv}av) node of a menu layout: its id, label, and children.
void readLayout(const QDBusArgument &node, QList<std::pair<int, QString>> &entries, bool top)
{
    int id = 0;
    QVariantMap properties;
    node.beginStructure();
    node >> id >> properties;
    if (!top && properties.value(QStringLiteral("type")).toString() != u"separator")
        entries.append({id, properties.value(QStringLiteral("label")).toString()});
    node.beginArray();
    while (!node.atEnd()) {
        QDBusVariant child;
        node >> child;
        readLayout(child.variant().value<QDBusArgument>(), entries, false);
    }
    node.endArray();
    node.endStructure();
}
} // namespace

bool FakeTrayHost::start()
{
    m_bus = QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("fake-tray-host"));
    if (!m_bus->isConnected() || !m_bus->registerService(kWatcher))
        return false;
    m_watcher = new StatusNotifierWatcher;
    m_watcher->moveToThread(&m_thread);
    m_thread.start();
    return m_bus->registerObject(QStringLiteral("/StatusNotifierWatcher"), m_watcher,
                                 QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllProperties);
}

FakeTrayHost::~FakeTrayHost()
{
    if (m_bus) {
        m_bus->unregisterObject(QStringLiteral("/StatusNotifierWatcher"));
        m_bus->unregisterService(kWatcher);
        QDBusConnection::disconnectFromBus(QStringLiteral("fake-tray-host"));
    }
    m_thread.quit();
    m_thread.wait();
    delete m_watcher;
}

QStringList StatusNotifierWatcher::items() const
{
    const QMutexLocker lock(&m_mutex);
    return m_items;
}

void StatusNotifierWatcher::RegisterStatusNotifierItem(const QString &service, const QDBusMessage &message)
{
    // Items name either their bus name or their object path (then the caller is the bus name).
    const QString name = service.startsWith(u'/') ? message.service() : service;
    const QMutexLocker lock(&m_mutex);
    m_items << name;
}

void StatusNotifierWatcher::RegisterStatusNotifierHost(const QString &) {}

std::optional<QDBusMessage> TrayItemView::call(const QString &path, const QString &interface, const QString &method,
                                               const QVariantList &arguments) const
{
    QDBusMessage message = QDBusMessage::createMethodCall(m_service, path, interface, method);
    message.setArguments(arguments);
    // Not a blocking call: the item may be served by this thread.
    QDBusPendingCall pending = QDBusConnection::sessionBus().asyncCall(message, 5000);
    const QDeadlineTimer deadline(6000);
    while (!pending.isFinished() && !deadline.hasExpired())
        QTest::qWait(5);
    if (!pending.isFinished() || pending.isError()) {
        qWarning() << "tray item call" << method << "failed:" << pending.error().message();
        return std::nullopt;
    }
    return pending.reply();
}

QVariant TrayItemView::property(const QString &name) const
{
    const auto reply = call(kItemPath, QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"),
                            {kItem, name});
    if (!reply || reply->arguments().isEmpty())
        return {};
    return reply->arguments().constFirst().value<QDBusVariant>().variant();
}

QString TrayItemView::toolTipTitle() const
{
    // (s icon name, a(iiay) icon images, s title, s text)
    const QDBusArgument tip = property(QStringLiteral("ToolTip")).value<QDBusArgument>();
    QString icon, title, text;
    tip.beginStructure();
    tip >> icon;
    tip.beginArray();
    while (!tip.atEnd()) {
        int width = 0, height = 0;
        QByteArray bytes;
        tip.beginStructure();
        tip >> width >> height >> bytes;
        tip.endStructure();
    }
    tip.endArray();
    tip >> title >> text;
    tip.endStructure();
    return title;
}

QImage TrayItemView::iconImage() const
{
    // a(iiay): ARGB32 in network byte order, one entry per size.
    const QDBusArgument images = property(QStringLiteral("IconPixmap")).value<QDBusArgument>();
    QImage largest;
    images.beginArray();
    while (!images.atEnd()) {
        int width = 0, height = 0;
        QByteArray bytes;
        images.beginStructure();
        images >> width >> height >> bytes;
        images.endStructure();
        if (width <= largest.width() || bytes.size() != width * height * 4)
            continue;
        QImage image(width, height, QImage::Format_ARGB32);
        const auto *data = reinterpret_cast<const uchar *>(bytes.constData());
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                const uchar *p = data + 4 * (y * width + x);
                image.setPixel(x, y, qRgba(p[1], p[2], p[3], p[0]));
            }
        largest = image;
    }
    images.endArray();
    return largest;
}

QList<std::pair<int, QString>> TrayItemView::menu() const
{
    const QString path = property(QStringLiteral("Menu")).value<QDBusObjectPath>().path();
    QList<std::pair<int, QString>> entries;
    if (path.isEmpty())
        return entries;
    const auto reply = call(path, kMenuInterface, QStringLiteral("GetLayout"), {0, -1, QStringList()});
    if (!reply || reply->arguments().size() < 2)
        return entries;
    readLayout(reply->arguments().at(1).value<QDBusArgument>(), entries, true);
    return entries;
}

bool TrayItemView::activate() const
{
    return call(kItemPath, kItem, QStringLiteral("Activate"), {0, 0}).has_value();
}

bool TrayItemView::clickMenu(int id) const
{
    const QString path = property(QStringLiteral("Menu")).value<QDBusObjectPath>().path();
    return !path.isEmpty() &&
           call(path, kMenuInterface, QStringLiteral("Event"),
                {id, QStringLiteral("clicked"), QVariant::fromValue(QDBusVariant(0)), 0u})
               .has_value();
}
