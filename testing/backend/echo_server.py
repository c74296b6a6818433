"""Node fronts: each node's port answers "ping" with "pong" after a configurable delay, then
closes; any other traffic is passed on to the one ss-server, so that a node link names the same
port the echo measures."""

import asyncio

READ_TIMEOUT_S = 5
PING = b"ping"
RELAY_CHUNK = 64 << 10


class EchoDelays:
    """Per node id (or for every node): the delay in ms, and every how many echoes one goes
    unanswered (0: none). A negative delay closes without answering."""

    def __init__(self):
        self.reset()

    def reset(self):
        self.peers = []  # the address of every echo's client, in order
        self.default = (0, 0)
        self.per_node = {}
        self.counts = {}

    def set(self, ms, node_id=None, drop_every=0):
        if node_id is None:
            self.default = (ms, drop_every)
            self.per_node.clear()
            self.counts.clear()
        else:
            self.per_node[node_id] = (ms, drop_every)
            self.counts.pop(node_id, None)

    def for_node(self, node_id):
        return self.per_node.get(node_id, self.default)[0]

    def answers(self, node_id):
        """Counts one echo of the node; False when this one goes unanswered."""
        ms, drop_every = self.per_node.get(node_id, self.default)
        count = self.counts[node_id] = self.counts.get(node_id, 0) + 1
        return ms >= 0 and not (drop_every > 0 and count % drop_every == 0)


async def _read_head(reader):
    """The first bytes: exactly "ping" for an echo, anything else for the tunnel."""
    head = b""
    while len(head) < len(PING) and PING.startswith(head):
        chunk = await reader.read(RELAY_CHUNK)
        if not chunk:
            break
        head += chunk
    return head


async def _pipe(reader, writer):
    try:
        while chunk := await reader.read(RELAY_CHUNK):
            writer.write(chunk)
            await writer.drain()
        if writer.can_write_eof():
            writer.write_eof()
    except (ConnectionError, OSError):
        pass


async def _relay(head, reader, writer, upstream):
    try:
        up_reader, up_writer = await asyncio.open_connection(*upstream)
    except OSError:
        return  # the node's server is down: the client sees the connection close
    try:
        up_writer.write(head)
        await asyncio.gather(_pipe(reader, up_writer), _pipe(up_reader, writer))
    finally:
        up_writer.close()


async def start_echo(host, node_id, delays, upstream):
    async def handle(reader, writer):
        try:
            head = await asyncio.wait_for(_read_head(reader), READ_TIMEOUT_S)
            if head == PING:
                delays.peers.append(writer.get_extra_info("peername")[0])
                del delays.peers[:-1000]
                delay = delays.for_node(node_id)
                if delays.answers(node_id):
                    await asyncio.sleep(delay / 1000)
                    writer.write(b"pong")
                    await writer.drain()
            elif head:
                await _relay(head, reader, writer, upstream)
        except (asyncio.TimeoutError, ConnectionError):
            pass
        finally:
            writer.close()

    server = await asyncio.start_server(handle, host, 0)
    await _relay_udp(host, server.sockets[0].getsockname()[1], upstream)
    return server


class _UdpUpstream(asyncio.DatagramProtocol):
    def __init__(self, front, client):
        self.front = front
        self.client = client

    def datagram_received(self, data, addr):
        self.front.sendto(data, self.client)


class _UdpFront(asyncio.DatagramProtocol):
    """UDP on the node's port goes on to ss-server's UDP relay, one upstream socket per client."""

    MAX_CLIENTS = 256

    def __init__(self, upstream):
        self.upstream = upstream
        self.transport = None
        self.clients = {}

    def connection_made(self, transport):
        self.transport = transport

    def datagram_received(self, data, addr):
        asyncio.ensure_future(self._forward(data, addr))

    async def _forward(self, data, addr):
        up = self.clients.get(addr)
        if up is None:
            if len(self.clients) >= self.MAX_CLIENTS:
                self.clients.pop(next(iter(self.clients))).close()
            up, _ = await asyncio.get_running_loop().create_datagram_endpoint(
                lambda: _UdpUpstream(self.transport, addr), remote_addr=self.upstream)
            self.clients[addr] = up
        up.sendto(data)


async def _relay_udp(host, port, upstream):
    try:
        await asyncio.get_running_loop().create_datagram_endpoint(lambda: _UdpFront(upstream), local_addr=(host, port))
    except OSError:
        pass  # the port is taken for UDP: this node carries TCP only
