#include "app/clipboard.h"
#include "app/route_table.h"
#include "app/router.h"
#include "app/service_registry.h"
#include "platform/url_launcher.h"
#include "app/url_opener.h"

#include "recording_messenger.h"
#include "test_support.h"

#include <QtTest>

namespace {
class NodesController : public QObject
{
    Q_OBJECT
};
class HomeController : public QObject
{
    Q_OBJECT
};

// A small table: one route-bound controller, one permanent one, one route that needs arguments.
const RouteDef &testRoutes(const QString &name)
{
    static const QHash<QString, RouteDef> table{
        {"/startup", {"StartupPage", {}, false}},
        {"/nodes", {"NodesPage", [](ServiceRegistry &r, int uid, const QVariantMap &, const QVariantMap &) {
                        return QVariantMap{{"controller", QVariant::fromValue<QObject *>(r.put(new NodesController, uid))}};
                    }, false}},
        {"/home", {"HomePage", [](ServiceRegistry &r, int, const QVariantMap &, const QVariantMap &) {
                       r.ensure<HomeController>([] { return new HomeController; });
                       return QVariantMap();
                   }, false}},
        {"/pay", {"PayPage", {}, true}},
    };
    const auto it = table.find(name);
    return it != table.end() ? *it : *table.find("/startup");
}

// Records what would be handed to the operating system. Without a browser, launching fails as
// it does on a bare desktop: the desktop layer only finds out when it tries.
class RecordingLauncher : public UrlLauncher
{
public:
    bool canLaunch(const QUrl &) const override { return true; }
    bool launch(const QUrl &url) override
    {
        if (browser)
            launched << url.toString();
        return browser;
    }
    bool browser = true;
    QStringList launched;
};

// A link opener over a router, with what it hands to the system and the notices it shows.
struct Links
{
    explicit Links(Router &router) : opener(router, launcher, clipboard, messenger) {}
    RecordingLauncher launcher;
    Clipboard clipboard;
    RecordingMessenger messenger;
    UrlOpener opener;
};
} // namespace

class TestRouter : public QObject
{
    Q_OBJECT
    ServiceRegistry registry;

private slots:
    void unknownRouteShowsTheStartupScreen()
    {
        Router router(registry);
        QSignalSpy pushed(&router, &Router::pushed);
        router.push(QStringLiteral("/no/such/route"));
        QCOMPARE(router.currentRoute(), QStringLiteral("/no/such/route"));
        QCOMPARE(router.stack().last().page, QStringLiteral("StartupPage"));
        QCOMPARE(pushed.first().at(0).toUrl(), QUrl("qrc:/qml/pages/StartupPage.qml"));
    }

    void stackOperations()
    {
        Router router(registry);
        QSignalSpy popped(&router, &Router::popped);
        router.replaceAll(QStringLiteral("/home"));
        router.push(QStringLiteral("/personal"));
        router.push(QStringLiteral("/personal/plans"));
        router.push(QStringLiteral("/plans"), {{QStringLiteral("level"), QStringLiteral("2")}});
        QCOMPARE(router.depth(), 4);
        QCOMPARE(router.stack().last().params.value("level"), QVariant("2"));

        router.popUntil(QStringLiteral("/personal"));
        QCOMPARE(router.currentRoute(), QStringLiteral("/personal"));
        QCOMPARE(popped.last().at(0).toInt(), 2);

        router.pop();
        router.pop(); // never pops the last page
        QCOMPARE(router.depth(), 1);
        QCOMPARE(router.currentRoute(), QStringLiteral("/home"));

        router.popUntil(QStringLiteral("/absent")); // pops down to the first page only
        QCOMPARE(router.depth(), 1);

        router.push(QStringLiteral("/nodes"));
        router.replaceAll(QStringLiteral("/welcome"));
        QCOMPARE(router.depth(), 1);
        QCOMPARE(router.currentRoute(), QStringLiteral("/welcome"));
    }

    void bindingsFollowTheStack()
    {
        Router router(registry, testRoutes);
        router.replaceAll(QStringLiteral("/home"));
        auto *home = registry.find<HomeController>();
        QVERIFY(home);
        router.push(QStringLiteral("/nodes"));
        QPointer<NodesController> nodes = registry.find<NodesController>(router.topUid());
        QVERIFY(nodes);
        router.pop();
        QVERIFY(!registry.find<NodesController>(router.topUid()));
        TestSupport::flushEvents();
        QVERIFY(nodes.isNull());
        // Permanent controllers survive replacing the stack and are reused on the next visit.
        router.replaceAll(QStringLiteral("/welcome"));
        router.replaceAll(QStringLiteral("/home"));
        QCOMPARE(registry.find<HomeController>(), home);
        registry.clear();
    }

