#pragma once
#include "util/lifecycle.h"

#include <QCoroQmlTask>
#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantMap>
#include <functional>

class Messenger;
class ServiceRegistry;
class SmartUrlController;

// Behind the rule editor: a new rule, or the rule at the route's `index`, saved through the
// rule list's controller; a live smart mode then reads the files again before the editor leaves.
class SmartUrlEditController : public QObject, public Lifecycle
{
    Q_OBJECT
    Q_PROPERTY(bool isNew READ isNew CONSTANT)
    // The domain the field starts with, whole even when longer than the editor takes.
    Q_PROPERTY(QString domain READ domain CONSTANT)
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)
public:
    static inline const QString kInvalidText = QStringLiteral("請輸入有效域名");

    struct Deps
    {
        SmartUrlController *rules; // the list's, which may leave first
        Messenger &messenger;
        // Leaves the editor.
        std::function<void()> leave;
    };

    // args: the route's arguments; an `index` that is a position of the list edits that rule.
    // Sets the list's editing strategy: the rule's, or proxy for a new rule.
    SmartUrlEditController(Deps deps, const QVariantMap &args, QObject *parent = nullptr);
    // Built from the registered services for the route instance routeUid; null when one is missing.
    static SmartUrlEditController *create(ServiceRegistry &registry, int routeUid, const QVariantMap &args);

    bool isNew() const { return m_index < 0; }
    QString domain() const { return m_domain; }
    bool busy() const { return m_busy; }

    // Validates text and saves it with the editing strategy; false when the editor stays
    // (a notice was shown, or a save is under way).
    QCoro::Task<bool> save(QString text);
    Q_INVOKABLE QCoro::QmlTask confirm(const QString &text);

signals:
    void busyChanged();

private:
    void setBusy(bool busy);

    Deps m_deps;
    QPointer<SmartUrlController> m_rules;
    int m_index = -1;
    QString m_domain;
    bool m_busy = false;
};
