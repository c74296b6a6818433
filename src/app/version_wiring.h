#pragma once

class ServiceRegistry;
class UrlLauncher;

// Installs the update checker's factory: every checker (the home screen's, the about page's)
// asks through the screens' remote-call context, downloads through a fresh client with the
// secure transport and verifies with the build's publisher key.
void installVersionCheck(ServiceRegistry &registry, UrlLauncher &launcher);
