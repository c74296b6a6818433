#include "controllers/smart_url_edit_controller.h"

#include "app/api.h"
#include "app/notice_messenger.h"
#include "app/router.h"
#include "app/service_registry.h"
#include "controllers/smart_url_controller.h"
#include "models/smart_url.h"
#include "util/messenger.h"

SmartUrlEditController::SmartUrlEditController(Deps deps, const QVariantMap &args, QObject *parent)
    : QObject(parent), m_deps(std::move(deps)), m_rules(m_deps.rules)
{
    if (!m_rules)
        return;
    m_rules->setEditingStrategy(SmartUrl::kProxy);
    bool ok = false;
    const int index = args.value(QStringLiteral("index")).toInt(&ok);
    if (ok && index >= 0 && index < m_rules->rules().size()) {
        const SmartUrl &rule = m_rules->rules().at(index);
        m_index = index;
        m_domain = rule.domain;
        m_rules->setEditingStrategy(rule.strategy);
    }
}

SmartUrlEditController *SmartUrlEditController::create(ServiceRegistry &registry, int routeUid, const QVariantMap &args)
{
    const auto found = registry.findAll<SmartUrlController, NoticeMessenger, Api>();
    if (!found)
        return nullptr;
    auto &[rules, messenger, api] = *found;
    Router &router = api.router();
    return new SmartUrlEditController(
        {
            .rules = &rules,
            .messenger = messenger,
            .leave =
                [&router, routeUid] {
                    if (router.topUid() == routeUid)
                        router.pop();
                },
        },
        args);
}

void SmartUrlEditController::setBusy(bool busy)
{
    if (busy == m_busy)
        return;
    m_busy = busy;
    emit busyChanged();
}

QCoro::Task<bool> SmartUrlEditController::save(QString text)
{
    if (m_busy || !m_rules)
        co_return false;
    if (!SmartUrl::isValidDomain(text)) {
        m_deps.messenger.show(kInvalidText);
        co_return false;
    }
    // The files are written before the smart mode restarts, so that it reads the edit.
    m_rules->modify(m_index, m_rules->editingStrategy(), text);
    setBusy(true);
    const QPointer<SmartUrlEditController> self(this);
    co_await m_rules->applyToConnection();
    if (!self)
        co_return true;
    setBusy(false);
    if (m_deps.leave)
        m_deps.leave();
    co_return true;
}

QCoro::QmlTask SmartUrlEditController::confirm(const QString &text)
{
    return save(text);
}
