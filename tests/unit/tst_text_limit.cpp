// Cutting typed text to a field's limit: what the edit inserted gives way, the rest stays, and a
// character outside the basic plane is never cut in half.
#include "util/text_limit.h"

#include <QtTest>

namespace {
const QString kEmoji = QString::fromUtf8("\xF0\x9F\x98\x80"); // one character, two UTF-16 halves
}

class TestTextLimit : public QObject
{
    Q_OBJECT
private slots:
    void length_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("length");
        QTest::newRow("empty") << QString() << 0;
        QTest::newRow("chinese") << QStringLiteral("問題描述") << 4;
        QTest::newRow("pair counts once") << (QStringLiteral("a") + kEmoji + QStringLiteral("b")) << 3;
        QTest::newRow("lone half counts once") << QString(QChar(0xD83D)) << 1;
    }
    void length()
    {
        QFETCH(QString, text);
        QFETCH(int, length);
        QCOMPARE(TextLimit::length(text), length);
    }

    void fit_data()
    {
        QTest::addColumn<QString>("previous");
        QTest::addColumn<QString>("current");
        QTest::addColumn<int>("limit");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("cursor");
        const QString full32(32, QLatin1Char('a'));
        QTest::newRow("within the limit") << "abc" << "abcd" << 4 << "abcd" << -1;
        QTest::newRow("a 33rd character is refused")
            << full32 << (QString(16, 'a') + 'x' + QString(16, 'a')) << 32 << full32 << 16;
        QTest::newRow("a paste of 600 keeps its first 500")
            << QString() << (QString(500, 'p') + QString(100, 'q')) << 500 << QString(500, 'p') << 500;
        QTest::newRow("a paste in the middle is cut, the end stays") << "ab" << "a1234567b" << 5 << "a123b" << 4;
        QTest::newRow("a selection replaced by a longer text") << "abcde" << "aXYZWVe" << 5 << "aXYZe" << 4;
        QTest::newRow("repeated characters") << "aa" << "aaa" << 2 << "aa" << 2;
        QTest::newRow("a pair fits whole") << "a" << ("a" + kEmoji + kEmoji) << 2 << ("a" + kEmoji) << 3;
        QTest::newRow("a pair at the limit is not halved")
            << (QString(4, 'a') + kEmoji) << (QString(4, 'a') + kEmoji + kEmoji) << 5 << (QString(4, 'a') + kEmoji) << 6;
        QTest::newRow("a pair typed before a pair that shares its first half")
            << kEmoji << (QString::fromUtf8("\xF0\x9F\x98\x81") + kEmoji) << 1 << kEmoji << 0;
        QTest::newRow("already too long: the beginning stays") << "abcdef" << "abcdefg" << 3 << "abc" << 3;
    }
    void fit()
    {
        QFETCH(QString, previous);
        QFETCH(QString, current);
        QFETCH(int, limit);
        QFETCH(QString, text);
        QFETCH(int, cursor);
        const TextLimit::Fitted fitted = TextLimit::fit(previous, current, limit);
        QCOMPARE(fitted.text, text);
        QCOMPARE(fitted.cursor, cursor);
        QVERIFY(TextLimit::length(fitted.text) <= limit);
        QVERIFY(fitted.text.isEmpty() || !fitted.text.back().isHighSurrogate());
    }
};

QTEST_APPLESS_MAIN(TestTextLimit)
#include "tst_text_limit.moc"
