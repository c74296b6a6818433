#pragma once
#include "util/lifecycle.h"

#include <QObject>
#include <QString>
#include <optional>

class SettingService;

// The login session: the signed-in (or last signed-in) user's id and the session token.
// The token is a bearer secret, so it is kept encrypted in the settings store.
class SessionService : public QObject, public Lifecycle
{
    Q_OBJECT
    Q_PROPERTY(qint64 id READ id NOTIFY idChanged)
    Q_PROPERTY(QString token READ token NOTIFY tokenChanged)
    Q_PROPERTY(bool isLogged READ isLogged NOTIFY tokenChanged)
public:
    static SessionService *init(SettingService &settings);

    qint64 id() const { return m_id; }
    const QString &token() const { return m_token; }
    bool isLogged() const { return !m_token.isEmpty(); }

    // Keeps the previous id when none is given.
    void setToken(const QString &token, std::optional<qint64> id = std::nullopt);
    // Signs out; the id of the last user stays.
    void clearToken();

signals:
    void idChanged();
    void tokenChanged();

private:
    explicit SessionService(SettingService &settings);
    void load();
    void save();

    SettingService &m_settings;
    qint64 m_id = 0;
    QString m_token;
};
