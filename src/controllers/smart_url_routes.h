#pragma once
#include "app/route_table.h"

// The routes of the custom-rule screens: the list, the editor (argument index: the rule to
// edit) and the strategy chooser. The editor and the chooser work on the list's controller;
// opened without the list below them, they read the rules for themselves.
namespace SmartUrlRoutes {
RouteDef list();
RouteDef edit();
RouteDef strategy();
} // namespace SmartUrlRoutes
