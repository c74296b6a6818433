#pragma once
#include "app/route_table.h"

#include <functional>

class ServiceRegistry;
struct KivoRpcContext;

// The routes of the ticket screens, each bound to its own route instance: list, new ticket,
// detail (parameter id, argument runOnClose: the list's TicketsController, which then loads
// afresh after a change) and reply (parameter id). Nothing is made while a service the
// controllers need is missing.
namespace TicketRoutes {
// Where the controllers' remote calls go; the application's own by default.
using RpcSource = std::function<const KivoRpcContext *(ServiceRegistry &)>;

RouteDef list(RpcSource rpc = nullptr);
RouteDef create(RpcSource rpc = nullptr);
RouteDef detail(RpcSource rpc = nullptr);
RouteDef response(RpcSource rpc = nullptr);
} // namespace TicketRoutes
