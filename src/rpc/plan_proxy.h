#pragma once
#include "models/plan.h"
#include "rpc/kivo_module.h"

#include <QList>
#include <QStringList>

// Module "plans" (version v2).
class PlanProxy : public KivoModule
{
public:
    explicit PlanProxy(const KivoRpcContext &context);

    QCoro::Task<QList<Plan>> list(std::optional<bool> forceRefresh = std::nullopt) const;
    // The plan comparison table: rows of cell texts.
    QCoro::Task<QList<QStringList>> compare() const;

    static QList<QStringList> compareTableFrom(const QJsonValue &result);
};
