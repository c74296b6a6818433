#pragma once
#include "rpc/share_proxy.h"

#include <QCoroTask>
#include <QObject>

class PendingValue;
class ServiceRegistry;
class UserService;
struct KivoRpcContext;

// Behind the share screen: the user's own invitation code with what it has earned, the download
// address for the QR code and the invitation message to copy.
class ShareController : public QObject
{
    Q_OBJECT
    Q_PROPERTY(PendingValue *future READ future NOTIFY futureChanged)
    Q_PROPERTY(QString inviteCode READ inviteCode NOTIFY inviteCodeChanged)
    Q_PROPERTY(QString url READ url NOTIFY infoChanged)
    Q_PROPERTY(QString message READ message NOTIFY infoChanged)
    Q_PROPERTY(QString rules READ rules NOTIFY infoChanged)
    Q_PROPERTY(qint64 inviteUsers READ inviteUsers NOTIFY infoChanged)
    Q_PROPERTY(qint64 rewards READ rewards NOTIFY infoChanged)
public:
    static inline const QString kCodeCopied = QStringLiteral("邀請碼已複製");
    static inline const QString kLinkCopied = QStringLiteral("邀請連結已複製");

    struct Deps
    {
        const KivoRpcContext &rpc;
        UserService &users;
    };

    explicit ShareController(Deps deps, QObject *parent = nullptr);
    // From the registered services; null when one is missing.
    static ShareController *create(ServiceRegistry &registry);

    PendingValue *future() const { return m_future; }
    QString inviteCode() const;
    QString url() const { return m_info.url; }
    QString message() const { return m_info.message; }
    QString rules() const { return m_info.rules; }
    qint64 inviteUsers() const { return m_info.inviteUsers; }
    qint64 rewards() const { return m_info.rewards; }

    // The loader page's load. share.info has no cache option: forceRefresh changes nothing.
    Q_INVOKABLE PendingValue *load(bool forceRefresh);

    QCoro::Task<bool> _load();

signals:
    void futureChanged();
    void inviteCodeChanged();
    void infoChanged();

private:
    Deps m_deps;
    PendingValue *m_future = nullptr;
    ShareInfo m_info;
};
