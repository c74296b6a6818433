#pragma once

class ServiceRegistry;

// The controllers of the welcome, login and home routes, made from the registered services.
// Nothing is made when a service is missing (a registry without the application's services).
void bindWelcomeController(ServiceRegistry &registry, int routeUid);
void bindLoginController(ServiceRegistry &registry, int routeUid);
// Permanent: they outlive the route and are dropped on sign-in and logout.
void bindHomeControllers(ServiceRegistry &registry);
