#pragma once
#include <QString>

class ServiceRegistry;

// Registers the long-lived services in their fixed order. settingsDir overrides the
// per-user application-support directory (tests).
void initServices(ServiceRegistry &registry, const QString &settingsDir = {});

// Removes the keys that older releases wrote and nothing reads any more.
void cleanCachedSP(ServiceRegistry &registry);
