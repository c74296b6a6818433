#include "util/lifecycle.h"
#include "app/service_registry.h"
#include "test_support.h"

#include <QJSEngine>
#include <QtTest>

namespace {
QStringList journal;

class Recorder : public QObject, public Lifecycle
{
    Q_OBJECT
public:
    explicit Recorder(QString name) : m_name(std::move(name)) {}
    void onInit() override { journal << m_name + QStringLiteral(":init"); }
    void onClose() override { journal << m_name + QStringLiteral(":close"); }
    QString m_name;
};
class ServiceA : public Recorder { Q_OBJECT public: ServiceA() : Recorder("A") {} };
class ServiceB : public Recorder { Q_OBJECT public: ServiceB() : Recorder("B") {} };
class ServiceC : public Recorder { Q_OBJECT public: ServiceC() : Recorder("C") {} };
} // namespace

class TestServiceRegistry : public QObject
{
    Q_OBJECT
    ServiceRegistry registry;

private slots:
    void init() { journal.clear(); }
    void cleanup() { registry.clear(); TestSupport::flushEvents(); }

    void initRunsAtRegistrationAndCloseInReverseOrder()
    {
        registry.put(new ServiceA);
        journal << QStringLiteral("between");
        registry.put(new ServiceB);
        QCOMPARE(journal, QStringList({"A:init", "between", "B:init"}));
        registry.clear();
        QCOMPARE(journal.mid(3), QStringList({"B:close", "A:close"}));
        QVERIFY(!registry.find<ServiceA>());
    }

    void lookupIsByType()
    {
        auto *a = registry.put(new ServiceA);
        QCOMPARE(registry.find<ServiceA>(), a);
        QCOMPARE(registry.find<ServiceB>(), nullptr);
        QCOMPARE(registry.find(QByteArrayLiteral("ServiceA")), a);
    }

    void findAllNeedsEveryType()
    {
        auto *a = registry.put(new ServiceA);
        auto *c = registry.put(new ServiceC);
        const auto found = registry.findAll<ServiceC, ServiceA>();
        QVERIFY(found);
        QCOMPARE(&std::get<0>(*found), c);
        QCOMPARE(&std::get<1>(*found), a);
        QVERIFY(!(registry.findAll<ServiceA, ServiceB, ServiceC>()));
    }

    void putReplacesAndClosesTheEarlierInstance()
    {
        QPointer<ServiceA> first = registry.put(new ServiceA);
        auto *second = registry.put(new ServiceA);
        QCOMPARE(journal, QStringList({"A:init", "A:close", "A:init"}));
        QCOMPARE(registry.find<ServiceA>(), second);
        TestSupport::flushEvents();
        QVERIFY(first.isNull());
    }

    void ensureKeepsTheExistingInstance()
    {
        auto *a = registry.put(new ServiceA);
        int made = 0;
        auto *again = registry.ensure<ServiceA>([&] { ++made; return new ServiceA; });
        QCOMPARE(again, a);
        QCOMPARE(made, 0);
    }

    void aFactoryThatBuildsNothingRegistersNothing()
    {
        registry.put(new ServiceA);
        QCOMPARE(registry.ensure<ServiceB>([]() -> ServiceB * { return nullptr; }), nullptr);
        QVERIFY(!registry.find<ServiceB>());
        registry.clear(); // must not touch a null entry
        QCOMPARE(journal, QStringList({"A:init", "A:close"}));
    }

    void routeBoundEntriesDieWithTheirRoute()
    {
        registry.put(new ServiceA);                // permanent
        QPointer<ServiceB> b = registry.put(new ServiceB, 7);
        registry.put(new ServiceC, 8);
        registry.removeRouteBound(7);
        QVERIFY(!registry.find<ServiceB>(7));
        QVERIFY(registry.find<ServiceA>());
        QVERIFY(registry.find<ServiceC>(8));
        TestSupport::flushEvents();
        QVERIFY(b.isNull());
        registry.removeRouteBound(ServiceRegistry::kPermanent);
        QVERIFY(registry.find<ServiceA>());
    }

