#include "platform/installer_verifier.h"

#include <QCryptographicHash>
#include <QFile>
#include <QRegularExpression>
#include <openssl/crypto.h>
#include <openssl/evp.h>

namespace {
constexpr qsizetype kEd25519KeySize = 32;
constexpr qsizetype kEd25519SignatureSize = 64;

std::optional<QByteArray> strictHex(const QString &text)
{
    static const QRegularExpression hex(QStringLiteral("^[0-9a-fA-F]{64}$"));
    if (!hex.match(text).hasMatch())
        return std::nullopt;
    return QByteArray::fromHex(text.toLatin1());
}

std::optional<QByteArray> strictBase64(const QString &text)
{
    const auto decoded = QByteArray::fromBase64Encoding(text.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded || text.isEmpty())
        return std::nullopt;
    return *decoded;
}

bool verifyEd25519(const QByteArray &key, const QByteArray &signature, const uchar *data, qint64 size)
{
    std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> pkey(
        EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr, reinterpret_cast<const uchar *>(key.constData()),
                                    size_t(key.size())),
        EVP_PKEY_free);
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(), EVP_MD_CTX_free);
    if (!pkey || !ctx || EVP_DigestVerifyInit(ctx.get(), nullptr, nullptr, nullptr, pkey.get()) != 1)
        return false;
    return EVP_DigestVerify(ctx.get(), reinterpret_cast<const uchar *>(signature.constData()), size_t(signature.size()),
                            data, size_t(size)) == 1;
}
} // namespace

DigestVerifier::DigestVerifier(QByteArray publicKey) : m_publicKey(std::move(publicKey)) {}

bool DigestVerifier::verify(const QString &path, const InstallerClaims &claims) const
{
    const std::optional<QByteArray> expected = strictHex(claims.sha256);
    if (!expected)
        return false;
    std::optional<QByteArray> signature;
    if (!m_publicKey.isEmpty()) {
        signature = strictBase64(claims.signature);
        if (m_publicKey.size() != kEd25519KeySize || !signature || signature->size() != kEd25519SignatureSize)
            return false;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() == 0)
        return false;
    // Mapped, not read: the signature covers the whole file in one pass.
    const uchar *data = file.map(0, file.size());
    if (!data)
        return false;
    const QByteArray digest = QCryptographicHash::hash(
        QByteArrayView(reinterpret_cast<const char *>(data), file.size()), QCryptographicHash::Sha256);
    if (CRYPTO_memcmp(digest.constData(), expected->constData(), size_t(digest.size())) != 0)
        return false;
    return !signature || verifyEd25519(m_publicKey, *signature, data, file.size());
}

AuthenticodeVerifier::AuthenticodeVerifier(QString publisher, TrustCheck trust)
    : m_publisher(std::move(publisher)), m_trust(std::move(trust))
{
}

bool AuthenticodeVerifier::verify(const QString &path, const InstallerClaims &) const
{
    // Without a configured publisher any validly signed program would pass: refuse.
    if (m_publisher.isEmpty() || !m_trust || !QFile::exists(path))
        return false;
    const Trust trust = m_trust(path);
    return trust.trusted && trust.signer == m_publisher;
}
