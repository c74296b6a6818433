#pragma once
#include <QCoroTask>
#include <chrono>

class VpnService;

// Takes the connection down on the way out. A connect or disconnect under way is let finish first
// (for at most limit): a disconnect does nothing while connecting, and ending then would leave
// helpers running and the system proxy pointing at them.
QCoro::Task<void> disconnectWhenSettled(VpnService &vpn, std::chrono::milliseconds limit = std::chrono::seconds(10));
