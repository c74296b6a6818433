#pragma once
#include "controllers/ticket_form.h"

#include <QCoroQmlTask>
#include <QList>
#include <QVariantList>

struct KivoRpcContext;

// Behind the new-ticket screen: the ticket types offered and the submission, after which the
// ticket list (when its screen is open) loads afresh.
class CreateTicketController : public TicketForm
{
    Q_OBJECT
    Q_PROPERTY(QVariantList types READ types CONSTANT)
    Q_PROPERTY(int titleLimit MEMBER kTitleLimit CONSTANT)
    Q_PROPERTY(int contentLimit MEMBER kContentLimit CONSTANT)
public:
    static inline const QString kRefusal = QStringLiteral("未處理問題太多，無法提交新問題");
    static constexpr int kTitleLimit = 32;
    static constexpr int kContentLimit = 500;

    struct Type
    {
        QString label;
        int value; // what the back end gets
    };
    // In the order offered; the first is chosen at first.
    static const QList<Type> kTypes;

    // reloadList: the list screen's forced load, when that screen is open.
    CreateTicketController(Deps deps, const KivoRpcContext &rpc, std::function<void()> reloadList,
                           QObject *parent = nullptr);

    // {"label", "value"} per type.
    QVariantList types() const;

    // Sends the texts as typed; resolves to whether the ticket was created.
    Q_INVOKABLE QCoro::QmlTask submit(int type, const QString &title, const QString &content);
    QCoro::Task<bool> _submit(int type, const QString &title, const QString &content);

private:
    const KivoRpcContext &m_rpc;
    std::function<void()> m_reloadList;
};
