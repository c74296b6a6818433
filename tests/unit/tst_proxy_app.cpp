// The per-application list: the applications of desktop entries in a private XDG data tree,
// and the controller's header, list file and leaving over a scripted connection.
#include "app/pending_value.h"
#include "controllers/proxy_app_controller.h"
#include "platform/desktop_entries.h"
#include "services/setting_service.h"
#include "services/vpn_service.h"
#include "await_task.h"
#include "recording_messenger.h"
#include "test_mode.h"

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

namespace {
using Header = ProxyAppController::HeaderBox;

class FixedApplications : public ApplicationSource
{
public:
    QList<ProxyApp> apps;
    QList<ProxyApp> applications() const override { return apps; }
};

void writeFile(const QString &path, const QByteArray &bytes, bool executable = false)
{
    QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    file.close();
    if (executable)
        QVERIFY(file.setPermissions(file.permissions() | QFileDevice::ExeOwner));
}

QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<absent>");
}
} // namespace

class TestProxyApp : public QObject
{
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<SettingService> m_settings;
    std::shared_ptr<FixedApplications> m_source;
    QStringList m_log;
    RecordingMessenger m_messenger;
    std::unique_ptr<VpnService> m_vpn;
    int m_left = 0;

    QString listPath() const { return m_dir->filePath(ProxyAppController::kFileName); }

    std::unique_ptr<ProxyAppController> makeController()
    {
        auto controller = std::make_unique<ProxyAppController>(ProxyAppController::Deps{
            .source = m_source, .vpn = *m_vpn, .directory = m_dir->path(), .leave = [this] { ++m_left; }});
        controller->load();
        return controller;
    }

    // "h" taps the header, a number the row at that position.
    static void run(ProxyAppController &controller, const QString &sequence)
    {
        for (const QString &step : sequence.split(u' ', Qt::SkipEmptyParts)) {
            if (step == QLatin1String("h"))
                controller.changeAllFilter();
            else
                controller.switchFilter(step.toInt());
        }
    }

    void connectVpn()
    {
        VpnService::Modes modes;
        modes.makeHttpProxy = [this](Proxy::StateCallback onState, VpnService &) {
            return std::make_unique<TestMode>("http", std::move(onState), m_messenger, m_log);
        };
        m_vpn = std::make_unique<VpnService>(*m_settings, modes, nullptr);
        QVERIFY(awaitTask(m_vpn->connect(QStringLiteral("ss://node"), ProxyMode::all)));
        QTRY_VERIFY(m_vpn->isConnected());
        m_log.clear();
    }

private slots:
    void init()
    {
        m_vpn.reset();
        m_dir = std::make_unique<QTemporaryDir>();
        m_settings.reset(SettingService::init(m_dir->filePath(QStringLiteral("store"))));
        m_vpn = std::make_unique<VpnService>(*m_settings, VpnService::Modes(), nullptr);
        m_source = std::make_shared<FixedApplications>();
        m_source->apps = {{"/x/a", "A", "", false}, {"/x/b", "B", "", false}, {"/x/c", "C", "", false}};
        m_log.clear();
        m_left = 0;
    }

