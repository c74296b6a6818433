#pragma once
#include "util/lifecycle.h"

#include <QCoroQmlTask>
#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>

class Messenger;
class ServiceRegistry;
class SettingsController;
class VpnService;

// Behind the SOCKS port screen: automatic or a custom port, checked and saved through the
// settings controller; a change reconnects a live connection.
class SocksPortController : public QObject, public Lifecycle
{
    Q_OBJECT
    Q_PROPERTY(bool automatic READ automatic WRITE setAutomatic NOTIFY automaticChanged)
    Q_PROPERTY(QString portText READ portText WRITE setPortText NOTIFY portTextChanged)
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)
public:
    static inline const QString kInvalidText = QStringLiteral("無效的自定義端口");
    static inline const QString kRangeText = QStringLiteral("自定義端口範圍：1024～65535");
    static constexpr int kMinPort = 1024;
    static constexpr int kMaxPort = 65535;

    struct Deps
    {
        SettingsController *settings; // ends at logout, perhaps before this screen
        VpnService &vpn;
        Messenger &messenger;
        // Leaves the screen.
        std::function<void()> leave;
        // Whether kv-ss-local could listen on the port (on all interfaces when shared with the
        // local network, else on loopback).
        std::function<bool(int port, bool allInterfaces)> portFree;
    };

    // A valid choice (0 = automatic) or the notice that rejects it.
    struct Choice
    {
        int port = 0;
        QString notice;
    };
    static Choice validate(bool automatic, const QString &text);

    explicit SocksPortController(Deps deps, QObject *parent = nullptr);
    // Built from the registered services for the route instance routeUid; null when one is missing.
    static SocksPortController *create(ServiceRegistry &registry, int routeUid);

    bool automatic() const { return m_automatic; }
    void setAutomatic(bool automatic);
    QString portText() const { return m_portText; }
    void setPortText(const QString &text);
    bool busy() const { return m_busy; }

    // Validates and saves; false when the screen stays (a notice was shown, or a save is under way).
    QCoro::Task<bool> save();
    Q_INVOKABLE QCoro::QmlTask confirm();

signals:
    void automaticChanged();
    void portTextChanged();
    void busyChanged();

private:
    void setBusy(bool busy);

    Deps m_deps;
    QPointer<SettingsController> m_settings;
    bool m_automatic = true;
    QString m_portText;
    bool m_busy = false;
};
