// The questions' header lines and the legal documents: the shipped files decode with their
// titles, and a missing or broken file fails the load (the screen shows its error view).
#include "await_task.h"
#include "test_support.h"

#include "controllers/protocol_controller.h"
#include "models/json_fields.h"
#include "models/protocol_item.h"
#include "models/question_item.h"
#include "util/url.h"

#include <QFile>
#include <QTemporaryDir>
#include <QUrl>
#include <QtTest>

class TestSupportDocuments : public QObject
{
    Q_OBJECT

private slots:
    void questionLines()
    {
        const QList<QuestionItem> items =
            QuestionItem::fromHelps({{"甲", "a"}, {"乙", "b\nc"}, {"如何<b>付款</b>？", "d"}});
        QCOMPARE(items.size(), 3);
        QCOMPARE(items[0].line, QStringLiteral("1、甲"));
        QCOMPARE(items[2].number, 2);
        QCOMPARE(items[2].line, QStringLiteral("3、如何<b>付款</b>？"));
        QCOMPARE(items[1].answer, QStringLiteral("b\nc"));
        QVERIFY(QuestionItem::fromHelps({}).isEmpty());
    }

    void shippedDocuments_data()
    {
        QTest::addColumn<QString>("file");
        QTest::newRow("service") << QStringLiteral("assets/text/protocol-service.json");
        QTest::newRow("private") << QStringLiteral("assets/text/protocol-private.json");
    }
    void shippedDocuments()
    {
        QFETCH(QString, file);
        ProtocolController document(QStringLiteral("t"), TestSupport::sourcePath(file));
        const QVariantList items = awaitTask(document._load());
        QVERIFY(items.size() >= 3);
        for (const QVariant &item : items) {
            QVERIFY(!item.value<ProtocolItem>().title.isEmpty());
            QVERIFY(!item.value<ProtocolItem>().content.isEmpty());
        }
    }

    void brokenDocuments_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("not JSON") << QByteArray("[{\"title\": ");
        QTest::newRow("an object") << QByteArray("{\"title\": \"a\", \"content\": \"b\"}");
        QTest::newRow("content missing") << QByteArray("[{\"title\": \"a\"}]");
        QTest::newRow("title not text") << QByteArray("[{\"title\": 1, \"content\": \"b\"}]");
        QTest::newRow("item not an object") << QByteArray("[\"a\"]");
    }
    void brokenDocuments()
    {
        QFETCH(QByteArray, content);
        QVERIFY_THROWS_EXCEPTION(ModelTypeError, ProtocolItem::listFromJson(content));
        QTemporaryDir dir;
        QFile file(dir.filePath("doc.json"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
        file.close();
        ProtocolController document(QStringLiteral("t"), file.fileName());
        QVERIFY_THROWS_EXCEPTION(std::exception, awaitTask(document._load()));
    }

    void missingDocument()
    {
        ProtocolController document(QStringLiteral("t"), QStringLiteral(":/assets/text/none.json"));
        QVERIFY_THROWS_EXCEPTION(std::exception, awaitTask(document._load()));
    }

    // A mail link never carries more than the address, whatever the address holds.
    void mailLinks_data()
    {
        QTest::addColumn<QString>("address");
        QTest::newRow("plain") << QStringLiteral("support@kivo.test");
        QTest::newRow("headers") << QStringLiteral("a@b.test?cc=c@d.test&body=x");
        QTest::newRow("fragment and percent") << QStringLiteral("a%20b#c@d.test");
        QTest::newRow("spaces and markup") << QStringLiteral(" <b>x</b>@kivo.test ");
    }
    void mailLinks()
    {
        QFETCH(QString, address);
        const QUrl link(KivoUrl::mailtoUrl(address), QUrl::StrictMode);
        QVERIFY(link.isValid());
        QCOMPARE(link.scheme(), QStringLiteral("mailto"));
        QVERIFY(!link.hasQuery());
        QVERIFY(!link.hasFragment());
        QCOMPARE(link.path(QUrl::FullyDecoded), address);
    }
};

QTEST_GUILESS_MAIN(TestSupportDocuments)
#include "tst_support_documents.moc"
