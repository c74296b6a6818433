#include "platform/installer_verifier.h"

#include <QCryptographicHash>
#include <QTemporaryDir>
#include <QTest>
#include <openssl/evp.h>

namespace {
// An Ed25519 key pair of the test's own.
struct TestKey
{
    TestKey()
    {
        std::unique_ptr<EVP_PKEY_CTX, decltype(&EVP_PKEY_CTX_free)> ctx(EVP_PKEY_CTX_new_id(EVP_PKEY_ED25519, nullptr),
                                                                          EVP_PKEY_CTX_free);
        EVP_PKEY *made = nullptr;
        if (ctx && EVP_PKEY_keygen_init(ctx.get()) == 1 && EVP_PKEY_keygen(ctx.get(), &made) == 1)
            key.reset(made);
    }
    QByteArray publicKey() const
    {
        QByteArray raw(32, '\0');
        size_t size = size_t(raw.size());
        EVP_PKEY_get_raw_public_key(key.get(), reinterpret_cast<uchar *>(raw.data()), &size);
        return raw;
    }
    QByteArray sign(const QByteArray &data) const
    {
        std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(), EVP_MD_CTX_free);
        QByteArray signature(64, '\0');
        size_t size = size_t(signature.size());
        EVP_DigestSignInit(ctx.get(), nullptr, nullptr, nullptr, key.get());
        EVP_DigestSign(ctx.get(), reinterpret_cast<uchar *>(signature.data()), &size,
                       reinterpret_cast<const uchar *>(data.constData()), size_t(data.size()));
        return signature;
    }
    std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key{nullptr, EVP_PKEY_free};
};
} // namespace

class TestInstallerVerifier : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    TestKey m_key;

    QString write(const QByteArray &bytes)
    {
        const QString path = m_dir.filePath(QStringLiteral("app.deb"));
        QFile file(path);
        file.open(QIODevice::WriteOnly | QIODevice::Truncate);
        file.write(bytes);
        return path;
    }

private slots:
    void digestAndSignature_data()
    {
        QTest::addColumn<bool>("withKey");
        QTest::addColumn<QByteArray>("onDisk");
        QTest::addColumn<QString>("sha256");
        QTest::addColumn<QString>("signature");
        QTest::addColumn<bool>("accepted");

        const QByteArray file = QByteArray("installer ") + QByteArray(70000, 'x');
        const QString hash = QString::fromLatin1(QCryptographicHash::hash(file, QCryptographicHash::Sha256).toHex());
        const QByteArray signature = m_key.sign(file);
        const QString sig = QString::fromLatin1(signature.toBase64());
        QByteArray wrongByte = file;
        wrongByte[5] = 'X';
        QByteArray flipped = signature;
        flipped[10] = char(flipped[10] ^ 1);

        QTest::newRow("hash only, no key configured") << false << file << hash << "" << true;
        QTest::newRow("hash in capitals") << false << file << hash.toUpper() << "" << true;
        QTest::newRow("hash and signature") << true << file << hash << sig << true;
        QTest::newRow("a wrong byte") << true << wrongByte << hash << sig << false;
        QTest::newRow("a wrong byte, no key") << false << wrongByte << hash << "" << false;
        QTest::newRow("wrong hash") << false << file << QString(64, u'0') << "" << false;
        QTest::newRow("missing hash") << false << file << "" << "" << false;
        QTest::newRow("truncated hash") << false << file << hash.left(63) << "" << false;
        QTest::newRow("non-hex hash") << false << file << QStringLiteral("zz") + hash.mid(2) << "" << false;
        QTest::newRow("hash with spaces") << false << file << hash.left(32) + QLatin1Char(' ') + hash.mid(32) << "" << false;
        QTest::newRow("bad signature") << true << file << hash << QString::fromLatin1(flipped.toBase64()) << false;
        QTest::newRow("truncated signature")
            << true << file << hash << QString::fromLatin1(signature.left(60).toBase64()) << false;
        QTest::newRow("non-Base64 signature") << true << file << hash << sig.left(3) + QLatin1Char('*') + sig.mid(4) << false;
        QTest::newRow("missing signature") << true << file << hash << "" << false;
        QTest::newRow("empty file") << false << QByteArray() << QString::fromLatin1(
                                           QCryptographicHash::hash({}, QCryptographicHash::Sha256).toHex())
                                    << "" << false;
    }
    void digestAndSignature()
    {
        QFETCH(bool, withKey);
        QFETCH(QByteArray, onDisk);
        QFETCH(QString, sha256);
        QFETCH(QString, signature);
        QFETCH(bool, accepted);
        QVERIFY(m_key.key);
        const DigestVerifier verifier(withKey ? m_key.publicKey() : QByteArray());
        QCOMPARE(verifier.verify(write(onDisk), {sha256, signature}), accepted);
    }

    void missingFileOrBadKeyRefused()
    {
        const QByteArray file("x");
        const QString hash = QString::fromLatin1(QCryptographicHash::hash(file, QCryptographicHash::Sha256).toHex());
        QVERIFY(!DigestVerifier().verify(m_dir.filePath(QStringLiteral("missing.deb")), {hash, {}}));
        // A key of the wrong length is no key at all: nothing it could vouch for passes.
        const QString path = write(file);
        QVERIFY(!DigestVerifier(QByteArray(31, 'k')).verify(path, {hash, QString::fromLatin1(m_key.sign(file).toBase64())}));
    }

    void authenticodeDecision_data()
    {
        QTest::addColumn<QString>("publisher");
        QTest::addColumn<bool>("trusted");
        QTest::addColumn<QString>("signer");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("trusted, our publisher") << "Kivo Ltd" << true << "Kivo Ltd" << true;
        QTest::newRow("trusted, another publisher") << "Kivo Ltd" << true << "Someone Else" << false;
        QTest::newRow("trusted, name differs in case") << "Kivo Ltd" << true << "kivo ltd" << false;
        QTest::newRow("untrusted, our name") << "Kivo Ltd" << false << "Kivo Ltd" << false;
        QTest::newRow("no publisher configured") << "" << true << "" << false;
    }
    void authenticodeDecision()
    {
        QFETCH(QString, publisher);
        QFETCH(bool, trusted);
        QFETCH(QString, signer);
        QFETCH(bool, accepted);
        const QString path = write("MZ");
        QStringList asked;
        const AuthenticodeVerifier verifier(publisher, [&](const QString &file) {
            asked << file;
            return AuthenticodeVerifier::Trust{trusted, signer};
        });
        QCOMPARE(verifier.verify(path, {}), accepted);
        if (!publisher.isEmpty())
            QCOMPARE(asked, QStringList{path});
    }
};

QTEST_MAIN(TestInstallerVerifier)
#include "tst_installer_verifier.moc"
