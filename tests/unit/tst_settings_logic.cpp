// The settings screens' own rules: what a typed SOCKS port is, and which address other devices
// of the local network are shown.
#include "controllers/socks_port_controller.h"
#include "platform/lan_address.h"

#include <QtTest>

class TestSettingsLogic : public QObject
{
    Q_OBJECT

private slots:
    // Any text ends in one of the two notices or a valid port.
    void portText_data()
    {
        QTest::addColumn<bool>("automatic");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("port");
        QTest::addColumn<QString>("notice");
        const QString invalid = SocksPortController::kInvalidText;
        const QString range = SocksPortController::kRangeText;
        QTest::newRow("automatic ignores the text") << true << "12a" << 0 << "";
        QTest::newRow("lowest") << false << "1024" << 1024 << "";
        QTest::newRow("highest") << false << "65535" << 65535 << "";
        QTest::newRow("surrounding spaces") << false << " 1080 " << 1080 << "";
        QTest::newRow("leading zeros") << false << "01080" << 1080 << "";
        QTest::newRow("below") << false << "1023" << 0 << range;
        QTest::newRow("above") << false << "65536" << 0 << range;
        QTest::newRow("negative") << false << "-1" << 0 << range;
        QTest::newRow("zero") << false << "0" << 0 << range;
        QTest::newRow("too long for any integer") << false << "99999999999999999999" << 0 << range;
        QTest::newRow("empty") << false << "" << 0 << invalid;
        QTest::newRow("spaces only") << false << "   " << 0 << invalid;
        QTest::newRow("trailing letter") << false << "12a" << 0 << invalid;
        QTest::newRow("two numbers") << false << "80 80" << 0 << invalid;
        QTest::newRow("hexadecimal") << false << "0x50" << 0 << invalid;
        QTest::newRow("decimal point") << false << "1080.0" << 0 << invalid;
        QTest::newRow("sign alone") << false << "-" << 0 << invalid;
        QTest::newRow("full-width digits") << false << "１０８０" << 0 << invalid;
    }
    void portText()
    {
        QFETCH(bool, automatic);
        QFETCH(QString, text);
        const SocksPortController::Choice choice = SocksPortController::validate(automatic, text);
        QTEST(choice.port, "port");
        QTEST(choice.notice, "notice");
    }

    void lanAddress_data()
    {
        QTest::addColumn<QStringList>("addresses");
        QTest::addColumn<QString>("shown");
        QTest::newRow("none") << QStringList{} << "";
        QTest::newRow("loopback and link-local only") << QStringList{"127.0.0.1", "169.254.3.4"} << "";
        QTest::newRow("IPv6 only") << QStringList{"fe80::1", "2001:db8::5"} << "";
        QTest::newRow("private wins over global") << QStringList{"203.0.113.7", "192.168.1.20"} << "192.168.1.20";
        QTest::newRow("first private") << QStringList{"10.1.2.3", "172.16.0.9"} << "10.1.2.3";
        QTest::newRow("global when no private") << QStringList{"127.0.0.1", "203.0.113.7"} << "203.0.113.7";
    }
    void lanAddress()
    {
        QFETCH(QStringList, addresses);
        QList<QHostAddress> parsed;
        for (const QString &address : addresses)
            parsed << QHostAddress(address);
        QTEST(pickLanAddress(parsed), "shown");
    }
};

QTEST_GUILESS_MAIN(TestSettingsLogic)
#include "tst_settings_logic.moc"
