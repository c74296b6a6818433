// The Linux sysproxy helper on the desktops' own stores: GNOME through gsettings on a session
// bus of the test's own, KDE through kwriteconfig in a private configuration folder.
#include "desktop_session.h"
#include "system_proxy_sandbox.h"

#include <QProcess>
#include <QTest>

namespace {

const QString kSysproxy = QStringLiteral(KIVO_BINARY_DIR "/proxy/sysproxy");

struct Run
{
    int exitCode = -1;
    QString output;
};

Run sysproxy(const QStringList &arguments)
{
    QProcess process;
    process.start(kSysproxy, arguments);
    if (!process.waitForFinished(10000))
        return {};
    return {process.exitCode(), QString::fromUtf8(process.readAllStandardOutput())};
}

using Commands = QList<QStringList>;

// One row for each desktop: the same commands and query answer, each desktop's own values.
void addDesktopRows(const char *name, const Commands &before, const QStringList &command, const QString &query,
                    const QStringList &gnome, const QStringList &kde)
{
    QTest::addRow("GNOME: %s", name) << "GNOME" << before << command << query << gnome;
    QTest::addRow("KDE: %s", name) << "KDE" << before << command << query << kde;
}

} // namespace

class TestSysproxyDesktops : public QObject
{
    Q_OBJECT

    SystemProxySandbox m_sandbox;

private slots:
    void initTestCase() { m_sandbox.enter(); }

