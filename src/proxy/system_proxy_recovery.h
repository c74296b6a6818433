#pragma once
#include "platform/tool_output.h"

#include <QCoroTask>
#include <functional>

class HelperCommands;
class Shell;

// A client that died while connected (crash, kill, power cut) leaves the system proxy on a
// local port where nothing listens any more, and the computer without web access. At start-up
// this puts it back to direct connections.

// The system proxy or its PAC address points at 127.0.0.1 on a port of the system-proxy mode's range.
bool pointsAtLocalProxy(const ToolOutput::SysproxyStatus &status);

// Sets direct connections when the system proxy points at our range and no connection is up
// (connectionUp is asked again just before the change). True when it reset the proxy.
QCoro::Task<bool> resetStaleSystemProxy(Shell &shell, const HelperCommands &helpers, std::function<bool()> connectionUp);
