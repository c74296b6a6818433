// The PAC server: template filling, rule files, HTTP answers, and the served script run by
// a JavaScript engine the way a browser runs it.
#include "proxy/server/pac_server.h"
#include "proxy/server/server_error.h"
#include "pac_script.h"

#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>

namespace {
struct Answer
{
    int status = 0;
    QByteArray body;
};

Answer fetch(const QString &url)
{
    QNetworkAccessManager manager;
    manager.setProxy(QNetworkProxy::NoProxy);
    QNetworkReply *reply = manager.get(QNetworkRequest(QUrl(url)));
    // A reply that never finishes must fail the comparison of its status, not read as an answer.
    const bool finished = QTest::qWaitFor([reply] { return reply->isFinished(); }, 3000);
    Answer answer{finished ? reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() : -1,
                  finished ? reply->readAll() : QByteArray("no answer within 3 s")};
    delete reply;
    return answer;
}

void writeFile(const QString &path, const QByteArray &content)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(content);
}

}

class TstPacServer : public QObject
{
    Q_OBJECT
private slots:
    void render_data()
    {
        QTest::addColumn<QString>("pacTemplate");
        QTest::addColumn<QString>("direct");
        QTest::addColumn<QString>("proxied");
        QTest::addColumn<QString>("rendered");
        QTest::newRow("every port, first of each list")
            << "p=${PORT};q=${PORT};d=[\"ddddd\"];p=[\"ppppp\"];d2=[\"ddddd\"];p2=[\"ppppp\"]"
            << "\"a.com\",\r\n" << "\"b.com\",\r\n"
            << "p=1080;q=1080;d=[\"a.com\",\r\n];p=[\"b.com\",\r\n];d2=[\"ddddd\"];p2=[\"ppppp\"]";
        QTest::newRow("empty lists") << "[\"ddddd\"] [\"ppppp\"]" << QString() << QString() << "[] []";
        QTest::newRow("no placeholders") << "return DIRECT;" << "\"a.com\"," << QString() << "return DIRECT;";
        QTest::newRow("host") << "SOCKS5 ${HOST}:${PORT}; SOCKS ${HOST}:${PORT}" << QString() << QString()
                              << "SOCKS5 127.0.0.1:1080; SOCKS 127.0.0.1:1080";
    }
    void render()
    {
        QFETCH(QString, pacTemplate);
        QFETCH(QString, direct);
        QFETCH(QString, proxied);
        QFETCH(QString, rendered);
        QCOMPARE(PacServer::render(pacTemplate, 1080, direct, proxied), rendered);
    }

    // The Host header of a request to a shared server names the address the PAC file points at;
    // only a parsed IPv4 address of this machine as reached from outside gets into the script.
    void proxyHost_data()
    {
        QTest::addColumn<QByteArray>("host");
        QTest::addColumn<bool>("shared");
        QTest::addColumn<QString>("proxyHost");
        QTest::newRow("not shared") << QByteArray("10.87.0.2:12344") << false << "127.0.0.1";
        QTest::newRow("shared, address and port") << QByteArray("10.87.0.2:12344") << true << "10.87.0.2";
        QTest::newRow("shared, address alone") << QByteArray("192.168.1.20") << true << "192.168.1.20";
        QTest::newRow("shared, loopback") << QByteArray("127.0.0.1:12344") << true << "127.0.0.1";
        QTest::newRow("shared, a name") << QByteArray("localhost:12344") << true << "127.0.0.1";
        QTest::newRow("shared, script in the header") << QByteArray("1.2.3.4\";alert(1)//") << true << "127.0.0.1";
        QTest::newRow("shared, IPv6") << QByteArray("[fe80::1]:12344") << true << "127.0.0.1";
        QTest::newRow("shared, no header") << QByteArray() << true << "127.0.0.1";
    }
    void proxyHost()
    {
        QFETCH(QByteArray, host);
        QFETCH(bool, shared);
        QTEST(PacServer::proxyHostFor(host, shared), "proxyHost");
    }