    // A row's box shows "through the proxy": the file names the applications kept out.
    void toggles_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("sequence");
        QTest::addColumn<QString>("header");
        QTest::addColumn<Header>("box");
        QTest::addColumn<bool>("uniform");
        QTest::addColumn<QByteArray>("written"); // <absent>: nothing written on leaving
        const QString selectAll = ProxyAppController::kSelectAllText;
        const QString deselectAll = ProxyAppController::kDeselectAllText;
        const QByteArray none("<absent>");
        QTest::newRow("nothing toggled") << QByteArray() << "" << deselectAll << Header::Checked << true << none;
        QTest::newRow("the same row twice") << QByteArray() << "1 1" << deselectAll << Header::Checked << true << none;
        QTest::newRow("one row") << QByteArray() << "1" << deselectAll << Header::Indeterminate << false
                                 << QByteArray("/x/b\r\n");
        QTest::newRow("header") << QByteArray() << "h" << selectAll << Header::Empty << true
                                << QByteArray("/x/a\r\n/x/b\r\n/x/c\r\n");
        QTest::newRow("header twice") << QByteArray() << "h h" << deselectAll << Header::Checked << true << none;
        QTest::newRow("every row by hand") << QByteArray() << "2 0 1" << selectAll << Header::Empty << true
                                           << QByteArray("/x/a\r\n/x/b\r\n/x/c\r\n");
        QTest::newRow("back to one row") << QByteArray() << "h 0" << selectAll << Header::Indeterminate << false
                                         << QByteArray("/x/b\r\n/x/c\r\n");
        QTest::newRow("header after one row") << QByteArray() << "1 h" << selectAll << Header::Empty << true
                                              << QByteArray("/x/a\r\n/x/b\r\n/x/c\r\n");
        QTest::newRow("marked from the file") << QByteArray("/x/b\r\n") << "" << deselectAll << Header::Indeterminate
                                              << false << none;
        QTest::newRow("the file's rows stay") << QByteArray("/x/c\r\n") << "0" << deselectAll << Header::Indeterminate
                                              << false << QByteArray("/x/a\r\n/x/c\r\n");
        QTest::newRow("names of absent applications stay")
            << QByteArray("/gone/app\n/x/b\n\n/gone/app\n") << "0" << deselectAll << Header::Indeterminate << false
            << QByteArray("/x/a\r\n/x/b\r\n/gone/app\r\n");
        QTest::newRow("file names all") << QByteArray("/x/a\r\n/x/b\r\n/x/c\r\n") << "" << selectAll << Header::Empty
                                        << true << none;
        QTest::newRow("file names all, header") << QByteArray("/x/a\r\n/x/b\r\n/x/c\r\n") << "h" << deselectAll
                                                << Header::Checked << true << QByteArray("");
        QTest::newRow("header twice, then a row") << QByteArray() << "h h 0" << deselectAll << Header::Indeterminate << false
                                     << QByteArray("/x/a\r\n");
    }
    void toggles()
    {
        QFETCH(QByteArray, file);
        QFETCH(QString, sequence);
        QFETCH(QByteArray, written);
        if (!file.isEmpty())
            writeFile(listPath(), file);
        const auto controller = makeController();
        run(*controller, sequence);
        QTEST(controller->headerText(), "header");
        QTEST(controller->headerBox(), "box");
        QTEST(controller->uniform(), "uniform");
        if (!file.isEmpty())
            QVERIFY(QFile::remove(listPath()));
        awaitTask(controller->leave());
        QCOMPARE(fileBytes(listPath()), written);
        QCOMPARE(m_left, 1);
    }

    void identifiersInUtf8()
    {
        m_source->apps = {{QStringLiteral("/opt/應用/程式"), QStringLiteral("程式"), "", false}};
        const auto controller = makeController();
        controller->switchFilter(0);
        QVERIFY(awaitTask(controller->writeConfig()));
        QCOMPARE(fileBytes(listPath()), QStringLiteral("/opt/應用/程式\r\n").toUtf8());
        // Read back as the same application.
        const auto again = makeController();
        QVERIFY(again->applications().first().selected);
    }

    // The screen gets icon files as image addresses, whatever characters their paths hold.
    void iconAddresses()
    {
        m_source->apps = {{"/x/a", "A", "/icons/my apps/#1.png", false}, {"/x/b", "B", "", false}};
        const auto controller = makeController();
        const QVariantList rows = controller->applicationsForQml();
        QCOMPARE(rows.at(0).toMap().value("icon").toString(), QStringLiteral("file:///icons/my apps/%231.png"));
        QCOMPARE(rows.at(1).toMap().value("icon").toString(), QString());
        QCOMPARE(rows.at(0).toMap().value("selected").toBool(), false);
    }

    // With no application the header only alternates, and leaving writes nothing.
    void emptyList()
    {
        m_source->apps.clear();
        const auto controller = makeController();
        QCOMPARE(controller->headerText(), ProxyAppController::kDeselectAllText);
        controller->changeAllFilter();
        QCOMPARE(controller->headerText(), ProxyAppController::kSelectAllText);
        QVERIFY(controller->uniform());
        controller->changeAllFilter();
        QCOMPARE(controller->headerText(), ProxyAppController::kDeselectAllText);
        controller->switchFilter(0);
        awaitTask(controller->leave());
        QVERIFY(!QFile::exists(listPath()));
        QCOMPARE(m_left, 1);
    }

    // writeConfig without onlyIfChanged writes even an unchanged list, whole.
    void writeConfigAlways()
    {
        writeFile(listPath(), "/x/a\r\n");
        const auto controller = makeController();
        QVERIFY(!awaitTask(controller->writeConfig(true)));
        QVERIFY(awaitTask(controller->writeConfig()));
        QCOMPARE(fileBytes(listPath()), QByteArray("/x/a\r\n"));
    }

    // Leaving after a change renews a live connection once the file is written; without a
    // change, or toggled back, the connection is left alone. Requests while leaving do nothing.
    void leavingWhileConnected_data()
    {
        QTest::addColumn<QString>("sequence");
        QTest::addColumn<QStringList>("log");
        QTest::newRow("a toggle") << "0" << QStringList{"http:disconnect", "http:prepare", "http:connect ss://node all"};
        QTest::newRow("no toggle") << "" << QStringList();
        QTest::newRow("toggled back") << "0 0" << QStringList();
    }
    void leavingWhileConnected()
    {
        QFETCH(QString, sequence);
        connectVpn();
        const auto controller = makeController();
        run(*controller, sequence);
        auto leaving = controller->leave();
        QVERIFY(controller->leaving());
        controller->switchFilter(1);
        controller->changeAllFilter();
        awaitTask(controller->leave());
        awaitTask(std::move(leaving));
        QTEST(m_log, "log");
        QCOMPARE(m_left, 1);
        QTRY_VERIFY(m_vpn->isConnected());
        QCOMPARE(controller->applications().at(1).selected, false);
    }

    void leavingGone()
    {
        connectVpn();
        auto controller = makeController();
        controller->switchFilter(0);
        auto leaving = controller->leave();
        controller.reset();
        awaitTask(std::move(leaving));
        QCOMPARE(m_left, 0);
        QCOMPARE(fileBytes(listPath()), QByteArray("/x/a\r\n"));
    }

    void programOf_data()
    {
        QTest::addColumn<QString>("exec");
        QTest::addColumn<QString>("program");
        QTest::newRow("path and field code") << "/usr/bin/firefox %u" << "/usr/bin/firefox";
        QTest::newRow("name") << "gimp-2.10 %U" << "gimp-2.10";
        QTest::newRow("quoted with a space") << "\"/opt/My App/run\" --x %F" << "/opt/My App/run";
        QTest::newRow("escaped quote inside quotes") << "\"/opt/a\\\"b\" %f" << "/opt/a\"b";
        QTest::newRow("env and settings") << "env LANG=C GDK_BACKEND=x11 prog --flag %f" << "prog";
        QTest::newRow("env by path with an option") << "/usr/bin/env -i A=1 prog" << "prog";
        QTest::newRow("field code only") << "%k" << "";
        QTest::newRow("percent sign") << "a%%b" << "a%b";
        QTest::newRow("field code inside") << "ab%ic" << "abc";
        QTest::newRow("empty") << "" << "";
        QTest::newRow("spaces") << "   app   " << "app";
    }
    void programOf()
    {
        QFETCH(QString, exec);
        QTEST(DesktopEntries::programOf(exec), "program");
    }

    // The desktop entries of a private XDG data tree: shown entries whose program is found,
    // overridden by the user's own, with their names in the interface's language and icons.
    void desktopEntries()
    {
        const QString home = m_dir->filePath("home/share");
        const QString system = m_dir->filePath("system/share");
        const QString bin = m_dir->filePath("bin");
        for (const char *program : {"alpha", "beta", "gamma", "with space", "delta"})
            writeFile(bin + "/" + program, "#!/bin/sh\n", true);
        writeFile(bin + "/plain", "not executable\n");
        const QString apps = system + "/applications/";
        writeFile(apps + "alpha.desktop", "[Desktop Entry]\nType=Application\nName=Alpha\nName[zh_TW]=甲\n"
                                          "Exec=" + (bin + "/alpha").toUtf8() + " %U\nIcon=alpha\n"
                                          "[Desktop Action new]\nExec=/bin/false\n");
        writeFile(apps + "beta.desktop", "[Desktop Entry]\nType=Application\nName=Beta\nExec=beta --new-window %u\n"
                                         "Icon=" + (m_dir->filePath("beta.png")).toUtf8() + "\n");
        writeFile(apps + "gamma.desktop", "[Desktop Entry]\nType=Application\nName=Gamma\n"
                                          "Exec=env A=1 gamma %F\nIcon=missing\n");
        writeFile(apps + "sub/space.desktop", "[Desktop Entry]\nType=Application\nName=Space\n"
                                              "Exec=\"" + (bin + "/with space").toUtf8() + "\" %f\n");
        writeFile(apps + "hidden.desktop", "[Desktop Entry]\nType=Application\nName=Hidden\nExec=alpha\nHidden=true\n");
        writeFile(apps + "nodisplay.desktop", "[Desktop Entry]\nType=Application\nName=No\nExec=beta\nNoDisplay=true\n");
        writeFile(apps + "link.desktop", "[Desktop Entry]\nType=Link\nName=Link\nURL=https://example.com\n");
        writeFile(apps + "gone.desktop", "[Desktop Entry]\nType=Application\nName=Gone\nExec=no-such-program-here\n");
        writeFile(apps + "plain.desktop", "[Desktop Entry]\nType=Application\nName=Plain\nExec=" + (bin + "/plain").toUtf8() + "\n");
        writeFile(apps + "tryexec.desktop", "[Desktop Entry]\nType=Application\nName=Try\nTryExec=no-such-program-here\n"
                                            "Exec=alpha\n");
        writeFile(apps + "twice.desktop", "[Desktop Entry]\nType=Application\nName=Alpha again\nExec=alpha\n");
        writeFile(apps + "delta.desktop", "[Desktop Entry]\nType=Application\nName=Delta\nExec=delta\n");
        writeFile(apps + "override.desktop", "[Desktop Entry]\nType=Application\nName=System\nExec=delta\n");
        // The user's own entries come first: one replaces a system entry, one removes another.
        writeFile(home + "/applications/override.desktop",
                  "[Desktop Entry]\nType=Application\nName=Mine\nExec=" + (bin + "/gamma").toUtf8() + " --mine\n");
        writeFile(home + "/applications/delta.desktop", "[Desktop Entry]\nType=Application\nName=Delta\nExec=delta\nHidden=true\n");
        writeFile(system + "/icons/hicolor/48x48/apps/alpha.png", "png");
        writeFile(m_dir->filePath("beta.png"), "png");

        const QByteArray oldPath = qgetenv("PATH");
        qputenv("PATH", bin.toUtf8() + ":" + oldPath);
        qputenv("XDG_DATA_HOME", home.toUtf8());
        qputenv("XDG_DATA_DIRS", system.toUtf8());
        QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::TraditionalHanScript, QLocale::HongKong));
        const QList<ProxyApp> found = DesktopEntries().applications();
        QLocale::setDefault(QLocale::c());
        qputenv("PATH", oldPath);
        qunsetenv("XDG_DATA_HOME");
        qunsetenv("XDG_DATA_DIRS");

        const QList<ProxyApp> expected{
            {bin + "/beta", "Beta", m_dir->filePath("beta.png"), false},
            {bin + "/gamma", "Mine", "", false},
            {bin + "/with space", "Space", "", false},
            {bin + "/alpha", QStringLiteral("甲"), system + "/icons/hicolor/48x48/apps/alpha.png", false},
        };
        QCOMPARE(found, expected);
    }
};

QTEST_GUILESS_MAIN(TestProxyApp)
#include "tst_proxy_app.moc"
