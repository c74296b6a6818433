#include "await_task.h"
#include "backend_process.h"
#include "build_config.h"
#include "doh/doh.h"
#include "dududur/cache.h"
#include "dududur/dns.h"
#include "services/setting_service.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

namespace {
int g_resolveErrors = 0;
QtMessageHandler g_previous = nullptr;
QLoggingCategory::CategoryFilter g_previousFilter = nullptr;

// The resolver's debug lines stay on whatever the environment's logging rules say.
void enableDohDebug(QLoggingCategory *category)
{
    if (g_previousFilter) // null while the filter is being installed
        g_previousFilter(category);
    if (qstrcmp(category->categoryName(), "doh") == 0)
        category->setEnabled(QtDebugMsg, true);
}

void countResolveErrors(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (QByteArrayView(context.category) == "doh" && message.startsWith(QLatin1String("resolve error")))
        ++g_resolveErrors;
    g_previous(type, context, message);
}

QJsonObject a(const QString &data, const QString &name = {})
{
    QJsonObject record{{"type", 1}, {"data", data}};
    if (!name.isEmpty())
        record.insert("name", name);
    return record;
}
} // namespace

// DNS over HTTPS against the back end's resolver port, whose certificate the test CA signed:
// the resolver trusts that CA through the build's own value, nothing else here adds it. Then
// the transport's resolver with its remembered answers.
class TestDoh : public QObject
{
    Q_OBJECT
private:
    std::unique_ptr<BackendProcess> backend;
    std::unique_ptr<QTemporaryDir> dir;
    std::unique_ptr<SettingService> settings;
    std::unique_ptr<Cache> cache;

    QUrl provider() const { return QUrl(QStringLiteral("https://127.0.0.1:%1/dns-query").arg(backend->dohPort())); }
    std::unique_ptr<DNS> makeDns()
    {
        return std::make_unique<DNS>(*cache, std::make_shared<DoH>(QList<QUrl>{provider()}));
    }
    void setRecords(const QString &name, const QJsonArray &records)
    {
        backend->control(QStringLiteral("dns"), QJsonObject{{"name", name}, {"records", records}});
    }
    int queries() { return backend->requestCount(QStringLiteral("/dns-query")); }

private slots:
    void initTestCase()
    {
        QVERIFY2(*BuildConfig::dohExtraCaPem, "the development profile names the test CA for the resolver");
        backend = std::make_unique<BackendProcess>();
        QVERIFY(backend->start());
        g_previousFilter = QLoggingCategory::installFilter(enableDohDebug);
        g_previous = qInstallMessageHandler(countResolveErrors);
    }

    void init()
    {
        backend->control(QStringLiteral("reset"));
        dir = std::make_unique<QTemporaryDir>();
        settings.reset(SettingService::init(dir->path()));
        cache = std::make_unique<Cache>(BuildConfig::cacheAesKey);
        awaitTask([this]() -> QCoro::Task<bool> { co_await cache->init(*settings); co_return true; }());
        g_resolveErrors = 0;
    }

    void resolves_data()
    {
        QTest::addColumn<QString>("host");
        QTest::addColumn<QJsonArray>("records");
        QTest::addColumn<QString>("address"); // empty: none
        QTest::addColumn<int>("failedQueries"); // -1: every attempt
        QTest::newRow("address record") << "plain.kivo.test" << QJsonArray{a("10.0.0.1")} << "10.0.0.1" << 0;
        QTest::newRow("alias chain") << "alias.kivo.test"
                                     << QJsonArray{QJsonObject{{"type", 5}, {"name", "alias.kivo.test."}, {"data", "target.kivo.test."}},
                                                   a("10.0.0.2", "target.kivo.test."), a("10.0.0.3", "target.kivo.test.")}
                                     << "10.0.0.2" << 0;
        QTest::newRow("name with full stop and capitals") << "Mixed.kivo.test" << QJsonArray{a("10.0.0.4", "MIXED.Kivo.Test.")}
                                                          << "10.0.0.4" << 0;
        QTest::newRow("only AAAA") << "six.kivo.test"
                                   << QJsonArray{QJsonObject{{"type", 28}, {"name", "six.kivo.test."}, {"data", "::1"}}} << QString()
                                   << -1;
        QTest::newRow("unknown name") << "nothing.kivo.test" << QJsonArray{} << QString() << -1;
        // Answered, but with nothing that can be dialled: none, so the caller uses the host name.
        QTest::newRow("address record without an address") << "blank.kivo.test" << QJsonArray{a("")} << QString() << 0;
        QTest::newRow("address record holding a name") << "named.kivo.test" << QJsonArray{a("evil.example")} << QString() << 0;
        QTest::newRow("first usable address") << "several.kivo.test" << QJsonArray{a("junk"), a("10.0.0.5")} << "10.0.0.5" << 0;
    }

    void resolves()
    {
        QFETCH(QString, host);
        QFETCH(QJsonArray, records);
        QFETCH(QString, address);
        QFETCH(int, failedQueries);
        if (!records.isEmpty())
            setRecords(host, records);
        auto dns = makeDns();
        const std::optional<QString> found = awaitTask(dns->lookupAsync(host));
        QCOMPARE(found.value_or(QString()), address);
        if (failedQueries < 0) {
            // Every attempt went to the network and failed.
            QCOMPARE(queries(), DoH::defaultAttempts());
            QCOMPARE(g_resolveErrors, DoH::defaultAttempts());
        } else {
            QCOMPARE(queries(), 1);
            QCOMPARE(g_resolveErrors, 0);
        }
        if (address.isEmpty()) {
            QTest::qWait(50);
            QCOMPARE(cache->getSync(QStringLiteral("dns")), std::nullopt); // nothing remembered
        }
    }

