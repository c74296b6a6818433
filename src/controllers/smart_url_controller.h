#pragma once
#include "models/smart_url.h"
#include "util/lifecycle.h"

#include <QCoroQmlTask>
#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QVariantList>
#include <array>

class PendingValue;
class ServiceRegistry;
class VpnService;

// The custom smart-proxy rules behind the rule screens: one list ordered by strategy (direct
// rules first, each strategy in the order added), kept in the two rule files the PAC server
// reads, the strategy being edited, and the list's selection mode for deleting.
class SmartUrlController : public QObject, public Lifecycle
{
    Q_OBJECT
    // Each rule as {domain, strategy}, in list order.
    Q_PROPERTY(QVariantList rules READ rulesForQml NOTIFY rulesChanged)
    Q_PROPERTY(int editingStrategy READ editingStrategy WRITE setEditingStrategy NOTIFY editingStrategyChanged)
    Q_PROPERTY(bool selecting READ selecting NOTIFY selectionChanged)
    // The selected positions, ascending.
    Q_PROPERTY(QVariantList selected READ selectedForQml NOTIFY selectionChanged)
public:
    struct Deps
    {
        // Where the rule files live: the directory the PAC server reads.
        QString directory;
        VpnService &vpn;
    };

    explicit SmartUrlController(Deps deps, QObject *parent = nullptr);
    // Built from the registered services; null when one is missing.
    static SmartUrlController *create(ServiceRegistry &registry);

    const QList<SmartUrl> &rules() const { return m_rules; }
    QVariantList rulesForQml() const;

    // Reads both files into the list; the value is whether the list holds a rule. Lines that are
    // no rule are logged and stay out; their file is copied aside before it is first rewritten.
    Q_INVOKABLE PendingValue *load();
    // Adds (index -1) or changes the rule at index and rewrites the files; false when nothing
    // changed (no such position, or the same rule).
    bool modify(int index, int strategy, const QString &domain);
    // Removes the rules at these positions (repeats and positions outside the list are ignored)
    // and rewrites the files; whether anything was removed.
    bool deleteAt(const QList<int> &indices);
    // Writes both files from the list, each replaced in one step.
    void syncToFile();

    int editingStrategy() const { return m_editingStrategy; }
    void setEditingStrategy(int strategy);

    bool selecting() const { return m_selecting; }
    QList<int> selected() const { return m_selected; }
    QVariantList selectedForQml() const;
    // Selection mode with the rule at position selected.
    Q_INVOKABLE void startSelection(int position);
    Q_INVOKABLE void toggleSelected(int position);
    // Leaves selection mode without deleting.
    Q_INVOKABLE void endSelection();
    // Deletes the selected rules, leaves selection mode and, when something was removed, has a
    // live smart mode read the files again.
    QCoro::Task<> deleteSelected();
    // Has a live smart mode read the files again. One restart at a time: files written while one
    // runs (it may have read them already) get another after it.
    QCoro::Task<> applyToConnection();
    Q_INVOKABLE QCoro::QmlTask confirmDelete();

signals:
    void rulesChanged();
    void editingStrategyChanged();
    void selectionChanged();

private:
    QString filePath(int strategy) const;
    void writeFile(int strategy);

    Deps m_deps;
    QList<SmartUrl> m_rules;
    // Per strategy: the file held lines that are no rule; keep a copy before replacing it.
    std::array<bool, 2> m_keepAside{false, false};
    int m_editingStrategy = SmartUrl::kProxy;
    bool m_selecting = false;
    QList<int> m_selected;
    bool m_applying = false;
    bool m_applyAgain = false;
};
