#pragma once
#include <QByteArray>
#include <QString>
#include <functional>
#include <memory>

// What an update answer vouches for about its installer: the SHA-256 of the file (hex) and a
// detached Ed25519 signature over it (Base64). Either may be empty when the answer has none.
struct InstallerClaims
{
    QString sha256;
    QString signature;
};

// Decides whether a downloaded installer may be opened. Fails closed: a missing, malformed or
// mismatching proof refuses the file.
class InstallerVerifier
{
public:
    virtual ~InstallerVerifier() = default;
    virtual bool verify(const QString &path, const InstallerClaims &claims) const = 0;
};

// Where the operating system has no signature check of its own (Linux): the file's SHA-256 must
// equal the one delivered with the update answer (over the pinned API channel), and, when a
// publisher key is configured, the signature must verify with it.
class DigestVerifier : public InstallerVerifier
{
public:
    // publicKey: the raw 32-byte Ed25519 key; empty when the build configures none.
    explicit DigestVerifier(QByteArray publicKey = QByteArray());
    bool verify(const QString &path, const InstallerClaims &claims) const override;

private:
    QByteArray m_publicKey;
};

// The operating system's signature check (Windows Authenticode): trusted, and signed by the
// configured publisher.
class AuthenticodeVerifier : public InstallerVerifier
{
public:
    struct Trust
    {
        bool trusted = false; // the system's trust check passed
        QString signer;       // the signing certificate's subject name
    };
    using TrustCheck = std::function<Trust(const QString &path)>;

    // publisher: the signer's name the build expects; trust: the system's check (fake in tests).
    AuthenticodeVerifier(QString publisher, TrustCheck trust);
    bool verify(const QString &path, const InstallerClaims &claims) const override;

private:
    QString m_publisher;
    TrustCheck m_trust;
};
