// Time to the first frame of the ticket list holding 2000 tickets and of a ticket's detail
// holding 500 replies, each against a plain ListView of the same strings measured in the same
// window and run. Medians of the runs; the ratio is screen / plain list.
//
//   bench_ticket_screens [runs]
#include "app/app_services.h"
#include "app/kivo_app.h"
#include "app/pending_value.h"
#include "app/service_registry.h"
#include "models/ticket.h"
#include "platform/url_launcher.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQmlComponent>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>

namespace {

constexpr int kTickets = 2000;
constexpr int kReplies = 500;

PendingValue *resolved(QObject *owner)
{
    auto *pending = new PendingValue(owner);
    pending->resolve(true);
    return pending;
}

// What the list screen reads from its controller, already loaded.
class LoadedTickets : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QVariantList all MEMBER m_all CONSTANT)
    Q_PROPERTY(QVariantList waiting MEMBER m_waiting CONSTANT)
    Q_PROPERTY(QVariantList replied MEMBER m_replied CONSTANT)
    Q_PROPERTY(QVariantList closed MEMBER m_closed CONSTANT)
    Q_PROPERTY(PendingValue *future MEMBER m_future NOTIFY futureChanged)
public:
    QStringList titles;

    explicit LoadedTickets(int count)
    {
        for (int i = 0; i < count; ++i) {
            Ticket ticket;
            ticket.ticketId = i + 1;
            ticket.title = QStringLiteral("香港線路晚上很慢，第 %1 號問題").arg(i + 1);
            ticket.state = i % 3;
            ticket.createdAt = QStringLiteral("2024-06-21 21:14:03");
            titles << ticket.title;
            const QVariant item = QVariant::fromValue(ticket);
            m_all << item;
            (ticket.state == 0 ? m_waiting : ticket.state == 1 ? m_replied : m_closed) << item;
        }
    }
    Q_INVOKABLE PendingValue *load(bool)
    {
        m_future = resolved(this);
        emit futureChanged();
        return m_future;
    }
signals:
    void futureChanged();

private:
    QVariantList m_all, m_waiting, m_replied, m_closed;
    PendingValue *m_future = nullptr;
};

// What the detail screen reads from its controller, already loaded.
class LoadedTicket : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString id MEMBER m_id CONSTANT)
    Q_PROPERTY(Ticket ticket MEMBER m_ticket CONSTANT)
    Q_PROPERTY(bool closable MEMBER m_closable CONSTANT)
public:
    QStringList contents;

    explicit LoadedTicket(int replies)
    {
        m_ticket.ticketId = 1;
        m_ticket.title = QStringLiteral("香港線路晚上很慢");
        m_ticket.content = QStringLiteral("晚上九點後香港 02 速度只有 1Mbps。\n白天正常。");
        m_ticket.state = 1;
        m_ticket.createdAt = QStringLiteral("2024-06-21 21:14:03");
        for (int i = 0; i < replies; ++i) {
            const QString content = QStringLiteral("第 %1 則留言：重新連線後好多了，謝謝！").arg(i + 1);
            m_ticket.responses << TicketResp{.type = i % 2, .content = content, .createdAt = m_ticket.createdAt};
            contents << content;
        }
    }
    Q_INVOKABLE PendingValue *load() { return resolved(this); }
    Q_INVOKABLE void askClose() {}

private:
    QString m_id = QStringLiteral("1");
    Ticket m_ticket;
    bool m_closable = true;
};

const QByteArray kPlainList = R"(
import QtQuick
ListView {
    property int rowHeight
    delegate: Text {
        required property string modelData
        width: ListView.view.width
        height: ListView.view.rowHeight
        text: modelData
        wrapMode: Text.Wrap
    }
}
)";

// Milliseconds from creating the item to the first frame that shows it.
double firstFrame(QQmlEngine &engine, QQuickWindow &window, QQmlComponent &component, const QVariantMap &properties)
{
    QElapsedTimer timer;
    timer.start();
    QObject *object = component.createWithInitialProperties(properties, engine.rootContext());
    auto *item = qobject_cast<QQuickItem *>(object);
    if (!item) {
        std::fprintf(stderr, "%s\n", qPrintable(component.errorString()));
        std::exit(1);
    }
    item->setParentItem(window.contentItem());
    item->setSize(window.contentItem()->size());
    QEventLoop loop;
    QObject::connect(&window, &QQuickWindow::frameSwapped, &loop, &QEventLoop::quit);
    window.update();
    loop.exec();
    const double ms = timer.nsecsElapsed() / 1e6;
    delete object;
    // Let the deletion reach the scene graph before the next run.
    QEventLoop settle;
    QTimer::singleShot(50, &settle, &QEventLoop::quit);
    settle.exec();
    return ms;
}

double median(QList<double> values)
{
    std::sort(values.begin(), values.end());
    return values.isEmpty() ? 0 : values[values.size() / 2];
}

void report(const char *what, const QList<double> &screen, const QList<double> &plain)
{
    const double s = median(screen), p = median(plain);
    std::printf("%-34s %9.1f ms   plain ListView %8.1f ms   ratio %5.2f\n", what, s, p, p > 0 ? s / p : 0);
}

} // namespace

int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 9;
    KivoApp::prepareApplication();
    QTemporaryDir settings;
    ServiceRegistry &registry = ServiceRegistry::instance();
    initServices(registry, settings.path());
    QQmlApplicationEngine engine;
    KivoApp root(registry, std::make_unique<DesktopUrlLauncher>());
    if (!root.load(engine))
        return 1;
    auto *window = qobject_cast<QQuickWindow *>(engine.rootObjects().constFirst());
    window->resize(480, 760);
    // The screens are measured alone: the start-up screens below would draw frames of their own.
    window->findChild<QQuickItem *>(QStringLiteral("routeStack"))->setVisible(false);
    QEventLoop shown;
    QTimer::singleShot(500, &shown, &QEventLoop::quit);
    shown.exec();

    LoadedTickets tickets(kTickets);
    LoadedTicket detail(kReplies);
    QQmlComponent listPage(&engine, QUrl(QStringLiteral("qrc:/qml/pages/TicketPage.qml")));
    QQmlComponent detailPage(&engine, QUrl(QStringLiteral("qrc:/qml/pages/TicketDetailPage.qml")));
    QQmlComponent plain(&engine);
    plain.setData(kPlainList, QUrl(QStringLiteral("bench:plain_list.qml")));

    QList<double> listTimes, listPlain, detailTimes, detailPlain;
    for (int i = 0; i < runs; ++i) {
        listTimes << firstFrame(engine, *window, listPage, {{QStringLiteral("controller"), QVariant::fromValue(&tickets)}});
        listPlain << firstFrame(engine, *window, plain,
                                {{QStringLiteral("model"), tickets.titles}, {QStringLiteral("rowHeight"), 82}});
        detailTimes << firstFrame(engine, *window, detailPage, {{QStringLiteral("controller"), QVariant::fromValue(&detail)}});
        detailPlain << firstFrame(engine, *window, plain,
                                  {{QStringLiteral("model"), detail.contents}, {QStringLiteral("rowHeight"), 80}});
    }
    std::printf("first frame, 480x760, median of %d runs (%s)\n", runs, qPrintable(QGuiApplication::platformName()));
    report("ticket list, 2000 tickets", listTimes, listPlain);
    report("ticket detail, 500 replies", detailTimes, detailPlain);
    return 0;
}

#include "ticket_screens.moc"
