#pragma once

class Messenger;
class Router;
class ServiceRegistry;

// Connects the call guards, the loader's logout and the image relay to the services once the
// window's navigation and notices exist. Registers `Api` permanently.
void wireApi(ServiceRegistry &registry, Router &router, Messenger &messenger);
