#pragma once
#include <QString>

class ServiceRegistry;

// Registers the long-lived services in their fixed order. settingsDir overrides the
// per-user application-support directory (tests).
void initServices(ServiceRegistry &registry, const QString &settingsDir = {});

// Puts a system proxy that a client which died connected left on one of our local ports back to
// direct connections. Only for the one running client: another one's proxy is that client's own.
void repairStaleSystemProxy(ServiceRegistry &registry);

// Removes the keys that older releases wrote and nothing reads any more.
void cleanCachedSP(ServiceRegistry &registry);