    void resolverWithAnUntrustedCertificateIsRefused()
    {
        // The API port presents the pinned self-signed certificate: the resolver's verification
        // admits the build's CA, not any certificate.
        DoH doh({QUrl(QStringLiteral("https://127.0.0.1:%1/dns-query").arg(backend->tlsPort()))});
        QCOMPARE(awaitTask(doh.lookupAsync(QStringLiteral("secure.kivo.test"), false)), std::nullopt);
        QCOMPARE(g_resolveErrors, DoH::defaultAttempts());
        QCOMPARE(queries(), 0); // no handshake got as far as a request
    }

    void parallelLookupsShareOneQuery()
    {
        setRecords(QStringLiteral("api.kivo.test"), {a("10.0.1.1")});
        auto dns = makeDns();
        auto five = [&]() -> QCoro::Task<QStringList> {
            std::vector<QCoro::Task<std::optional<QString>>> lookups;
            for (int i = 0; i < 5; ++i)
                lookups.push_back(dns->lookupAsync(QStringLiteral("api.kivo.test")));
            QStringList answers;
            for (auto &lookup : lookups)
                answers << (co_await lookup).value_or(QString());
            co_return answers;
        };
        QCOMPARE(awaitTask(five()), QStringList(5, QStringLiteral("10.0.1.1")));
        QCOMPARE(queries(), 1);
        awaitTask(dns->lookupAsync(QStringLiteral("api.kivo.test")));
        QCOMPARE(queries(), 1); // learned for the run
    }

    void rememberedAnswerServesTheNextRunFirst()
    {
        const QString host = QStringLiteral("api2.kivo.test");
        setRecords(host, {a("10.0.2.1")});
        {
            auto dns = makeDns();
            awaitTask([&]() -> QCoro::Task<bool> { co_await dns->init(); co_return true; }());
            QCOMPARE(awaitTask(dns->lookupAsync(host)), QString("10.0.2.1"));
            QTRY_VERIFY(cache->getSync(QStringLiteral("dns")).value_or(QString()).contains("10.0.2.1"));
        }
        setRecords(host, {a("10.0.2.2")});
        auto restarted = makeDns();
        awaitTask([&]() -> QCoro::Task<bool> { co_await restarted->init(); co_return true; }());
        QCOMPARE(awaitTask(restarted->lookupAsync(host)), QString("10.0.2.1")); // at once, from the last run
        QTRY_COMPARE(awaitTask(restarted->lookupAsync(host)), QString("10.0.2.2"));
        QTRY_VERIFY(cache->getSync(QStringLiteral("dns")).value_or(QString()).contains("10.0.2.2"));
    }

    void uncachedLookupLeavesNoTrace()
    {
        const QString host = QStringLiteral("api3.kivo.test");
        setRecords(host, {a("10.0.3.1")});
        auto dns = makeDns();
        QCOMPARE(awaitTask(dns->lookupAsync(host, false)), QString("10.0.3.1"));
        QCOMPARE(awaitTask(dns->lookupAsync(host, false)), QString("10.0.3.1"));
        QCOMPARE(queries(), 2);
        QTest::qWait(50);
        QCOMPARE(cache->getSync(QStringLiteral("dns")), std::nullopt);
        awaitTask(dns->lookupAsync(host));
        QCOMPARE(queries(), 3); // nothing was learned by the uncached ones
    }

    void brokenRememberedEntryIsIgnored()
    {
        awaitTask([this]() -> QCoro::Task<bool> { co_await cache->set(QStringLiteral("dns"), QStringLiteral("[not an object")); co_return true; }());
        auto dns = makeDns();
        awaitTask([&]() -> QCoro::Task<bool> { co_await dns->init(); co_return true; }());
        QCOMPARE(awaitTask(dns->lookupAsync(QStringLiteral("secure.kivo.test"))), QString("127.0.0.1"));
    }

    void clearForgetsEverything()
    {
        auto dns = makeDns();
        awaitTask(dns->lookupAsync(QStringLiteral("secure.kivo.test")));
        QTRY_VERIFY(cache->getSync(QStringLiteral("dns")).has_value());
        awaitTask([&]() -> QCoro::Task<bool> { co_await dns->clear(); co_return true; }());
        QCOMPARE(cache->getSync(QStringLiteral("dns")), std::nullopt);
        // Learned anew (the resolver's own answer cache may answer), so remembered again.
        awaitTask(dns->lookupAsync(QStringLiteral("secure.kivo.test")));
        QTRY_VERIFY(cache->getSync(QStringLiteral("dns")).has_value());
    }

    void answerCacheHonoursTtl()
    {
        qint64 now = 1'000'000;
        setRecords(QStringLiteral("ttl.kivo.test"), {QJsonObject{{"type", 1}, {"data", "10.0.4.1"}, {"TTL", 60}}});
        DoH doh({provider()}, [&] { return now; });
        awaitTask(doh.lookup(QStringLiteral("ttl.kivo.test"), 1, true));
        now += 59'000;
        awaitTask(doh.lookup(QStringLiteral("ttl.kivo.test"), 1, true));
        QCOMPARE(queries(), 1);
        now += 2'000;
        awaitTask(doh.lookup(QStringLiteral("ttl.kivo.test"), 1, true));
        QCOMPARE(queries(), 2);
    }
};

QTEST_GUILESS_MAIN(TestDoh)
#include "tst_doh.moc"
