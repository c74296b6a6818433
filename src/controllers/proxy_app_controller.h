#pragma once
#include "models/proxy_app.h"
#include "util/lifecycle.h"

#include <QCoroQmlTask>
#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QSet>
#include <QStringList>
#include <QVariantList>
#include <chrono>
#include <functional>
#include <memory>

class ApplicationSource;
class PendingValue;
class ServiceRegistry;
class VpnService;

// Behind the per-application list: which applications the list file appFilter.list names.
// A listed (selected) application is one kept out of the proxy, so a row's box is checked while
// the application is not listed. The file is written when the screen leaves after a change, and
// a live connection is then renewed to pick it up.
class ProxyAppController : public QObject, public Lifecycle
{
    Q_OBJECT
    // Each application as {id, name, icon (an image address, or empty), selected}, in display order.
    Q_PROPERTY(QVariantList applications READ applicationsForQml NOTIFY applicationsChanged)
    // The selection the header's action turns away from.
    Q_PROPERTY(bool allFlag READ allFlag NOTIFY headerChanged)
    // Every application's selection equals the all flag.
    Q_PROPERTY(bool uniform READ uniform NOTIFY headerChanged)
    Q_PROPERTY(QString headerText READ headerText NOTIFY headerChanged)
    Q_PROPERTY(HeaderBox headerBox READ headerBox NOTIFY headerChanged)
    Q_PROPERTY(bool leaving READ leaving NOTIFY leavingChanged)
public:
    static inline const QString kFileName = QStringLiteral("appFilter.list");
    static inline const QString kSelectAllText = QStringLiteral("全部選取");
    static inline const QString kDeselectAllText = QStringLiteral("取消全部選取");
    static constexpr std::chrono::milliseconds kSettle{100};

    enum class HeaderBox { Empty, Checked, Indeterminate };
    Q_ENUM(HeaderBox)

    struct Deps
    {
        std::shared_ptr<const ApplicationSource> source;
        VpnService &vpn;
        // Where appFilter.list lives.
        QString directory;
        // Leaves the screen.
        std::function<void()> leave;
        // The pause after writing, before a connection is renewed.
        std::chrono::milliseconds settle = kSettle;
    };

    explicit ProxyAppController(Deps deps, QObject *parent = nullptr);
    // Built from the registered services for the route instance routeUid; null when one is missing.
    static ProxyAppController *create(ServiceRegistry &registry, int routeUid);

    const QList<ProxyApp> &applications() const { return m_apps; }
    QVariantList applicationsForQml() const;
    bool allFlag() const { return m_allFlag; }
    bool uniform() const { return m_uniform; }
    QString headerText() const { return m_allFlag ? kSelectAllText : kDeselectAllText; }
    HeaderBox headerBox() const;
    bool leaving() const { return m_leaving; }
    QString filePath() const;

    // Lists the applications, those the file names selected; the value is whether there is any.
    Q_INVOKABLE PendingValue *load();
    // The header's action: every application whose selection equals the all flag is toggled.
    Q_INVOKABLE void changeAllFilter();
    // Toggles the application at position.
    Q_INVOKABLE void switchFilter(int position);
    // Writes the file (unless onlyIfChanged and nothing changed), then waits the settle time;
    // whether it wrote (a failed write is logged).
    QCoro::Task<bool> writeConfig(bool onlyIfChanged = false);
    // The screen's back request: the file written when something changed and a live
    // connection renewed, then the screen leaves. Requests while leaving are ignored.
    QCoro::Task<> leave();
    Q_INVOKABLE QCoro::QmlTask requestLeave();

signals:
    void applicationsChanged();
    void headerChanged();
    void leavingChanged();

private:
    void toggle(int position);
    // The all flag follows the rows: when none equals it, it turns; uniform is recomputed.
    void settleHeader();

    Deps m_deps;
    QList<ProxyApp> m_apps;
    QSet<int> m_changed;      // positions toggled an odd number of times
    QStringList m_unlisted;   // names of the file that no application here has, kept as they are
    bool m_allFlag = false;
    bool m_uniform = true;
    bool m_leaving = false;
};