    // Two screens of one kind on the stack: each page is created with its own controller, and
    // leaving the top one leaves the other's untouched.
    void eachRouteInstanceHasItsOwnController()
    {
        Router router(registry, testRoutes);
        QSignalSpy pushed(&router, &Router::pushed);
        router.replaceAll(QStringLiteral("/home"));
        router.push(QStringLiteral("/nodes"));
        const int firstUid = router.topUid();
        router.push(QStringLiteral("/nodes"));
        const int secondUid = router.topUid();
        QPointer<NodesController> first = registry.find<NodesController>(firstUid);
        QPointer<NodesController> second = registry.find<NodesController>(secondUid);
        QVERIFY(first && second && first != second);
        QCOMPARE(pushed.size(), 2);
        QCOMPARE(pushed.at(0).at(1).toMap().value("controller").value<QObject *>(), first.data());
        QCOMPARE(pushed.at(1).at(1).toMap().value("controller").value<QObject *>(), second.data());
        QCOMPARE(pushed.at(1).at(1).toMap().value("routeName").toString(), QStringLiteral("/nodes"));

        router.pop();
        TestSupport::flushEvents();
        QVERIFY(second.isNull());
        QCOMPARE(registry.find<NodesController>(firstUid), first.data());
        registry.clear();
    }

    // replaceTop keeps the depth whether a page or a dialog is on top; the replaced page's
    // controllers leave with it, the ones below stay.
    void replaceTop_data()
    {
        QTest::addColumn<bool>("dialogOnTop");
        QTest::newRow("page on top") << false;
        QTest::newRow("dialog on top") << true;
    }
    void replaceTop()
    {
        QFETCH(bool, dialogOnTop);
        Router router(registry, testRoutes);
        QSignalSpy pushed(&router, &Router::pushed);
        QSignalSpy replaced(&router, &Router::replacedTop);
        QSignalSpy closed(&router, &Router::dialogClosed);
        router.replaceAll(QStringLiteral("/home"));
        router.push(QStringLiteral("/nodes"));
        const int below = router.topUid();
        router.push(QStringLiteral("/nodes"));
        const int replacedUid = router.topUid();
        QPointer<NodesController> gone = registry.find<NodesController>(replacedUid);
        const int dialogUid = dialogOnTop ? router.pushDialog(QStringLiteral("question"), QUrl(), {}) : 0;
        const int depth = router.depth();
        pushed.clear();

        router.replaceTop(QStringLiteral("/nodes"), {{QStringLiteral("x"), 1}});
        QCOMPARE(router.depth(), depth);
        QCOMPARE(router.stack().last().params.value("x"), QVariant(1));
        QVERIFY(!router.isDialogOnTop());
        QCOMPARE(closed.size(), dialogOnTop ? 1 : 0);
        if (dialogOnTop)
            QCOMPARE(closed.first().at(0).toInt(), dialogUid);
        // A dialog is no page of the view: the new page is pushed where it was.
        QCOMPARE(pushed.size(), dialogOnTop ? 1 : 0);
        QCOMPARE(replaced.size(), dialogOnTop ? 0 : 1);
        const QVariantMap properties = (dialogOnTop ? pushed : replaced).first().at(1).toMap();
        QCOMPARE(properties.value("routeUid").toInt(), router.topUid());
        auto *fresh = properties.value("controller").value<QObject *>();
        QCOMPARE(fresh, registry.find<NodesController>(router.topUid()));
        TestSupport::flushEvents();
        QCOMPARE(gone.isNull(), !dialogOnTop);
        QVERIFY(registry.find<NodesController>(below));
        registry.clear();
    }

