#include "util/aes.h"

#include <QRandomGenerator>
#include <QStringDecoder>
#include <openssl/evp.h>
#include <memory>

namespace {
constexpr int kBlock = 16;

std::optional<QByteArray> aesCtr(const QByteArray &key, const QByteArray &iv, const QByteArray &in)
{
    if (key.size() != 32 || iv.size() != kBlock)
        return std::nullopt;
    std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> ctx(EVP_CIPHER_CTX_new(), EVP_CIPHER_CTX_free);
    if (!ctx)
        return std::nullopt;
    // CTR is symmetric: the same call encrypts and decrypts.
    if (EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_ctr(), nullptr,
                           reinterpret_cast<const unsigned char *>(key.constData()),
                           reinterpret_cast<const unsigned char *>(iv.constData())) != 1)
        return std::nullopt;
    QByteArray out(in.size(), Qt::Uninitialized);
    int len = 0;
    if (EVP_EncryptUpdate(ctx.get(), reinterpret_cast<unsigned char *>(out.data()), &len,
                          reinterpret_cast<const unsigned char *>(in.constData()), int(in.size())) != 1)
        return std::nullopt;
    int tail = 0;
    if (EVP_EncryptFinal_ex(ctx.get(), reinterpret_cast<unsigned char *>(out.data()) + len, &tail) != 1)
        return std::nullopt;
    out.resize(len + tail);
    return out;
}
} // namespace

KivoAES::KivoAES(QByteArray key) : m_key(std::move(key)) {}

std::optional<QString> KivoAES::encrypt(const QString &text) const
{
    QByteArray iv(kBlock, Qt::Uninitialized);
    QRandomGenerator::system()->generate(reinterpret_cast<quint32 *>(iv.data()),
                                         reinterpret_cast<quint32 *>(iv.data() + kBlock));
    return encryptWithIv(text, iv);
}

std::optional<QString> KivoAES::encryptWithIv(const QString &text, const QByteArray &iv) const
{
    QByteArray plain = text.toUtf8();
    const int pad = kBlock - int(plain.size() % kBlock);
    plain.append(QByteArray(pad, char(pad)));
    const auto cipher = aesCtr(m_key, iv, plain);
    if (!cipher)
        return std::nullopt;
    return QString::fromLatin1((iv + *cipher).toBase64());
}

std::optional<QString> KivoAES::decrypt(const QString &base64) const
{
    const auto decoded = QByteArray::fromBase64Encoding(base64.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded || base64.isEmpty())
        return std::nullopt;
    const QByteArray &bytes = *decoded;
    if (bytes.size() < 2 * kBlock || bytes.size() % kBlock != 0)
        return std::nullopt;
    const auto plain = aesCtr(m_key, bytes.left(kBlock), bytes.mid(kBlock));
    if (!plain)
        return std::nullopt;
    const int pad = static_cast<unsigned char>(plain->back());
    if (pad < 1 || pad > kBlock)
        return std::nullopt;
    for (int i = plain->size() - pad; i < plain->size(); ++i) {
        if (static_cast<unsigned char>(plain->at(i)) != pad)
            return std::nullopt;
    }
    // Only UTF-8 text is ever encrypted: anything else is a value written with another key or
    // garbled, which passed the padding check by chance.
    QStringDecoder utf8(QStringConverter::Utf8);
    const QString text = utf8(plain->left(plain->size() - pad));
    if (utf8.hasError())
        return std::nullopt;
    return text;
}
