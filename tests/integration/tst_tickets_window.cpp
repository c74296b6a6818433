// The ticket screens in the real window, driven like a user against the stand-in back end over
// the real transport: the list opened by its link, a ticket's detail, a reply, the close with
// its question, the list after going back, and a new ticket.
#include "await_task.h"
#include "backend_process.h"
#include "backend_rpc.h"
#include "system_proxy_sandbox.h"
#include "test_support.h"

#include "app/app_services.h"
#include "app/kivo_app.h"
#include "app/notice_messenger.h"
#include "app/router.h"
#include "app/service_registry.h"
#include "controllers/controller_rpc.h"
#include "controllers/tickets_controller.h"
#include "platform/url_launcher.h"
#include "rpc/kivo_dio.h"
#include "rpc/user_proxy.h"
#include "services/session_service.h"
#include "services/setting_service.h"
#include "services/vpn_service.h"
#include "util/app_info.h"
#include "util/setting_keys.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtTest>

namespace {
class NoLauncher : public UrlLauncher
{
public:
    bool canLaunch(const QUrl &) const override { return false; }
    bool launch(const QUrl &) override { return false; }
};
constexpr qint64 kDemoUser = 10001;
} // namespace

class TestTicketsWindow : public QObject
{
    Q_OBJECT

    SystemProxySandbox m_sandbox;
    QTemporaryDir m_settingsDir;
    std::unique_ptr<BackendProcess> m_backend;
    std::unique_ptr<QQmlApplicationEngine> m_engine;
    std::unique_ptr<KivoApp> m_app;
    QQuickWindow *m_window = nullptr;
    std::unique_ptr<QSignalSpy> m_notices;

    ServiceRegistry &registry() { return ServiceRegistry::instance(); }
    Router &router() { return m_app->router(); }
    template <class T> T &service()
    {
        T *found = registry().find<T>();
        if (!found)
            qFatal("%s is not registered", T::staticMetaObject.className());
        return *found;
    }

