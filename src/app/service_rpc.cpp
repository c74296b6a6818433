#include "app/service_rpc.h"

#include "util/network_error.h"
#include "rpc/kivo_dio.h"
#include "services/session_service.h"
#include "util/app_info.h"

ServiceRpc::ServiceRpc(AppInfo &appInfo, const SessionService &session)
    : QObject(&appInfo), m_jrpc([] {
          KivoDio *dio = KivoDio::instance();
          if (!dio)
              throw NetworkError(NetworkError::Kind::Other, QStringLiteral("the API transport has not started"));
          return dio->get();
      }),
      m_context{m_jrpc, appInfo, {[&session] { return session.id(); }, [&session] { return session.token(); }}}
{
}
