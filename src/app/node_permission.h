#pragma once
#include "util/node.h"

class AppAlertDialog;
class Router;
class UserService;

struct NodePermissionContext
{
    const UserService &users;
    AppAlertDialog &alerts;
    Router &router;
};

// Whether the user's current plan (or the stored copy) may use node. When not, answers false
// at once and shows why; confirming opens the plans screen that resolves it.
bool checkNodePermission(const std::optional<Node> &node, const NodePermissionContext &context);
