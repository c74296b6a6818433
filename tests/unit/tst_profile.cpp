#include "models/profile.h"

#include <QTest>

namespace {
QString b64(const QByteArray &bytes)
{
    return QString::fromLatin1(bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}
QString link(const QByteArray &body)
{
    return QStringLiteral("ssr://") + b64(body);
}
QByteArray mainPart(const QByteArray &password = "secret")
{
    return "node.example:8443:auth_aes128_md5:aes-256-cfb:tls1.2_ticket_auth:" +
           b64(password).toLatin1();
}
} // namespace

class TestProfile : public QObject
{
    Q_OBJECT
private slots:
    void parse_data()
    {
        QTest::addColumn<QString>("link");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("protoparam");
        QTest::addColumn<QString>("obfsparam");
        QTest::addColumn<qint64>("lifetime");

        const QByteArray params = "/?protoparam=" + b64("pp").toLatin1() + "&obfsparam=" + b64("op").toLatin1() +
                                  "&remark=" + b64("r").toLatin1() + "&duration=" + b64("3600").toLatin1();
        QTest::newRow("full") << link(mainPart() + params) << true << "secret" << "pp" << "op" << qint64(3600);
        QTest::newRow("no params: empty values") << link(mainPart() + "/?") << true << "secret" << "" << ""
                                                 << qint64(0);
        QTest::newRow("standard alphabet and padding accepted")
            << QStringLiteral("ssr://") + QString::fromLatin1((mainPart() + "/?").toBase64()) << true << "secret"
            << "" << "" << qint64(0);
        QTest::newRow("password bytes >= 0x80, one character each")
            << link(mainPart("\xe9\xff\x80") + "/?") << true << QString::fromLatin1("\xe9\xff\x80") << "" << ""
            << qint64(0);
        QTest::newRow("percent escapes decoded before base64")
            << link(mainPart() + "/?obfsparam=b3A%3D&protoparam=cHA") << true << "secret" << "pp" << "op" << qint64(0);
        QTest::newRow("negative duration: no limit")
            << link(mainPart() + "/?duration=" + b64("-1").toLatin1()) << true << "secret" << "" << ""
            << qint64(-1);
        QTest::newRow("upper-case prefix") << QStringLiteral("SSR://") + b64(mainPart() + "/?") << false << "" << ""
                                           << "" << qint64(0);
        QTest::newRow("three pieces") << link(mainPart() + "/?/x") << false << "" << "" << "" << qint64(0);
        QTest::newRow("no slash") << link(mainPart()) << false << "" << "" << "" << qint64(0);
        QTest::newRow("five fields") << link("h:1:origin:aes-256-cfb:" + b64("p").toLatin1() + "/?") << false << ""
                                     << "" << "" << qint64(0);
        QTest::newRow("seven fields") << link(mainPart() + ":x/?") << false << "" << "" << "" << qint64(0);
        QTest::newRow("bad body base64") << QStringLiteral("ssr://!!!!") << false << "" << "" << "" << qint64(0);
        QTest::newRow("length 1 mod 4") << QStringLiteral("ssr://") + b64(mainPart() + "/?") + u'A' << false << ""
                                        << "" << "" << qint64(0);
        QTest::newRow("bad password base64") << link("h:1:origin:m:plain:*/?") << false << "" << "" << ""
                                             << qint64(0);
        QTest::newRow("bad param base64") << link(mainPart() + "/?obfsparam=*") << false << "" << "" << ""
                                          << qint64(0);
        QTest::newRow("non-numeric duration") << link(mainPart() + "/?duration=" + b64("1h").toLatin1()) << false
                                              << "" << "" << "" << qint64(0);
        QTest::newRow("non-Latin-1 text") << QStringLiteral("ssr://語言") << false << "" << "" << "" << qint64(0);
        QTest::newRow("empty") << QString() << false << "" << "" << "" << qint64(0);
    }

    void parse()
    {
        QFETCH(QString, link);
        QFETCH(bool, valid);
        const auto profile = Profile::parse(link);
        QCOMPARE(profile.has_value(), valid);
        if (!valid)
            return;
        QFETCH(QString, password);
        QFETCH(QString, protoparam);
        QFETCH(QString, obfsparam);
        QFETCH(qint64, lifetime);
        QCOMPARE(profile->uri(), link);
        QCOMPARE(profile->server(), QStringLiteral("node.example"));
        QCOMPARE(profile->port(), QStringLiteral("8443"));
        QCOMPARE(profile->protocol(), QStringLiteral("auth_aes128_md5"));
        QCOMPARE(profile->method(), QStringLiteral("aes-256-cfb"));
        QCOMPARE(profile->obfs(), QStringLiteral("tls1.2_ticket_auth"));
        QCOMPARE(profile->password(), password);
        QCOMPARE(profile->protoparam(), protoparam);
        QCOMPARE(profile->obfsparam(), obfsparam);
        QCOMPARE(profile->lifetime(), lifetime);
    }

    // Body length 2 mod 4 needs two "=", length 0 mod 4 none.
    void padding_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("needs two") << QByteArray("a:1:origin:m:plain:" + b64("pw").toLatin1() + "/?");
        QTest::newRow("needs none") << QByteArray("ab:1:origin:m:plain:" + b64("pw").toLatin1() + "/?");
    }
    void padding()
    {
        QFETCH(QByteArray, body);
        const QString encoded = b64(body);
        QVERIFY(!encoded.endsWith(u'='));
        QVERIFY(Profile::parse(QStringLiteral("ssr://") + encoded).has_value());
    }

    void validity_data()
    {
        QTest::addColumn<QString>("duration"); // empty: key absent
        QTest::addColumn<qint64>("elapsedMs");
        QTest::addColumn<qint64>("left");
        QTest::addColumn<bool>("reconnect");
        QTest::newRow("absent") << QString() << qint64(10'000'000) << qint64(-1) << false;
        QTest::newRow("zero") << "0" << qint64(0) << qint64(-1) << false;
        QTest::newRow("3600 fresh") << "3600" << qint64(0) << qint64(3600) << false;
        QTest::newRow("3600 at 30 left") << "3600" << qint64(3570'000) << qint64(30) << false;
        QTest::newRow("3600 at 29 left") << "3600" << qint64(3571'000) << qint64(29) << true;
        QTest::newRow("3600 partial second") << "3600" << qint64(3598'999) << qint64(2) << true;
        QTest::newRow("3600 at 1 left") << "3600" << qint64(3599'000) << qint64(1) << true;
        QTest::newRow("3600 used up") << "3600" << qint64(3600'000) << qint64(0) << false;
        QTest::newRow("3600 long after") << "3600" << qint64(9000'000) << qint64(0) << false;
        QTest::newRow("2100 never renewed") << "2100" << qint64(2090'000) << qint64(10) << false;
        QTest::newRow("2101 renewed") << "2101" << qint64(2091'000) << qint64(10) << true;
    }
    void validity()
    {
        QFETCH(QString, duration);
        QFETCH(qint64, elapsedMs);
        QFETCH(qint64, left);
        QFETCH(bool, reconnect);
        qint64 now = 5000;
        QByteArray body = mainPart() + "/?";
        if (!duration.isEmpty())
            body += "duration=" + b64(duration.toLatin1()).toLatin1();
        const auto profile = Profile::parse(link(body), [&now] { return now; });
        QVERIFY(profile);
        now += elapsedMs;
        QCOMPARE(profile->duration(), left);
        QCOMPARE(profile->reconnect(), reconnect);
    }
};

QTEST_GUILESS_MAIN(TestProfile)
#include "tst_profile.moc"
