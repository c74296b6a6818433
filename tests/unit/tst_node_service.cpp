#include "await_task.h"
#include "services/node_service.h"
#include "util/setting_keys.h"
#include "services/setting_service.h"
#include "services/user_service.h"
#include "user_plans_fixture.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QtTest>

namespace {
const QStringList kNodeKeys{"node_id",      "node_type",    "node_name", "node_group",         "node_region",
                            "node_node_id", "node_address", "node_port", "crp:node_icon_uri"};

Node hongKong(qint64 planType = 0)
{
    return Node{.id = 12, .type = 2, .name = QStringLiteral("香港 01"), .group = QStringLiteral("亞洲"),
                .region = QStringLiteral("HK"), .nodeId = 1201, .address = QStringLiteral("127.0.0.1"), .port = 4433,
                .features = QStringLiteral("Netflix"), .iconUri = QStringLiteral("https://img.kivo.test/hk.png"),
                .isNew = 1, .planType = planType};
}

int storedNodeKeys(const SettingService &settings)
{
    const QJsonObject all = QJsonDocument::fromJson([&] {
        QFile file(settings.filePath());
        file.open(QIODevice::ReadOnly);
        return file.readAll();
    }()).object();
    return int(std::count_if(kNodeKeys.begin(), kNodeKeys.end(), [&](const QString &k) { return all.contains(k); }));
}
} // namespace

class TestNodeService : public QObject
{
    Q_OBJECT

    static std::unique_ptr<NodeService> makeService(UserPlansFixture &f)
    {
        return std::unique_ptr<NodeService>(NodeService::init(*f.settings, *f.users, *f.rpc));
    }

private slots:
    void nothingStoredGivesThePlaceholder()
    {
        UserPlansFixture f;
        const auto nodes = makeService(f);
        QVERIFY(!nodes->hasCurrent());
        QCOMPARE(nodes->current().id, 0);
        QCOMPARE(nodes->current().name, QStringLiteral("智能線路"));
    }

    void incompleteStoredNodeIsNone_data()
    {
        QTest::addColumn<qint64>("id");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("region");
        QTest::newRow("empty region") << qint64(5) << "香港 01" << "";
        QTest::newRow("empty name") << qint64(5) << "" << "HK";
        QTest::newRow("id 0") << qint64(0) << "香港 01" << "HK";
        QTest::newRow("negative id") << qint64(-3) << "香港 01" << "HK";
    }
    void incompleteStoredNodeIsNone()
    {
        QFETCH(qint64, id);
        QFETCH(QString, name);
        QFETCH(QString, region);
        UserPlansFixture f;
        f.settings->setInt(SettingKeys::nodeId, id);
        f.settings->setString(SettingKeys::nodeName, name);
        f.settings->setString(SettingKeys::nodeRegion, region);
        QVERIFY(!makeService(f)->hasCurrent());
    }

    void chosenNodeComesBackAtNextStart()
    {
        UserPlansFixture f;
        f.answerPlans({UserPlansFixture::plan(2, 0)});
        awaitTask(f.users->updatePlans());
        makeService(f)->setCurrent(hongKong());
        QCOMPARE(storedNodeKeys(*f.settings), 9);
        QVERIFY(!f.settings->getString(SettingKeys::nodeIconUri)); // only the encrypted copy

        f.restart();
        const auto nodes = makeService(f);
        QVERIFY(nodes->hasCurrent());
        Node expected = hongKong();
        expected.features.clear();
        expected.isNew = 0;
        QCOMPARE(nodes->current(), expected);
    }

