#include "util/aes.h"

#include <QtTest>

class TestKivoAes : public QObject
{
    Q_OBJECT
    const KivoAES aes{QByteArray("kivo-dev-settings-key-0123456789")};

private slots:
    // Vectors computed once with `openssl enc -aes-256-ctr -nopad` over the PKCS#7-padded text.
    void knownVector_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("iv");
        QTest::addColumn<QString>("expected");
        QTest::newRow("short text") << "hello kivo" << QByteArray::fromHex("000102030405060708090a0b0c0d0e0f")
                                    << "AAECAwQFBgcICQoLDA0OD8sR1e3Vzo8RQ9weUngEHjg=";
        // A full block gets a whole block of padding; the all-ones IV wraps the counter.
        QTest::newRow("full block, counter wraps")
            << "0123456789abcdef" << QByteArray(16, '\xff')
            << "/////////////////////+yB51RMnLhePLgOTJtEQbm1iGYbrBP0i+B68WXTpeS1";
    }
    void knownVector()
    {
        QFETCH(QString, text);
        QFETCH(QByteArray, iv);
        QFETCH(QString, expected);
        QCOMPARE(aes.encryptWithIv(text, iv), std::optional(expected));
        QCOMPARE(aes.decrypt(expected), std::optional(text));
    }

    void freshIvEachTime()
    {
        const QString text = QStringLiteral("權杖 token ✓");
        const auto a = aes.encrypt(text);
        const auto b = aes.encrypt(text);
        QVERIFY(a && b);
        QVERIFY(*a != *b);
        QCOMPARE(aes.decrypt(*a), std::optional(text));
        QCOMPARE(aes.decrypt(*b), std::optional(text));
    }

    void rejectsBadInput_data()
    {
        QTest::addColumn<QString>("input");
        QTest::newRow("empty") << "";
        QTest::newRow("not base64") << "@@@@not base64@@@@";
        QTest::newRow("iv only") << QString::fromLatin1(QByteArray(16, 'a').toBase64());
        QTest::newRow("ragged length") << QString::fromLatin1(QByteArray(40, 'a').toBase64());
        // Decrypts to bytes whose last one is not valid padding.
        QTest::newRow("bad padding") << QString::fromLatin1(QByteArray(32, 'a').toBase64());
        // Valid padding, but the first byte flipped from 'a' to 0xFF, which UTF-8 never uses:
        // what a value written with another key decrypts to now and then.
        QByteArray garbled = QByteArray::fromBase64(
            aes.encryptWithIv(QString(15, u'a'), QByteArray::fromHex("000102030405060708090a0b0c0d0e0f"))->toLatin1());
        garbled[16] = char(garbled[16] ^ ('a' ^ 0xFF));
        QTest::newRow("not UTF-8 text") << QString::fromLatin1(garbled.toBase64());
    }
    void rejectsBadInput()
    {
        QFETCH(QString, input);
        QCOMPARE(aes.decrypt(input), std::nullopt);
    }

    void wrongKeyDoesNotDecrypt()
    {
        const KivoAES other(QByteArray("another-key-another-key-01234567"));
        const auto cipher = aes.encrypt(QStringLiteral("secret"));
        QVERIFY(cipher);
        QVERIFY(other.decrypt(*cipher) != std::optional(QStringLiteral("secret")));
    }
};

QTEST_GUILESS_MAIN(TestKivoAes)
#include "tst_kivo_aes.moc"
