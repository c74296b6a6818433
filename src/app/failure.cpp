#include "app/failure.h"

#include "util/network_error.h"
#include "rpc/jrpc_error.h"

FailureKind classifyFailure(const std::exception_ptr &failure)
{
    if (!failure)
        return FailureKind::Unknown;
    try {
        std::rethrow_exception(failure);
    } catch (const NetworkError &) {
        return FailureKind::Network;
    } catch (const JrpcError &e) {
        return e.code() == JrpcError::kSessionExpired ? FailureKind::SessionExpired : FailureKind::Service;
    } catch (...) {
        return FailureKind::Unknown;
    }
}
