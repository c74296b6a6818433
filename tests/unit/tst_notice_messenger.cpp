#include "app/notice_messenger.h"
#include "app/route_table.h"
#include "app/router.h"
#include "app/service_registry.h"

#include <QtTest>

namespace {
const RouteDef &routes(const QString &name)
{
    static const QHash<QString, RouteDef> table{
        {"/startup", {"StartupPage", {}, false}},
        {"/home", {"HomePage", {}, false}},
        {"/diagnose", {"DiagnosePage", {}, false}},
        {"/nodes", {"NodesPage", {}, false}},
    };
    const auto it = table.find(name);
    return it != table.end() ? *it : *table.find("/startup");
}
} // namespace

class TestNoticeMessenger : public QObject
{
    Q_OBJECT
    ServiceRegistry registry;

private slots:
    void noticesBeforeTheWindowAreDropped()
    {
        Router router(registry, routes);
        NoticeMessenger messenger(router);
        QSignalSpy requested(&messenger, &NoticeMessenger::noticeRequested);
        messenger.show("早");
        messenger.showWithUrl();
        QCOMPARE(requested.size(), 0);
        messenger.attachLayer();
        messenger.show("晚");
        QCOMPARE(requested.size(), 1); // nothing was queued
    }

    void kinds_data()
    {
        QTest::addColumn<QString>("route");
        QTest::addColumn<int>("kind"); // 0 plain, 1 network, 2 service, 3 with the action to /nodes, 4 to /missing
        QTest::addColumn<QVariantList>("expected"); // empty: no notice
        const QVariantList network{Messenger::kNetworkErrorText, "診斷", "/diagnose", 6000};
        QTest::newRow("plain") << "/home" << 0 << QVariantList{"已複製", QString(), QString(), 4000};
        QTest::newRow("network") << "/home" << 1 << network;
        QTest::newRow("network on diagnosis screen") << "/diagnose" << 1 << QVariantList();
        QTest::newRow("service") << "/home" << 2 << QVariantList{Messenger::kServiceErrorText, QString(), QString(), 4000};
        QTest::newRow("service on diagnosis screen") << "/diagnose" << 2 << QVariantList{Messenger::kServiceErrorText, QString(), QString(), 4000};
        QTest::newRow("with action") << "/home" << 3 << QVariantList{"線路", "切換線路", "/nodes", 6000};
        QTest::newRow("with action on its own screen") << "/nodes" << 3 << QVariantList{"線路", QString(), QString(), 6000};
        // The action would show the start-up screen, which replaces the whole stack.
        QTest::newRow("with action to a screen the client lacks") << "/home" << 4 << QVariantList{"線路", QString(), QString(), 6000};
    }
    void kinds()
    {
        QFETCH(QString, route);
        QFETCH(int, kind);
        QFETCH(QVariantList, expected);
        Router router(registry, routes);
        router.push(route);
        NoticeMessenger messenger(router);
        messenger.attachLayer();
        QSignalSpy requested(&messenger, &NoticeMessenger::noticeRequested);
        if (kind == 0)
            messenger.show("已複製");
        else if (kind == 1)
            messenger.showWithUrl();
        else if (kind == 2)
            messenger.showServiceError();
        else
            messenger.showWithAction("線路", "切換線路", kind == 3 ? "/nodes" : "/missing");
        if (expected.isEmpty()) {
            QCOMPARE(requested.size(), 0);
            return;
        }
        QCOMPARE(requested.size(), 1);
        QCOMPARE(requested.first(), expected);
    }

    void diagnoseActionOpensTheDiagnosisScreen()
    {
        Router router(registry, routes);
        router.push("/home");
        NoticeMessenger messenger(router);
        messenger.runAction(NoticeMessenger::kDiagnoseRoute);
        QCOMPARE(router.currentRoute(), QStringLiteral("/diagnose"));
    }

    void diagnosisScreenUnderADialogStaysSilent()
    {
        Router router(registry, routes);
        router.push("/diagnose");
        router.pushDialog({}, QUrl(), {});
        NoticeMessenger messenger(router);
        messenger.attachLayer();
        QSignalSpy requested(&messenger, &NoticeMessenger::noticeRequested);
        messenger.showWithUrl();
        QCOMPARE(requested.size(), 0);
    }
};

QTEST_MAIN(TestNoticeMessenger)
#include "tst_notice_messenger.moc"
