"""Module nodes: the node list, the recommended node and node links, checked against the plan."""

import demo_data
from api_error import ApiError
from rpc_registry import rpc


def allowed(plan, node_type, now):
    """The same rules the client applies before connecting."""
    if plan is None or not plan.in_force(now):
        return False
    if node_type in (1, 2) and plan.type not in (1, 2, 4):
        return False
    if node_type == 3 and plan.type not in (2, 4):
        return False
    if node_type in (2, 3) and plan.quota > 0 and plan.used >= plan.quota:
        return False
    return True


def _recommended(call):
    plan = call.user.current_plan(call.store.now())
    usable = [n for n in demo_data.NODES if allowed(plan, n[1], call.store.now())
              and (n[7] != 4 or (plan is not None and plan.type == 4))]
    # Prefer the best class the plan allows: trial and premium users get the fastest lines.
    return max(usable, key=lambda n: (n[1], -n[0]), default=None)


@rpc("nodes", "list", versions=("v2",))
def node_list(call):
    return call.nodes.groups(call.url)


@rpc("nodes", "recommended", versions=("v2",))
def recommended(call):
    row = _recommended(call)
    return {} if row is None else call.nodes.wire(row, call.url)


@rpc("nodes", "acquire", versions=("v2",))
def acquire(call):
    node_id, inode_id = call.params.int("node_id"), call.params.int("inode_id")
    if node_id == 0:
        row = _recommended(call)
        if row is None:
            raise ApiError(-403, "套餐不可使用此線路")
    else:
        row = call.nodes.node(node_id)
        if row is None or inode_id != node_id + demo_data.NODE_ID_OFFSET:
            raise ApiError(-404, "線路不存在")
        if not allowed(call.user.current_plan(call.store.now()), row[1], call.store.now()):
            raise ApiError(-403, "套餐不可使用此線路")
    return {"uri": call.nodes.link(row), "allowPing": call.nodes.allow_ping(row[0])}