    QQuickItem *topPage()
    {
        auto *stack = m_window->findChild<QQuickItem *>(QStringLiteral("routeStack"));
        return qvariant_cast<QQuickItem *>(stack->property("currentItem"));
    }
    // The first visible item of that name in the visual tree under root (list delegates too).
    static QQuickItem *visibleItem(QQuickItem *root, const QString &name)
    {
        if (!root || !root->isVisible())
            return nullptr;
        if (root->objectName() == name)
            return root;
        for (QQuickItem *child : root->childItems()) {
            if (QQuickItem *found = visibleItem(child, name))
                return found;
        }
        return nullptr;
    }
    // On the topmost page, else anywhere in the window (dialogs).
    QQuickItem *item(const QString &name)
    {
        if (QQuickItem *found = visibleItem(topPage(), name))
            return found;
        return visibleItem(m_window->contentItem(), name);
    }
    void tap(QQuickItem *target)
    {
        QVERIFY(target);
        const QPoint centre = target->mapToScene(QPointF(target->width() / 2, target->height() / 2)).toPoint();
        QTest::mouseClick(m_window, Qt::LeftButton, {}, centre);
    }
    // Waits until the page of that name is on top and has finished sliding in.
    void waitForPage(const QString &name)
    {
        QTRY_VERIFY2(topPage() && topPage()->objectName() == name,
                     qPrintable(name + QStringLiteral(" not on top but ") + (topPage() ? topPage()->objectName() : QString())));
        QTRY_COMPARE(topPage()->opacity(), 1.0);
        QTRY_COMPARE(topPage()->x(), 0.0);
    }
    void typeInto(const QString &fieldName, const QString &text)
    {
        QQuickItem *limited = item(fieldName);
        QVERIFY(limited);
        auto *input = qvariant_cast<QQuickItem *>(limited->property("field"));
        QVERIFY(input);
        input->forceActiveFocus();
        for (const QChar c : text)
            QTest::keyClick(m_window, c.toLatin1());
        QCOMPARE(input->property("text").toString(), text);
    }
    // An alert popup is on the window, closing ones included.
    bool dialogShown() const
    {
        const QList<QObject *> popups = m_window->findChildren<QObject *>(QStringLiteral("alertDialog"));
        return std::any_of(popups.cbegin(), popups.cend(), [](QObject *p) { return p->property("visible").toBool(); });
    }
    QString textOf(const QString &name)
    {
        QQuickItem *found = item(name);
        return found ? found->property("text").toString() : QString();
    }
    QStringList noticeTexts() const
    {
        QStringList texts;
        for (const QList<QVariant> &args : *m_notices)
            texts << args.at(0).toString();
        return texts;
    }

private slots:
    void initTestCase()
    {
        if (!BackendRpc::available())
            QSKIP("the stand-in back end is needed");
        m_sandbox.enter();
        const QString helpers = QCoreApplication::applicationDirPath() + QStringLiteral("/proxy");
        if (!QFileInfo::exists(helpers))
            QVERIFY(QFile::link(QStringLiteral(KIVO_BINARY_DIR "/proxy"), helpers));

        m_backend = std::make_unique<BackendProcess>();
        QVERIFY(m_backend->start());
        const QString base = QStringLiteral("https://127.0.0.1:%1").arg(m_backend->tlsPort());
        m_backend->control(QStringLiteral("config"), QJsonObject{{"apis", base}});
        {
            std::unique_ptr<SettingService> seed(SettingService::init(m_settingsDir.path()));
            seed->setString(SettingKeys::apis, base);
        }
        KivoApp::prepareApplication();
        initServices(registry(), m_settingsDir.path());
        QVERIFY(awaitTask(KivoDio::init(service<SettingService>())));
        m_engine = std::make_unique<QQmlApplicationEngine>();
        m_app = std::make_unique<KivoApp>(registry(), std::make_unique<NoLauncher>());
        QVERIFY(m_app->load(*m_engine));
        m_window = qobject_cast<QQuickWindow *>(m_engine->rootObjects().constFirst());
        QVERIFY(m_window);
        m_window->resize(480, 760);
        QVERIFY(QTest::qWaitForWindowExposed(m_window));
        m_notices = std::make_unique<QSignalSpy>(&service<NoticeMessenger>(), &NoticeMessenger::noticeRequested);

        // Signed in as the demo user once the start-up screen has handed over.
        QTRY_COMPARE_WITH_TIMEOUT(router().currentRoute(), QStringLiteral("/welcome"), 5000);
        auto &appInfo = service<AppInfo>();
        auto &session = service<SessionService>();
        const UserProxy users(controllerRpc(appInfo, session));
        appInfo.updateUdid(awaitTask(users.udid(appInfo.fingerprint())));
        const SessionGrant grant = awaitTask(users.login(QString::number(kDemoUser), QStringLiteral("kivo1234")));
        session.setToken(grant.token, grant.id);
        m_backend->control(QStringLiteral("tickets"),
                           QJsonObject{{"id", kDemoUser},
                                       {"tickets", QJsonArray{
                                                       QJsonObject{{"title", "Hong Kong is slow"},
                                                                   {"content", "Slow after nine.\nEvery night."}},
                                                       QJsonObject{{"title", "Plan not applied"},
                                                                   {"content", "Paid."},
                                                                   {"state", 1},
                                                                   {"replies", QJsonArray{QJsonObject{{"content", "Done."}}}}},
                                                       QJsonObject{{"title", "Old"}, {"content", "x"}, {"state", 2}}}}});
    }

    void cleanupTestCase()
    {
        registry().clear();
        TestSupport::flushEvents();
        m_engine.reset();
        m_app.reset();
    }