    // A page that animates out still reads its controllers: retired ones leave every look-up and
    // are closed at once, but live until their page is reported gone (or the registry clears).
    void retiredEntriesLiveUntilReleased()
    {
        QPointer<ServiceB> b = registry.put(new ServiceB, 7);
        QPointer<ServiceC> c = registry.put(new ServiceC, 8);
        registry.retireRouteBound(7);
        registry.retireRouteBound(8);
        QVERIFY(!registry.find<ServiceB>(7));
        QVERIFY(!registry.find<ServiceB>());
        QVERIFY(journal.contains(QStringLiteral("B:close")));
        TestSupport::flushEvents();
        QVERIFY(b && c);
        registry.releaseRetired(7);
        TestSupport::flushEvents();
        QVERIFY(b.isNull());
        QVERIFY(c);
        registry.clear();
        TestSupport::flushEvents();
        QVERIFY(c.isNull());
    }

    // One per type and binding: the permanent instance and those of two route instances are
    // separate entries; putting again under one binding replaces only that one.
    void entriesAreKeyedByTypeAndBinding()
    {
        auto *permanent = registry.put(new ServiceA);
        auto *first = registry.put(new ServiceA, 7);
        QPointer<ServiceA> second = registry.put(new ServiceA, 8);
        QCOMPARE(registry.find<ServiceA>(), permanent);
        QCOMPARE(registry.find<ServiceA>(7), first);
        QCOMPARE(registry.find<ServiceA>(8), second.data());
        QCOMPARE(registry.find<ServiceA>(9), nullptr);
        QCOMPARE(registry.ensure<ServiceA>([] { return new ServiceA; }, 7), first);

        auto *third = registry.put(new ServiceA, 8);
        QCOMPARE(registry.find<ServiceA>(8), third);
        QCOMPARE(registry.find<ServiceA>(7), first);
        QVERIFY(registry.remove<ServiceA>(7));
        QCOMPARE(registry.find<ServiceA>(), permanent);
        TestSupport::flushEvents();
        QVERIFY(second.isNull());
    }

    // Looked up by type alone: the permanent instance, else the newest route-bound one (the
    // topmost screen of that kind), and none once their routes have gone.
    void lookupByTypeAloneFindsTheTopmostScreen()
    {
        auto *lower = registry.put(new ServiceB, 7);
        auto *upper = registry.put(new ServiceB, 8);
        QCOMPARE(registry.find<ServiceB>(), upper);
        registry.removeRouteBound(8);
        QCOMPARE(registry.find<ServiceB>(), lower);
        auto *permanent = registry.put(new ServiceB);
        QCOMPARE(registry.find<ServiceB>(), permanent);
        registry.remove<ServiceB>();
        registry.removeRouteBound(7);
        QCOMPARE(registry.find<ServiceB>(), nullptr);
    }

    // A script engine that is handed a registered object (and then forgets it) never collects
    // it: only the registry deletes what it holds.
    void scriptEnginesNeverCollectRegisteredObjects()
    {
        QPointer<ServiceA> service = registry.put(new ServiceA);
        {
            QJSEngine engine;
            engine.globalObject().setProperty(QStringLiteral("held"), engine.newQObject(service));
            engine.globalObject().deleteProperty(QStringLiteral("held"));
            engine.collectGarbage();
        }
        TestSupport::flushEvents();
        QVERIFY(service);
        QCOMPARE(registry.find<ServiceA>(), service.data());
    }

    // Two screens of one kind on the stack: the upper one's binding must not close the lower
    // one's instance; each route's own goes with it.
    void routeBoundInstancesPerRoute()
    {
        QPointer<ServiceB> lower = registry.put(new ServiceB, 7);
        QPointer<ServiceB> upper = registry.put(new ServiceB, 9);
        QCOMPARE(journal, QStringList({"B:init", "B:init"}));
        QCOMPARE(registry.find<ServiceB>(), upper.data());
        QPointer<ServiceB> again = registry.put(new ServiceB, 9); // the same binding again
        TestSupport::flushEvents();
        QVERIFY(upper.isNull());
        registry.removeRouteBound(9);
        TestSupport::flushEvents();
        QVERIFY(again.isNull());
        QVERIFY(lower);
        QCOMPARE(registry.find<ServiceB>(), lower.data());
    }
};

QTEST_GUILESS_MAIN(TestServiceRegistry)
#include "tst_service_registry.moc"
