#pragma once
#include <QByteArray>
#include <QString>
#include <optional>

// AES-256-CTR with PKCS#7 padding; output is Base64(IV || ciphertext) with a fresh random IV.
class KivoAES
{
public:
    // key: 32 ASCII characters, the raw 256-bit key.
    explicit KivoAES(QByteArray key);

    std::optional<QString> encrypt(const QString &text) const;
    std::optional<QString> decrypt(const QString &base64) const;

    // Exposed for known-vector tests: encryption with a caller-chosen IV.
    std::optional<QString> encryptWithIv(const QString &text, const QByteArray &iv) const;

private:
    QByteArray m_key;
};