    void readRules_data()
    {
        QTest::addColumn<bool>("exists");
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("rules");
        QTest::newRow("absent") << false << QByteArray() << QString();
        QTest::newRow("empty") << true << QByteArray() << QString();
        QTest::newRow("blank lines only") << true << QByteArray("\r\n\r\n  \r\n") << QString();
        QTest::newRow("quote without comma") << true << QByteArray("\"a.com\"\r\n") << QString();
        QTest::newRow("entries") << true << QByteArray("\"a.com\",\r\n\"b.com\",\r\n")
                                 << QStringLiteral("\"a.com\",\r\n\"b.com\",\r\n");
        QTest::newRow("LF and blank lines") << true << QByteArray("\n\"a.com\",\n\n\"b.com\",\n")
                                            << QStringLiteral("\"a.com\",\r\n\"b.com\",\r\n");
        QTest::newRow("line that is no rule") << true << QByteArray("\"a.com\",\r\n\"b.com\\\",\r\n\"c d\",\r\n")
                                              << QStringLiteral("\"a.com\",\r\n");
    }
    void readRules()
    {
        QFETCH(bool, exists);
        QFETCH(QByteArray, content);
        QFETCH(QString, rules);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("user_gfw_0.txt"));
        if (exists)
            writeFile(path, content);
        QCOMPARE(PacServer::readRules(path), rules);
    }

    void serves_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("status");
        QTest::newRow("pac") << "/gfwlist.pac" << 200;
        QTest::newRow("pac with query") << "/gfwlist.pac?t=123" << 200;
        QTest::newRow("root") << "/" << 404;
        QTest::newRow("other file") << "/proxy.pac" << 404;
        QTest::newRow("dot is no wildcard") << "/gfwlistXpac" << 404;
        QTest::newRow("longer path") << "/gfwlist.pac/x" << 404;
    }
    void serves()
    {
        QFETCH(QString, path);
        QFETCH(int, status);
        QTemporaryDir dir;
        PacServer server(0, 1080, dir.path());
        server.start();
        QVERIFY(server.pacUrl().startsWith(QStringLiteral("http://127.0.0.1:")));
        const Answer answer = fetch(QStringLiteral("http://127.0.0.1:%1%2").arg(server.port()).arg(path));
        QCOMPARE(answer.status, status);
        if (status == 404) {
            QCOMPARE(answer.body, QByteArray("Not Found"));
            return;
        }
        const QString text = QString::fromUtf8(answer.body);
        QVERIFY(text.contains(QLatin1String("FindProxyForURL")));
        QVERIFY(text.contains(QLatin1String("var userDirect = [];")));
        QVERIFY(text.contains(QLatin1String("var userProxy = [];")));
        QVERIFY(text.contains(QLatin1String("127.0.0.1:1080")));
        QVERIFY(!text.contains(QLatin1String("${PORT}")));
    }

    void bindFailureIsThrown()
    {
        QTcpServer taken;
        QVERIFY(taken.listen(QHostAddress::LocalHost, 0));
        PacServer server(taken.serverPort(), 1080, QDir::tempPath());
        QVERIFY_THROWS_EXCEPTION(ServerStartError, server.start());
        QVERIFY(!server.isListening());
    }

    void rulesTakeEffectOnRestart()
    {
        QTemporaryDir dir;
        const QString direct = dir.filePath(QStringLiteral("user_gfw_0.txt"));
        writeFile(direct, "\"first.example\",\r\n");
        PacServer server(0, 1080, dir.path());
        server.start();
        const QString url = server.pacUrl();
        QVERIFY(fetch(url).body.contains("\"first.example\""));
        writeFile(direct, "\"second.example\",\r\n");
        QVERIFY(fetch(url).body.contains("\"first.example\""));
        server.stop();
        server.start();
        QVERIFY(fetch(server.pacUrl()).body.contains("\"second.example\""));
    }

    // A hand-edited line ending in a backslash would escape its closing quote and break the
    // whole script, so that nothing at all went through the node.
    void brokenLineLeavesTheScriptWorking()
    {
        QTemporaryDir dir;
        writeFile(dir.filePath(QStringLiteral("user_gfw_1.txt")), "\"a.example\\\",\r\n\"b.example\",\r\n");
        PacServer server(0, 1080, dir.path());
        server.start();
        const QString script = QString::fromUtf8(fetch(server.pacUrl()).body);
        QCOMPARE(findProxyForHost(script, QStringLiteral("b.example")),
                 QStringLiteral("SOCKS5 127.0.0.1:1080; SOCKS 127.0.0.1:1080"));
        QCOMPARE(findProxyForHost(script, QStringLiteral("a.example")), QStringLiteral("DIRECT"));
    }

    void decidesPerHost_data()
    {
        QTest::addColumn<QString>("host");
        QTest::addColumn<bool>("proxied");
        QTest::newRow("built-in domain") << "www.google.com" << true;
        QTest::newRow("built-in domain, other case") << "WWW.YouTube.COM" << true;
        QTest::newRow("user proxy rule") << "static.example.org" << true;
        QTest::newRow("user proxy rule with scheme and path") << "news.example.net" << true;
        QTest::newRow("user direct rule beats built-in list") << "m.facebook.com" << false;
        QTest::newRow("unlisted domain") << "www.baidu.com" << false;
        QTest::newRow("suffix that is no parent domain") << "notgoogle.com" << false;
        QTest::newRow("plain host name") << "intranet" << false;
        QTest::newRow("private address") << "192.168.1.1" << false;
    }
    void decidesPerHost()
    {
        QFETCH(QString, host);
        QFETCH(bool, proxied);
        QTemporaryDir dir;
        writeFile(dir.filePath(QStringLiteral("user_gfw_0.txt")), "\"facebook.com\",\r\n");
        writeFile(dir.filePath(QStringLiteral("user_gfw_1.txt")),
                  "\"example.org\",\r\n\"http://example.net/page\",\r\n");
        PacServer server(0, 12345, dir.path());
        server.start();
        const QString script = QString::fromUtf8(fetch(server.pacUrl()).body);
        QCOMPARE(findProxyForHost(script, host),
                 proxied ? QStringLiteral("SOCKS5 127.0.0.1:12345; SOCKS 127.0.0.1:12345") : QStringLiteral("DIRECT"));
    }
};

QTEST_GUILESS_MAIN(TstPacServer)
#include "tst_pac_server.moc"