    void contract_data()
    {
        QTest::addColumn<QString>("desktop");
        QTest::addColumn<Commands>("before");
        QTest::addColumn<QStringList>("command");
        QTest::addColumn<QString>("query");
        QTest::addColumn<QStringList>("values"); // name=value, as the desktop's tool reads them

        const QStringList usersProxy{"set", "3", "10.0.0.1:3128", "corp.example;10.*", ""};
        const QStringList global{"global", "127.0.0.1:12343"};
        const QStringList pac{"pac", "http://127.0.0.1:12344/gfwlist.pac"};
        addDesktopRows("global over the user's manual proxy", {usersProxy}, global,
                       "3\n127.0.0.1:12343\ncorp.example;10.*\n\n",
                       {"mode='manual'", "http.host='127.0.0.1'", "http.port=12343", "https.host='127.0.0.1'",
                        "https.port=12343", "ignore-hosts=['corp.example', '10.*']"},
                       {"ProxyType=1", "httpProxy=http://127.0.0.1 12343", "httpsProxy=http://127.0.0.1 12343",
                        "NoProxyFor=corp.example,10.*"});
        addDesktopRows("pac keeps the user's server and bypass list", {usersProxy}, pac,
                       "5\n10.0.0.1:3128\ncorp.example;10.*\nhttp://127.0.0.1:12344/gfwlist.pac\n",
                       {"mode='auto'", "autoconfig-url='http://127.0.0.1:12344/gfwlist.pac'", "http.host='10.0.0.1'"},
                       {"ProxyType=2", "Proxy Config Script=http://127.0.0.1:12344/gfwlist.pac",
                        "httpProxy=http://10.0.0.1 3128"});
        addDesktopRows("set 1 with an empty server clears it", {{"set", "1", "", "localhost", ""}, global},
                       {"set", "1", ""}, "1\n\nlocalhost\n\n",
                       {"mode='none'", "http.host=''", "http.port=8080", "https.host=''", "https.port=0"},
                       {"ProxyType=0", "httpProxy=", "httpsProxy="});
        addDesktopRows("set writes all four values", {pac}, {"set", "3", "10.0.0.1:3128", "localhost;corp.example", ""},
                       "3\n10.0.0.1:3128\nlocalhost;corp.example\n\n",
                       {"mode='manual'", "http.host='10.0.0.1'", "http.port=3128", "https.host='10.0.0.1'",
                        "https.port=3128", "ignore-hosts=['localhost', 'corp.example']", "autoconfig-url=''"},
                       {"ProxyType=1", "httpProxy=http://10.0.0.1 3128", "httpsProxy=http://10.0.0.1 3128",
                        "NoProxyFor=localhost,corp.example", "Proxy Config Script="});
        addDesktopRows("set a PAC address with an empty bypass list", {global},
                       {"set", "5", "", "", "http://wpad.corp.example/proxy.pac"},
                       "5\n\n\nhttp://wpad.corp.example/proxy.pac\n",
                       {"mode='auto'", "ignore-hosts=@as []", "http.host=''",
                        "autoconfig-url='http://wpad.corp.example/proxy.pac'"},
                       {"ProxyType=2", "NoProxyFor=", "httpProxy=", "Proxy Config Script=http://wpad.corp.example/proxy.pac"});
        addDesktopRows("separate HTTP and HTTPS proxies", {}, {"set", "3", "http=10.0.0.1:3128;https=10.0.0.2:3129", "", ""},
                       "3\nhttp=10.0.0.1:3128;https=10.0.0.2:3129\n\n\n",
                       {"http.host='10.0.0.1'", "http.port=3128", "https.host='10.0.0.2'", "https.port=3129"},
                       {"httpProxy=http://10.0.0.1 3128", "httpsProxy=http://10.0.0.2 3129"});
        addDesktopRows("quotes, backslashes and a leading dash stay text", {},
                       {"set", "5", "", "-x;a'b", "http://h/a'b\\c\"d.pac"}, "5\n\n-x;a'b\nhttp://h/a'b\\c\"d.pac\n",
                       {"ignore-hosts=['-x', \"a'b\"]", "autoconfig-url=\"http://h/a'b\\\\c\\\"d.pac\""},
                       {"NoProxyFor=-x,a'b", "Proxy Config Script=http://h/a'b\\c\"d.pac"});
        QTest::newRow("KDE: automatic detection") << "KDE" << Commands() << QStringList{"set", "9", "", "", ""}
                                                  << "9\n\n\n\n" << QStringList{"ProxyType=3"};
    }
    void contract()
    {
        QFETCH(QString, desktop);
        QFETCH(Commands, before);
        QFETCH(QStringList, command);
        QFETCH(QString, query);
        QFETCH(QStringList, values);
        const DesktopSession session(desktop); // a fresh desktop for every row
        if (desktop == u"KDE" && !session.failure().isEmpty())
            QSKIP(qPrintable(session.failure()));
        QVERIFY2(session.failure().isEmpty(), qPrintable(session.failure()));

        for (const QStringList &step : before)
            QCOMPARE(sysproxy(step).exitCode, 0);
        QCOMPARE(sysproxy(command).exitCode, 0);
        const Run answer = sysproxy({"query"});
        QCOMPARE(answer.exitCode, 0);
        QCOMPARE(answer.output, query);
        for (const QString &expected : values) {
            const qsizetype equals = expected.indexOf(u'=');
            QCOMPARE(expected.left(equals) + u'=' + session.value(expected.left(equals)), expected);
        }
    }

    void malformedRequestsChangeNothing_data()
    {
        QTest::addColumn<QString>("desktop");
        QTest::newRow("GNOME") << "GNOME";
        QTest::newRow("KDE") << "KDE";
    }
    void malformedRequestsChangeNothing()
    {
        QFETCH(QString, desktop);
        const DesktopSession session(desktop);
        if (desktop == u"KDE" && !session.failure().isEmpty())
            QSKIP(qPrintable(session.failure()));
        QVERIFY2(session.failure().isEmpty(), qPrintable(session.failure()));
        QCOMPARE(sysproxy({"global", "127.0.0.1:12343"}).exitCode, 0);
        const QString settings = session.proxySettings();
        QVERIFY(settings.contains("12343"));
        for (const QStringList &request : Commands{{}, {"set"}, {"set", "one", ""}, {"set", "3", "a", "b", "c", "d"},
                                                   {"global"}, {"pac"}, {"query", "x"}, {"bogus"}})
            QVERIFY2(sysproxy(request).exitCode != 0, qPrintable(request.join(u' ')));
        QCOMPARE(session.proxySettings(), settings);
    }
};

QTEST_GUILESS_MAIN(TestSysproxyDesktops)
#include "tst_sysproxy_desktops.moc"
