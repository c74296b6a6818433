#pragma once
#include <QCoroTask>
#include <functional>

class RouteLedger;
class SystemTools;

// A client that died while the transparent mode was up leaves the node's and the API servers'
// host routes in the table, and perhaps its helpers running. At start-up, while no connection is
// up (connectionUp is asked before each step), this ends the helpers (endStrayHelpers) and then
// deletes the routes the ledger recorded. Answers how many routes it deleted.
QCoro::Task<int> resetStaleTunnel(SystemTools &tools, RouteLedger &ledger, std::function<bool()> connectionUp);