    // The list opens from its link, a card opens the detail, a reply shows there, the close
    // asks first, and going back shows the list loaded afresh.
    void replyAndCloseFromTheList()
    {
        router().push(QStringLiteral("/support/tickets"));
        waitForPage(QStringLiteral("ticketPage"));
        auto *list = registry().find<TicketsController>();
        QVERIFY(list);
        QTRY_COMPARE(list->all().size(), 3);
        QTRY_VERIFY(item(QStringLiteral("ticketCard")));
        QCOMPARE(textOf(QStringLiteral("ticketTitle")), QStringLiteral("Hong Kong is slow"));
        QCOMPARE(textOf(QStringLiteral("ticketState")), QStringLiteral("待回復"));
        QVERIFY(item(QStringLiteral("createButton")));

        tap(item(QStringLiteral("ticketCard")));
        waitForPage(QStringLiteral("ticketDetailPage"));
        QTRY_COMPARE(textOf(QStringLiteral("ticketContent")), QStringLiteral("Slow after nine.\nEvery night."));
        QVERIFY(item(QStringLiteral("closeButton")));

        tap(item(QStringLiteral("replyButton")));
        waitForPage(QStringLiteral("responseTicketPage"));
        QVERIFY(!item(QStringLiteral("submitButton"))->isEnabled());
        typeInto(QStringLiteral("replyField"), QStringLiteral("Still slow"));
        tap(item(QStringLiteral("submitButton")));
        waitForPage(QStringLiteral("ticketDetailPage"));
        QCOMPARE(noticeTexts(), QStringList{QStringLiteral("提交成功")});
        QTRY_COMPARE(textOf(QStringLiteral("replyContent")), QStringLiteral("Still slow"));
        QCOMPARE(textOf(QStringLiteral("replyAuthor")), QStringLiteral("我"));

        tap(item(QStringLiteral("closeButton")));
        QTRY_VERIFY(item(QStringLiteral("alertOk")));
        QTest::qWait(300); // the dialog opens with an animation
        tap(item(QStringLiteral("alertOk")));
        QTRY_VERIFY(!item(QStringLiteral("closeButton")));
        QTRY_VERIFY(!dialogShown()); // gone with its backdrop
        QCOMPARE(item(QStringLiteral("stateBadge"))->findChild<QQuickItem *>()->property("text").toString(),
                 QStringLiteral("已關閉"));
        QVERIFY(item(QStringLiteral("replyButton")));

        const int listLoads = m_backend->requestCount(QStringLiteral("/api/v1/tickets/tickets_list"));
        tap(item(QStringLiteral("backButton")));
        waitForPage(QStringLiteral("ticketPage"));
        QTRY_COMPARE(list->closed().size(), 2);
        QCOMPARE(m_backend->requestCount(QStringLiteral("/api/v1/tickets/tickets_list")), listLoads + 1);
        QTRY_VERIFY(item(QStringLiteral("ticketCard")));
    }

    // The floating button opens the form; the new ticket heads the list afterwards.
    void newTicketFromTheList()
    {
        m_notices->clear();
        tap(item(QStringLiteral("createButton")));
        waitForPage(QStringLiteral("createTicketPage"));
        QVERIFY(!item(QStringLiteral("submitButton"))->isEnabled());
        tap(item(QStringLiteral("segment_3")));
        typeInto(QStringLiteral("titleField"), QStringLiteral(" VPN drops"));
        typeInto(QStringLiteral("contentField"), QStringLiteral("Every hour"));
        QCOMPARE(textOf(QStringLiteral("counter")), QStringLiteral("10/32"));
        tap(item(QStringLiteral("submitButton")));
        waitForPage(QStringLiteral("ticketPage"));
        QCOMPARE(noticeTexts(), QStringList{QStringLiteral("提交成功")});
        auto *list = registry().find<TicketsController>();
        QTRY_COMPARE(list->all().size(), 4);
        QCOMPARE(list->tickets().first().title, QStringLiteral(" VPN drops"));
        const QJsonArray created =
            m_backend->control(QStringLiteral("requests?path=/api/v1/tickets/create"), {}, "GET").toArray();
        QCOMPARE(created.size(), 1);
        QCOMPARE(created.first()[QLatin1String("form")][QLatin1String("type")].toString(), QStringLiteral("3"));
    }
};

QTEST_MAIN(TestTicketsWindow)
#include "tst_tickets_window.moc"
