#pragma once
#include "controllers/ticket_form.h"

#include <QCoroQmlTask>

class TicketController;
struct KivoRpcContext;

// Behind the reply screen of one ticket. The reply goes through the detail screen's controller
// when that shows the same ticket (so that its conversation follows), else straight to the
// back end.
class ResponseTicketController : public TicketForm
{
    Q_OBJECT
    Q_PROPERTY(QString id READ id CONSTANT)
    Q_PROPERTY(int limit MEMBER kLimit CONSTANT)
public:
    static inline const QString kRefusal = QStringLiteral("未處理留言太多，無法提交新留言");
    static constexpr int kLimit = 500;
    // Between the reply going through and the notice, so the detail below has redrawn.
    static constexpr std::chrono::milliseconds kPause{100};

    // id: the route parameter ("0" when it was missing); detail: the detail screen's
    // controller, if there is one.
    ResponseTicketController(Deps deps, const KivoRpcContext &rpc, QString id,
                             std::function<TicketController *()> detail, QObject *parent = nullptr);

    QString id() const { return m_id; }

    // Sends the text as typed; resolves to whether the reply went through.
    Q_INVOKABLE QCoro::QmlTask submit(const QString &text);
    QCoro::Task<bool> _submit(const QString &text);

private:
    QCoro::Task<void> send(QString text);

    const KivoRpcContext &m_rpc;
    QString m_id;
    std::function<TicketController *()> m_detail;
};
