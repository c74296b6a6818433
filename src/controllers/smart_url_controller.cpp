#include "controllers/smart_url_controller.h"

#include "app/pending_value.h"
#include "app/service_registry.h"
#include "models/smart_url_file.h"
#include "services/setting_service.h"
#include "services/vpn_service.h"
#include "util/atomic_file.h"
#include "util/logger.h"

#include <QFile>
#include <QPointer>
#include <algorithm>

namespace {
const QString kBackupSuffix = QStringLiteral(".bak");
}

SmartUrlController::SmartUrlController(Deps deps, QObject *parent) : QObject(parent), m_deps(std::move(deps)) {}

SmartUrlController *SmartUrlController::create(ServiceRegistry &registry)
{
    const auto found = registry.findAll<SettingService, VpnService>();
    if (!found)
        return nullptr;
    auto &[settings, vpn] = *found;
    return new SmartUrlController({.directory = settings.directory(), .vpn = vpn});
}

QVariantList SmartUrlController::rulesForQml() const
{
    QVariantList list;
    for (const SmartUrl &rule : m_rules)
        list.append(QVariantMap{{QStringLiteral("domain"), rule.domain}, {QStringLiteral("strategy"), rule.strategy}});
    return list;
}

QString SmartUrlController::filePath(int strategy) const
{
    return SmartUrlFile::path(m_deps.directory, strategy);
}

PendingValue *SmartUrlController::load()
{
    m_rules.clear();
    for (const int strategy : {SmartUrl::kDirect, SmartUrl::kProxy}) {
        const SmartUrlFile::Contents contents = SmartUrlFile::read(filePath(strategy));
        for (const QString &domain : contents.domains)
            m_rules.append(SmartUrl{strategy, domain});
        m_keepAside[strategy] = !contents.dropped.isEmpty();
        if (!contents.dropped.isEmpty())
            qCWarning(lcApp).noquote() << "custom rules left out, no rule:" << filePath(strategy) << contents.dropped;
    }
    emit rulesChanged();
    auto *pending = new PendingValue(this);
    pending->resolve(!m_rules.isEmpty());
    return pending;
}

bool SmartUrlController::modify(int index, int strategy, const QString &domain)
{
    if (index < -1 || index >= m_rules.size() || (strategy != SmartUrl::kDirect && strategy != SmartUrl::kProxy))
        return false;
    const SmartUrl rule{strategy, domain};
    if (index >= 0 && m_rules.at(index) == rule)
        return false;
    if (index >= 0 && m_rules.at(index).strategy == strategy) {
        m_rules[index] = rule;
    } else {
        if (index >= 0)
            m_rules.removeAt(index);
        const auto before = std::find_if(m_rules.begin(), m_rules.end(),
                                         [strategy](const SmartUrl &r) { return r.strategy > strategy; });
        m_rules.insert(before, rule);
    }
    emit rulesChanged();
    syncToFile();
    return true;
}

bool SmartUrlController::deleteAt(const QList<int> &indices)
{
    QList<int> positions;
    for (const int index : indices) {
        if (index >= 0 && index < m_rules.size())
            positions.append(index);
    }
    // Descending and each once, so that no removal shifts a position still to be removed.
    std::sort(positions.begin(), positions.end(), std::greater<>());
    positions.erase(std::unique(positions.begin(), positions.end()), positions.end());
    if (positions.isEmpty())
        return false;
    for (const int index : std::as_const(positions))
        m_rules.removeAt(index);
    emit rulesChanged();
    syncToFile();
    return true;
}

void SmartUrlController::syncToFile()
{
    writeFile(SmartUrl::kDirect);
    writeFile(SmartUrl::kProxy);
}

void SmartUrlController::writeFile(int strategy)
{
    const QString path = filePath(strategy);
    if (m_keepAside[strategy]) {
        // The lines left out exist nowhere else.
        QFile original(path);
        if (!original.open(QIODevice::ReadOnly) || !writeAtomically(path + kBackupSuffix, original.readAll())) {
            qCWarning(lcApp).noquote() << "custom rules not written: no copy of" << path;
            return;
        }
        m_keepAside[strategy] = false;
    }
    QStringList domains;
    for (const SmartUrl &rule : std::as_const(m_rules)) {
        if (rule.strategy == strategy)
            domains.append(rule.domain);
    }
    QString error;
    if (!writeAtomically(path, SmartUrlFile::format(domains), std::nullopt, &error))
        qCWarning(lcApp).noquote() << "custom rules not written:" << path << error;
}

void SmartUrlController::setEditingStrategy(int strategy)
{
    if (strategy == m_editingStrategy || (strategy != SmartUrl::kDirect && strategy != SmartUrl::kProxy))
        return;
    m_editingStrategy = strategy;
    emit editingStrategyChanged();
}

QVariantList SmartUrlController::selectedForQml() const
{
    QVariantList list;
    for (const int position : m_selected)
        list.append(position);
    return list;
}

void SmartUrlController::startSelection(int position)
{
    if (m_selecting || position < 0 || position >= m_rules.size())
        return;
    m_selecting = true;
    m_selected = {position};
    emit selectionChanged();
}

void SmartUrlController::toggleSelected(int position)
{
    if (!m_selecting || position < 0 || position >= m_rules.size())
        return;
    if (!m_selected.removeOne(position)) {
        m_selected.append(position);
        std::sort(m_selected.begin(), m_selected.end());
    }
    emit selectionChanged();
}

void SmartUrlController::endSelection()
{
    if (!m_selecting)
        return;
    m_selecting = false;
    m_selected.clear();
    emit selectionChanged();
}

QCoro::Task<> SmartUrlController::deleteSelected()
{
    const QList<int> positions = m_selected;
    endSelection();
    if (positions.isEmpty() || !deleteAt(positions))
        co_return;
    co_await applyToConnection();
}

QCoro::Task<> SmartUrlController::applyToConnection()
{
    if (m_applying) {
        m_applyAgain = true;
        co_return;
    }
    const QPointer<SmartUrlController> self(this);
    VpnService &vpn = m_deps.vpn;
    m_applying = true;
    do {
        m_applyAgain = false;
        co_await vpn.resetSmartMode();
        if (!self)
            co_return;
    } while (m_applyAgain);
    m_applying = false;
}

QCoro::QmlTask SmartUrlController::confirmDelete()
{
    return deleteSelected();
}