    // The one back request: what is on top decides.
    void back_data()
    {
        QTest::addColumn<QStringList>("stack"); // routes; "?" is a dialog, "!" a page that guards its back
        QTest::addColumn<int>("depthAfter");
        QTest::addColumn<QString>("asked"); // "page", "dialog" or nothing
        QTest::newRow("plain page leaves") << QStringList{"/home", "/nodes"} << 1 << "";
        QTest::newRow("first page stays") << QStringList{"/home"} << 1 << "";
        QTest::newRow("guarded page is asked and stays") << QStringList{"/home", "!/nodes"} << 2 << "page";
        QTest::newRow("guard below the top does not count") << QStringList{"/home", "!/nodes", "/nodes"} << 2 << "";
        QTest::newRow("dialog on top is asked first") << QStringList{"/home", "/nodes", "?"} << 3 << "dialog";
        QTest::newRow("dialog over a guarded page") << QStringList{"/home", "!/nodes", "?"} << 3 << "dialog";
    }
    void back()
    {
        QFETCH(QStringList, stack);
        QFETCH(int, depthAfter);
        QFETCH(QString, asked);
        Router router(registry, testRoutes);
        QSignalSpy pageAsked(&router, &Router::backRequested);
        QSignalSpy dialogAsked(&router, &Router::dialogBackRequested);
        for (const QString &route : stack) {
            if (route == "?") {
                router.pushDialog(route, QUrl(), {});
                continue;
            }
            router.push(route.startsWith('!') ? route.mid(1) : route);
            if (route.startsWith('!'))
                router.guardBack(router.topUid(), true);
        }
        const int top = router.topUid();
        router.back();
        QCOMPARE(router.depth(), depthAfter);
        QCOMPARE(pageAsked.size(), asked == "page" ? 1 : 0);
        QCOMPARE(dialogAsked.size(), asked == "dialog" ? 1 : 0);
        if (!asked.isEmpty())
            QCOMPARE((asked == "page" ? pageAsked : dialogAsked).first().at(0).toInt(), top);
        registry.clear();
    }

    // A guarded page that agreed leaves with the dialogs over it, but only while it is the topmost
    // page; once it has left, its guard is gone with it.
    void guardedPageLeaves()
    {
        Router router(registry, testRoutes);
        QSignalSpy asked(&router, &Router::backRequested);
        router.push(QStringLiteral("/home"));
        router.push(QStringLiteral("/nodes"));
        const int guarded = router.topUid();
        router.guardBack(guarded, true);
        router.push(QStringLiteral("/nodes"));
        QVERIFY(!router.leave(guarded)); // a page pushed above stays where the user put it
        QCOMPARE(router.depth(), 3);
        router.pop();
        router.pushDialog(QStringLiteral("question"), QUrl(), {});
        QVERIFY(router.leave(guarded));
        QCOMPARE(router.depth(), 1);
        QVERIFY(!router.leave(router.topUid())); // never the first page

        router.push(QStringLiteral("/nodes"));
        router.guardBack(router.topUid(), true);
        router.guardBack(router.topUid(), false);
        router.back();
        QCOMPARE(router.depth(), 1);
        QCOMPARE(asked.size(), 0);
        router.guardBack(guarded, true); // a route no longer on the stack is not guarded
        router.push(QStringLiteral("/nodes"));
        router.back();
        QCOMPARE(router.depth(), 1);
        registry.clear();
    }

    // A dialog belongs to the page below it: covered while a later page lies above it.
    void dialogsAreCoveredByLaterPages()
    {
        Router router(registry, testRoutes);
        router.push(QStringLiteral("/home"));
        const int sheet = router.pushDialog(QStringLiteral("sheet"), QUrl(), {});
        const int alert = router.pushDialog(QStringLiteral("alert"), QUrl(), {});
        QVERIFY(!router.isCovered(sheet) && !router.isCovered(alert));
        router.push(QStringLiteral("/nodes"));
        QVERIFY(router.isCovered(sheet) && router.isCovered(alert));
        router.back();
        QVERIFY(!router.isCovered(sheet));
        QCOMPARE(router.depth(), 3);
        QVERIFY(!router.isCovered(12345));
        registry.clear();
    }

