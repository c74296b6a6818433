#pragma once
#include <QCoroTask>
#include <functional>

class SystemTools;

// A client that could not stop its helpers (killed outright before they ended with it, or a
// platform where they do not) leaves them running, kv-ss-local with a SOCKS5 port into the node
// open. At start-up this ends the long-running helpers of the proxy folder, with what they left
// behind, while no connection is up (connectionUp is asked before each helper). Answers how many
// helper images had processes to end.
QCoro::Task<int> endStrayHelpers(SystemTools &tools, std::function<bool()> connectionUp);
