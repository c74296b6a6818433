// appFilter.list as kv-tun2socks reads it: line endings, limits, bad bytes, and symbolic links
// resolved so that an entry compares with a process's executable.
#include "app_filter.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using Entries = std::vector<std::string>;
Q_DECLARE_METATYPE(Entries)

class TestAppFilter : public QObject
{
    Q_OBJECT
private slots:
    void parse_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<Entries>("entries");
        QTest::addColumn<int>("skipped");
        const Entries two{"/usr/bin/curl", "/opt/應用 程式/run"};
        QTest::newRow("CR LF") << QByteArray("/usr/bin/curl\r\n/opt/應用 程式/run\r\n") << two << 0;
        QTest::newRow("LF, last line unterminated") << QByteArray("/usr/bin/curl\n/opt/應用 程式/run") << two << 0;
        QTest::newRow("blank lines ignored") << QByteArray("\r\n\r\n/usr/bin/curl\n\n\r\n/opt/應用 程式/run\r\n\r\n") << two
                                             << 0;
        QTest::newRow("empty file") << QByteArray() << Entries{} << 0;
        QTest::newRow("invalid UTF-8 skipped") << QByteArray("/usr/bin/\xff\xfe\r\n/usr/bin/curl\r\n") << Entries{"/usr/bin/curl"}
                                               << 1;
        QTest::newRow("overlong UTF-8 skipped") << QByteArray("/a\xc0\xaf\n/usr/bin/curl\n") << Entries{"/usr/bin/curl"} << 1;
        QTest::newRow("cut-short UTF-8 skipped") << QByteArray("/a\xe6\x87\n/usr/bin/curl\n") << Entries{"/usr/bin/curl"} << 1;
        QTest::newRow("surrogate skipped") << QByteArray("/a\xed\xa0\x80\n") << Entries{} << 1;
        QTest::newRow("relative path skipped") << QByteArray("curl\r\n./curl\r\n/usr/bin/curl\r\n") << Entries{"/usr/bin/curl"} << 2;
        QTest::newRow("NUL inside skipped") << QByteArray("/usr/bin/cu\0rl\n", 15) << Entries{} << 1;
        QTest::newRow("a line of 4096 bytes kept, 4097 skipped")
            << QByteArray("/" + QByteArray(4095, 'a') + "\r\n/" + QByteArray(4096, 'b') + "\r\n")
            << Entries{"/" + std::string(4095, 'a')} << 1;
        QByteArray many;
        Entries first;
        for (int i = 0; i < 4097; ++i) {
            many += "/bin/app" + QByteArray::number(i) + "\r\n";
            if (i < 4096)
                first.push_back("/bin/app" + std::to_string(i));
        }
        QTest::newRow("4097 entries: the first 4096 apply") << many << first << 0;
        QTest::newRow("garbage bytes") << QByteArray("\x00\x01\x02\xff\r\r\n\x80", 8) << Entries{} << 2;
    }
    void parse()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(Entries, entries);
        QFETCH(int, skipped);
        const appfilter::Parsed parsed = appfilter::parse(std::string_view(bytes.constData(), size_t(bytes.size())));
        QCOMPARE(parsed.entries, entries);
        QCOMPARE(int(parsed.skipped), skipped);
    }

    void loadResolvesLinks()
    {
        QTemporaryDir dir;
        const QString program = dir.filePath("copy of curl");
        QFile(program).open(QIODevice::WriteOnly);
        QVERIFY(QFile::link(program, dir.filePath("link")));
        const QString list = dir.filePath("appFilter.list");
        QFile file(list);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write((dir.filePath("link") + "\r\n/no/such/program\r\n").toUtf8());
        file.close();
        const auto loaded = appfilter::load(list.toLocal8Bit().constData());
        const std::unordered_set<std::string> expected{QFileInfo(program).canonicalFilePath().toStdString(),
                                                      "/no/such/program"};
        QVERIFY(loaded == expected);
    }

    void absentOrNoFileIsEmpty_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("absent") << "missing.list";
        QTest::newRow("a directory") << ".";
    }
    void absentOrNoFileIsEmpty()
    {
        QFETCH(QString, name);
        QTemporaryDir dir;
        QVERIFY(appfilter::load(dir.filePath(name).toLocal8Bit().constData()).empty());
    }
};

QTEST_GUILESS_MAIN(TestAppFilter)
#include "tst_app_filter.moc"
