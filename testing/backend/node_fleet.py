"""The demo nodes: each has its own port on 127.0.0.1 that answers the echo and tunnels to the one
ss-server; node links name that port."""

import demo_data
from node_link import make_link

NODE_ADDRESS = "127.0.0.1"
SS_METHOD = "aes-256-cfb"  # a stream cipher that ss-server offers and that is a ShadowsocksR method
DEFAULT_LINK_DURATION_S = 3600


class NodeFleet:
    def __init__(self, echo_ports, ss_port, ss_password):
        self.echo_ports = echo_ports  # node id -> port
        self.ss_port = ss_port
        self.ss_password = ss_password
        self.reset()

    def reset(self):
        self.link_duration_s = DEFAULT_LINK_DURATION_S
        self.no_ping = set()  # node ids whose acquire answer forbids pinging

    def node(self, node_id):
        return next((n for n in demo_data.NODES if n[0] == node_id), None)

    def wire(self, row, icon_url):
        node_id, type_, name, region, features, _colour, new, plan_type = row
        return {"id": node_id, "type": type_, "name": name, "region": region,
                "nodeId": node_id + demo_data.NODE_ID_OFFSET, "address": NODE_ADDRESS,
                "port": self.echo_ports.get(node_id, 0), "features": features,
                "iconUri": icon_url(f"/images/node_{node_id}.png"), "new": new,
                "planType": plan_type}

    def groups(self, icon_url):
        groups = []
        for group in demo_data.GROUP_ORDER:
            items = [self.wire(n, icon_url) for n in demo_data.NODES
                     if group == demo_data.GROUP_ORDER[0] or n[3] == group]
            groups.append({"name": group, "items": items})
        return groups

    def link(self, row):
        return make_link(NODE_ADDRESS, self.echo_ports[row[0]], SS_METHOD, self.ss_password, row[2],
                         self.link_duration_s)

    def allow_ping(self, node_id):
        return node_id not in self.no_ping
