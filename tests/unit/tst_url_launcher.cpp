// The desktop's link handler: found where Qt's own search looks, and with none, opening a link
// fails without Qt's warning, which would name the link (a payment page's may carry a token).
#include "platform/url_launcher.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

class TestUrlLauncher : public QObject
{
    Q_OBJECT
    QTemporaryDir m_bin;
    QByteArray m_path;

    void program(const QString &name)
    {
        QFile file(m_bin.filePath(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("#!/bin/sh\nexit 0\n");
        file.close();
        QVERIFY(file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    }

private slots:
    void init()
    {
        m_path = qgetenv("PATH");
        qputenv("PATH", QFile::encodeName(m_bin.path()));
        qunsetenv("BROWSER");
        qunsetenv("DEFAULT_BROWSER");
        for (const QString &name : QDir(m_bin.path()).entryList(QDir::Files))
            QFile::remove(m_bin.filePath(name));
    }
    void cleanup() { qputenv("PATH", m_path); }

    void handler_data()
    {
        QTest::addColumn<QString>("variable");
        QTest::addColumn<QString>("program");
        QTest::addColumn<bool>("found");
        QTest::newRow("nothing") << "" << "" << false;
        QTest::newRow("BROWSER") << "BROWSER" << "" << true;
        QTest::newRow("DEFAULT_BROWSER") << "DEFAULT_BROWSER" << "" << true;
        QTest::newRow("xdg-open") << "" << "xdg-open" << true;
        QTest::newRow("a browser") << "" << "firefox" << true;
        QTest::newRow("another program") << "" << "curl" << false;
    }
    void handler()
    {
        QFETCH(QString, variable);
        QFETCH(QString, program);
        QFETCH(bool, found);
        if (!variable.isEmpty())
            qputenv(variable.toLatin1(), "/usr/bin/true");
        if (!program.isEmpty())
            this->program(program);
        DesktopUrlLauncher launcher;
        QCOMPARE(launcher.canLaunch(QUrl(QStringLiteral("https://pay.example.com/KV1?sign=s3cr3t"))), found);
    }

    void noHandlerLogsNothing()
    {
        QTest::failOnWarning(QRegularExpression(QStringLiteral(".")));
        DesktopUrlLauncher launcher;
        QVERIFY(!launcher.launch(QUrl(QStringLiteral("https://pay.example.com/KV1?sign=s3cr3t"))));
    }
};

QTEST_MAIN(TestUrlLauncher)
#include "tst_url_launcher.moc"
