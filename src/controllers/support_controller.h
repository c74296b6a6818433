#pragma once
#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantMap>
#include <functional>
#include <QtQml/qqmlregistration.h>

class HomeController;
class PendingValue;
class SettingService;
class UserService;
struct ControllerContext;
struct KivoRpcContext;

// Behind the support screen: the operator's contacts as the back end announces them (or, when it
// cannot be reached, as last stored), and which of the optional entries the screen shows.
class SupportController : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the route binding")
    Q_PROPERTY(PendingValue *future READ future NOTIFY futureChanged)
    Q_PROPERTY(QString officialUrl READ officialUrl NOTIFY contactsChanged)
    Q_PROPERTY(QString groupUrl READ groupUrl NOTIFY contactsChanged)
    Q_PROPERTY(QString email READ email NOTIFY contactsChanged)
    Q_PROPERTY(bool onlineEnabled READ onlineEnabled NOTIFY contactsChanged)
    Q_PROPERTY(QString mailLink READ mailLink NOTIFY contactsChanged)
    // The online service's entry: enabled, and a screen for it exists in this build.
    Q_PROPERTY(bool onlineShown READ onlineShown NOTIFY contactsChanged)
    Q_PROPERTY(bool networkTestShown READ networkTestShown NOTIFY networkTestShownChanged)
public:
    static inline const QString kOnlineRoute = QStringLiteral("/support/online");
    // The network test needs a ping target and two downloads.
    static constexpr int kNetworkTestTargets = 3;

    struct Contacts
    {
        QString officialUrl;
        QString groupUrl;
        QString email;
        bool onlineEnabled = false;

        // From a support answer; a missing key counts as empty (or false).
        static Contacts fromAnswer(const QVariantMap &answer);
        // The stored copies; absent ones count as empty (or false).
        static Contacts stored(const SettingService &settings);
        void store(SettingService &settings) const;
        bool operator==(const Contacts &) const = default;
    };

    struct Deps
    {
        const KivoRpcContext &rpc;
        SettingService &settings;
        UserService &users;
        QPointer<HomeController> home; // null: the network test is not offered
        std::function<bool(const QString &route)> routeExists;
    };

    explicit SupportController(Deps deps, QObject *parent = nullptr);
    // With the application's route table.
    static SupportController *create(const ControllerContext &context, HomeController *home);

    PendingValue *future() const { return m_future; }
    QString officialUrl() const { return m_contacts.officialUrl; }
    QString groupUrl() const { return m_contacts.groupUrl; }
    QString email() const { return m_contacts.email; }
    bool onlineEnabled() const { return m_contacts.onlineEnabled; }
    QString mailLink() const;
    bool onlineShown() const;
    bool networkTestShown() const;

    // The loader page's load; the support answer is cached briefly, so nothing is forced.
    Q_INVOKABLE PendingValue *load(bool force);
    QCoro::Task<bool> _load();

signals:
    void futureChanged();
    void contactsChanged();
    void networkTestShownChanged();

private:
    Deps m_deps;
    Contacts m_contacts;
    PendingValue *m_future = nullptr;
};
