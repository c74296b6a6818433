#include "services/session_service.h"

#include "util/setting_keys.h"
#include "services/setting_service.h"

SessionService *SessionService::init(SettingService &settings)
{
    auto *session = new SessionService(settings);
    session->load();
    return session;
}

SessionService::SessionService(SettingService &settings) : m_settings(settings) {}

void SessionService::setToken(const QString &token, std::optional<qint64> id)
{
    if (id && *id != m_id) {
        m_id = *id;
        emit idChanged();
    }
    if (token != m_token) {
        m_token = token;
        emit tokenChanged();
    }
    save();
}

void SessionService::clearToken()
{
    setToken(QString());
}

void SessionService::load()
{
    m_id = m_settings.getInt(SettingKeys::id).value_or(0);
    m_token = m_settings.getCryptString(SettingKeys::token).value_or(QString());
    // Older files kept the token in the clear: move it under encryption once.
    if (const auto plain = m_settings.getString(SettingKeys::token)) {
        if (!m_settings.getCryptString(SettingKeys::token)) {
            m_token = *plain;
            m_settings.setCryptString(SettingKeys::token, *plain);
        }
        m_settings.remove(SettingKeys::token);
    }
}

void SessionService::save()
{
    m_settings.setInt(SettingKeys::id, m_id);
    m_settings.setCryptString(SettingKeys::token, m_token);
}