    // Every route the screens open from an entry or button that is always shown: each one must be
    // in the route table, or the tap would show the start-up screen, which replaces the whole
    // stack. (Entries to screens the client may lack are hidden by the route check instead.)
    void routesNamedByScreensAreRegistered_data()
    {
        QTest::addColumn<QString>("route");
        for (const char *route : {"/home", "/login", "/welcome/inviter_code", "/personal/inviter_code", "/nodes",
                                  "/plans", "/plans/coupons", "/pay", "/personal/orders", "/personal/coupons",
                                  "/personal/redeem", "/share", "/network_test", "/settings", "/settings/socks_port",
                                  "/settings/smart_url", "/settings/smart_url/edit",
                                  "/settings/smart_url/edit/strategy", "/settings/proxy_app", "/support/tickets",
                                  "/support/tickets/create", "/support/tickets/detail",
                                  "/support/tickets/detail/response"})
            QTest::newRow(route) << QString::fromLatin1(route);
    }
    void routesNamedByScreensAreRegistered()
    {
        QFETCH(QString, route);
        Router router(registry);
        QVERIFY(router.knowsRoute(route));
    }

    // A link's entry is shown unless the link leads into the program to a screen it lacks, or to
    // one a link cannot open.
    void knownLinks_data()
    {
        QTest::addColumn<QString>("link");
        QTest::addColumn<bool>("known");
        QTest::newRow("registered") << "kivo:///nodes" << true;
        QTest::newRow("registered, with query") << "kivo:///nodes?level=2" << true;
        QTest::newRow("unregistered") << "kivo:///no/such/screen" << false;
        QTest::newRow("needs arguments") << "kivo:///pay" << false;
        QTest::newRow("the start-up screen") << "kivo:///startup" << true;
        QTest::newRow("web") << "https://example.com" << true;
        QTest::newRow("none") << "" << true;
    }
    void knownLinks()
    {
        QFETCH(QString, link);
        QFETCH(bool, known);
        Router router(registry, testRoutes);
        Links links(router);
        QCOMPARE(links.opener.knowsLink(link), known);
    }

    void linkToARouteNeedingArgumentsIsRefused()
    {
        Router router(registry, testRoutes);
        router.replaceAll(QStringLiteral("/home"));
        Links links(router);
        QVERIFY(!links.opener.openUrl(QStringLiteral("kivo:///pay")));
        QCOMPARE(router.currentRoute(), QStringLiteral("/home"));
        QVERIFY(links.opener.openUrl(QStringLiteral("kivo:///nodes")));
        registry.clear();
    }

    void links_data()
    {
        QTest::addColumn<QString>("link");
        QTest::addColumn<bool>("browser");   // the machine has a program for web and mail links
        QTest::addColumn<bool>("opened");
        QTest::addColumn<QString>("route");    // empty: no navigation
        QTest::addColumn<QString>("launched"); // empty: nothing handed to the OS
        QTest::addColumn<bool>("copied");      // put on the clipboard with the notice "已複製"
        QTest::newRow("route") << "kivo:///settings" << true << true << "/settings" << "" << false;
        QTest::newRow("route with query") << "kivo:///plans?level=2" << true << true << "/plans" << "" << false;
        QTest::newRow("nested route") << "kivo:///personal/plans" << true << true << "/personal/plans" << "" << false;
        QTest::newRow("web") << "https://example.com/a?b=c" << true << true << "" << "https://example.com/a?b=c" << false;
        QTest::newRow("plain http") << "http://example.com" << true << true << "" << "http://example.com" << false;
        QTest::newRow("mail") << "mailto:help@example.com" << true << true << "" << "mailto:help@example.com" << false;
        QTest::newRow("file refused") << "file:///etc/passwd" << true << false << "" << "" << false;
        QTest::newRow("javascript refused") << "javascript:alert(1)" << true << false << "" << "" << false;
        QTest::newRow("custom scheme refused") << "ms-settings:network" << true << false << "" << "" << false;
        QTest::newRow("unparsable") << "http://exa mple.com" << true << false << "" << "" << false;
        QTest::newRow("empty") << "" << true << false << "" << "" << false;
        QTest::newRow("web, no browser") << "https://example.com/a?b=c" << false << false << "" << "" << true;
        QTest::newRow("mail, no mail program") << "mailto:help@example.com" << false << false << "" << "" << true;
        QTest::newRow("route, no browser") << "kivo:///settings" << false << true << "/settings" << "" << false;
        QTest::newRow("file refused, no browser") << "file:///etc/passwd" << false << false << "" << "" << false;
    }
    void links()
    {
        QFETCH(QString, link);
        QFETCH(bool, browser);
        QFETCH(bool, opened);
        QFETCH(QString, route);
        QFETCH(QString, launched);
        QFETCH(bool, copied);
        Router router(registry);
        router.replaceAll(QStringLiteral("/home"));
        Links links(router);
        links.launcher.browser = browser;
        links.clipboard.setText(QStringLiteral("before"));
        QCOMPARE(links.opener.openUrl(link), opened);
        QCOMPARE(router.currentRoute(), route.isEmpty() ? QStringLiteral("/home") : route);
        QCOMPARE(links.launcher.launched, launched.isEmpty() ? QStringList() : QStringList{launched});
        QCOMPARE(links.clipboard.text(), copied ? link : QStringLiteral("before"));
        QCOMPARE(links.messenger.shown, copied ? QStringList{QStringLiteral("已複製")} : QStringList());
    }

