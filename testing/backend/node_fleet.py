"""The demo nodes: each has its own port on the node host (127.0.0.1 unless --node-host says
otherwise) that answers the echo and tunnels to the one ss-server; node links name that port, by
the node host's address or by the name set with the link_server control."""

import demo_data
from node_link import make_link

NODE_ADDRESS = "127.0.0.1"
SS_METHOD = "aes-256-cfb"  # a stream cipher that ss-server offers and that is a ShadowsocksR method
DEFAULT_LINK_DURATION_S = 3600


class NodeFleet:
    def __init__(self, echo_ports, ss_port, ss_password, host=NODE_ADDRESS):
        self.host = host
        self.echo_ports = echo_ports  # node id -> port
        self.ss_port = ss_port
        self.ss_password = ss_password
        self.reset()

    def reset(self):
        self.link_duration_s = DEFAULT_LINK_DURATION_S
        self.no_ping = set()  # node ids whose acquire answer forbids pinging
        self.link_server = None  # a host name for the links in place of the address

    def node(self, node_id):
        return next((n for n in demo_data.NODES if n[0] == node_id), None)

    def wire(self, row, icon_url):
        node_id, type_, name, region, features, _colour, new, plan_type = row
        return {"id": node_id, "type": type_, "name": name, "region": region,
                "nodeId": node_id + demo_data.NODE_ID_OFFSET, "address": self.host,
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
        return make_link(self.link_server or self.host, self.echo_ports[row[0]], SS_METHOD, self.ss_password, row[2],
                         self.link_duration_s)

    def allow_ping(self, node_id):
        return node_id not in self.no_ping