    void trialNodesLiveInMemoryOnly_data()
    {
        QTest::addColumn<qint64>("planType");     // of the user's current plan, -1 for none
        QTest::addColumn<qint64>("nodePlanType"); // of the node
        QTest::addColumn<int>("storedKeys");
        QTest::newRow("trial node on a PRO plan") << qint64(1) << qint64(4) << 0;
        QTest::newRow("ordinary node on a trial plan") << qint64(4) << qint64(0) << 0;
        QTest::newRow("ordinary node on a PRO plan") << qint64(1) << qint64(0) << 9;
        QTest::newRow("no current plan") << qint64(-1) << qint64(0) << 9;
    }
    void trialNodesLiveInMemoryOnly()
    {
        QFETCH(qint64, planType);
        QFETCH(qint64, nodePlanType);
        UserPlansFixture f;
        f.answerPlans(planType < 0 ? QJsonArray{} : QJsonArray{UserPlansFixture::plan(planType, 0)});
        awaitTask(f.users->updatePlans());
        const auto nodes = makeService(f);
        nodes->setCurrent(hongKong()); // an earlier choice is on disk
        QSignalSpy redraws(nodes.get(), &NodeService::currentChanged);

        nodes->setCurrent(hongKong(nodePlanType));
        QCOMPARE(redraws.size(), 1);
        QCOMPARE(nodes->current().planType, nodePlanType);
        QTEST(storedNodeKeys(*f.settings), "storedKeys");
    }

    // The plans often arrive after the node was chosen (the recommended node right after a
    // one-click sign-in), or not yet at all in this run: the last known plan counts then, and a
    // trial arriving later takes the choice off the disk too. The node stays chosen in memory.
    void trialKnownLateOrFromLastRun_data()
    {
        QTest::addColumn<qint64>("lastRunPlan"); // stored by the previous run; -1 none
        QTest::addColumn<qint64>("arrivingPlan");
        QTest::addColumn<int>("storedOnChoice");
        QTest::addColumn<int>("storedOnArrival");
        QTest::newRow("new account, trial arrives") << qint64(-1) << qint64(4) << 9 << 0;
        QTest::newRow("new account, PRO arrives") << qint64(-1) << qint64(1) << 9 << 9;
        QTest::newRow("trial last run") << qint64(4) << qint64(4) << 0 << 0;
        QTest::newRow("PRO last run, now a trial") << qint64(1) << qint64(4) << 9 << 0;
    }
    void trialKnownLateOrFromLastRun()
    {
        QFETCH(qint64, lastRunPlan);
        QFETCH(qint64, arrivingPlan);
        UserPlansFixture f;
        if (lastRunPlan >= 0) {
            f.answerPlans({UserPlansFixture::plan(lastRunPlan, 0)});
            awaitTask(f.users->updatePlans());
            f.restart();
        }
        const auto nodes = makeService(f);
        nodes->setCurrent(hongKong());
        QTEST(storedNodeKeys(*f.settings), "storedOnChoice");

        f.answerPlans({UserPlansFixture::plan(arrivingPlan, 0)});
        awaitTask(f.users->updatePlans());
        QTEST(storedNodeKeys(*f.settings), "storedOnArrival");
        QCOMPARE(nodes->current().id, hongKong().id);
    }

    void forgettingRemovesEveryKey()
    {
        UserPlansFixture f;
        const auto nodes = makeService(f);
        nodes->setCurrent(hongKong());
        nodes->setCurrent(std::nullopt);
        QVERIFY(!nodes->hasCurrent());
        QCOMPARE(storedNodeKeys(*f.settings), 0);
    }

    void acquireAsksForTheCurrentNode_data()
    {
        QTest::addColumn<bool>("chosen");
        QTest::addColumn<QByteArray>("form");
        QTest::newRow("chosen node") << true << QByteArray("node_id=12&inode_id=1201");
        QTest::newRow("placeholder") << false << QByteArray("node_id=0&inode_id=0");
    }
    void acquireAsksForTheCurrentNode()
    {
        QFETCH(bool, chosen);
        UserPlansFixture f;
        f.answer("/api/v2/nodes/acquire", QJsonObject{{"uri", "ssr://abc"}, {"allowPing", false}});
        const auto nodes = makeService(f);
        if (chosen)
            nodes->setCurrent(hongKong());
        const QJsonObject answer = awaitTask(nodes->acquireCurrent());
        QCOMPARE(answer.value("uri").toString(), "ssr://abc");
        QCOMPARE(answer.value("allowPing").toBool(), false);
        QTEST(f.server.requests().last().body, "form");
    }
};

QTEST_GUILESS_MAIN(TestNodeService)
#include "tst_node_service.moc"
