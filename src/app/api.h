#pragma once
#include "util/network_error.h"
#include "rpc/jrpc_error.h"

#include <QCoroTask>
#include <QObject>
#include <QStringList>
#include <functional>
#include <optional>
#include <type_traits>

class Messenger;
class Router;
class ServiceRegistry;
class SessionService;
class SettingService;

namespace ApiDetail {
template <class T> struct Guarded { using type = std::optional<T>; };
template <class T> struct Guarded<std::optional<T>> { using type = std::optional<T>; };
template <> struct Guarded<void> { using type = bool; };

template <class Action> using Result = typename std::invoke_result_t<Action &>::value_type;
// What a guard gives back: the action's result (none after a handled failure); nested guards
// do not nest optionals; a void action gives whether it completed.
template <class Action> using GuardedResult = typename Guarded<Result<Action>>::type;

// Awaits the action and gives its result in the guarded form.
template <class Action> QCoro::Task<GuardedResult<Action>> awaitGuarded(Action &action)
{
    if constexpr (std::is_void_v<Result<Action>>) {
        co_await action();
        co_return true;
    } else {
        co_return co_await action();
    }
}
} // namespace ApiDetail

// How screens run remote calls: failures become the standard notices, an expired session
// ends in a logout. Parts that logging out touches beyond the session come in as hooks.
class Api : public QObject
{
    Q_OBJECT
public:
    static inline const QString kSessionExpiredText = QStringLiteral("登錄已失效");
    // Registered permanently; dropped on sign-in and logout so /home starts afresh.
    static const QStringList kHomeControllers;

    struct LogoutHooks
    {
        std::function<bool()> vpnActive;                 // the VPN state is not disconnected
        std::function<QCoro::Task<void>()> disconnectVpn; // VpnService.disconnect()
        std::function<QCoro::Task<void>()> forgetNode;    // NodeService.setCurrent(none)
    };

    Api(ServiceRegistry &registry, Router &router, Messenger &messenger, SettingService &settings,
        SessionService &session, LogoutHooks hooks, QObject *parent = nullptr);

    // Runs action (a callable returning a QCoro::Task). A JrpcError shows the service-error
    // notice, a network error the network-error notice (neither when silent); both give none.
    // Anything else is passed on.
    template <class Action> QCoro::Task<ApiDetail::GuardedResult<Action>> requestGuard(Action action, bool silent = false)
    {
        try {
            co_return co_await ApiDetail::awaitGuarded(action);
        } catch (const JrpcError &) {
            if (!silent)
                showServiceError();
        } catch (const NetworkError &) {
            if (!silent)
                showNetworkError();
        }
        co_return ApiDetail::GuardedResult<Action>{};
    }

    // Runs action; an expired session (-401) starts sessionLogout() and gives none.
    // Anything else is passed on.
    template <class Action> QCoro::Task<ApiDetail::GuardedResult<Action>> sessionGuard(Action action)
    {
        try {
            co_return co_await ApiDetail::awaitGuarded(action);
        } catch (const JrpcError &e) {
            if (e.code() != JrpcError::kSessionExpired)
                throw;
            startSessionLogout();
        }
        co_return ApiDetail::GuardedResult<Action>{};
    }

    // Ends the session locally and returns to /welcome (with the notice unless silent).
    QCoro::Task<void> sessionLogout(bool silent = false);
    void cleanController();
    // The window's navigation, for the controllers the route bindings make.
    Router &router() const { return m_router; }

private:
    void showServiceError();
    void showNetworkError();
    void startSessionLogout();

    ServiceRegistry &m_registry;
    Router &m_router;
    Messenger &m_messenger;
    SettingService &m_settings;
    SessionService &m_session;
    LogoutHooks m_hooks;
};
