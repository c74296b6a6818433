#pragma once
#include <QString>

class ServiceRegistry;

// Registers the long-lived services in their fixed order. settingsDir overrides the
// per-user application-support directory (tests).
void initServices(ServiceRegistry &registry, const QString &settingsDir = {});

// The program's last step, after its event loop: a connection still up (or still coming up) is
// taken down, so the system proxy never points at a port nobody serves; then every service goes.
void stopServices(ServiceRegistry &registry);

// Clears what a client that died connected left behind: the system proxy on one of our local ports
// (the user's own setting, or direct connections, is put back), helpers still running and the
// transparent mode's recorded routes. Only for
// the one running client: another client's proxy and helpers are its own.
void repairAfterEarlierRun(ServiceRegistry &registry);

// Removes the keys that older releases wrote and nothing reads any more.
void cleanCachedSP(ServiceRegistry &registry);