    // Payment pages: only web addresses reach the browser; anything else is copied, and a link
    // into the program never navigates.
    void webLinks_data()
    {
        QTest::addColumn<QString>("link");
        QTest::addColumn<bool>("browser");
        QTest::addColumn<bool>("opened");
        QTest::newRow("web") << "https://pay.example.com/KV1?sign=x" << true << true;
        QTest::newRow("plain http") << "http://pay.example.com/KV1" << true << true;
        QTest::newRow("web, no browser") << "https://pay.example.com/KV1" << false << false;
        QTest::newRow("route") << "kivo:///settings" << true << false;
        QTest::newRow("mail") << "mailto:pay@example.com" << true << false;
        QTest::newRow("app scheme") << "weixin://wxpay/bizpayurl?pr=abc" << true << false;
        QTest::newRow("file") << "file:///etc/passwd" << true << false;
        QTest::newRow("no address") << "KV20240620000004" << true << false;
    }
    void webLinks()
    {
        QFETCH(QString, link);
        QFETCH(bool, browser);
        QFETCH(bool, opened);
        Router router(registry);
        router.replaceAll(QStringLiteral("/home"));
        Links links(router);
        links.launcher.browser = browser;
        links.clipboard.setText(QStringLiteral("before"));
        QCOMPARE(links.opener.openWebUrl(link), opened);
        QCOMPARE(router.currentRoute(), QStringLiteral("/home"));
        QCOMPARE(links.launcher.launched, opened ? QStringList{link} : QStringList());
        QCOMPARE(links.clipboard.text(), opened ? QStringLiteral("before") : link);
        QCOMPARE(links.messenger.shown, opened ? QStringList() : QStringList{QStringLiteral("已複製")});
    }

    void routeLinkCarriesParameters()
    {
        Router router(registry);
        Links links(router);
        QVERIFY(links.opener.openUrl(QStringLiteral("kivo:///plans?level=2")));
        QCOMPARE(router.stack().last().params, QVariantMap({{"level", "2"}}));
    }

    void predicates_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("route");
        QTest::addColumn<bool>("http");
        QTest::addColumn<bool>("secure");
        QTest::newRow("kivo") << "kivo:///nodes" << true << false << false;
        QTest::newRow("https") << "https://api.example.com" << false << true << false;
        QTest::newRow("https with path") << "https://api.example.com/x" << false << true << true;
        QTest::newRow("secure uri") << "http://secure.example.com/0123456789abcdef0123456789abcdef01234567" << false << true << true;
        QTest::newRow("no authority") << "https:/path" << false << false << false;
        QTest::newRow("ftp") << "ftp://host/file" << false << false << true;
        QTest::newRow("bare word") << "hello" << false << false << false;
        QTest::newRow("empty") << "" << false << false << false;
    }
    void predicates()
    {
        QFETCH(QString, text);
        QFETCH(bool, route);
        QCOMPARE(KivoUrl::isRouteUrl(text), route);
        QFETCH(bool, http);
        QFETCH(bool, secure);
        QCOMPARE(KivoUrl::isHttpUrl(text), http);
        QCOMPARE(KivoUrl::isSecureUrl(text), secure);
    }

    void canOpenUrl_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("can");
        QTest::newRow("route") << "kivo:///home" << true;
        QTest::newRow("web") << "https://example.com" << true;
        QTest::newRow("file") << "file:///tmp/x" << false;
        QTest::newRow("empty") << "" << false;
    }
    void canOpenUrl()
    {
        QFETCH(QString, text);
        QFETCH(bool, can);
        Router router(registry);
        Links links(router);
        QCOMPARE(links.opener.canOpenUrl(text), can);
    }
};

QTEST_MAIN(TestRouter) // the clipboard needs the GUI application
#include "tst_router.moc"
