"""Node echo responders: answer "ping" with "pong" after a configurable delay, then close."""

import asyncio

READ_TIMEOUT_S = 5


class EchoDelays:
    """Delay in ms per node id (or None for every node); a negative delay closes without answering."""

    def __init__(self):
        self.reset()

    def reset(self):
        self.default_ms = 0
        self.per_node = {}

    def set(self, ms, node_id=None):
        if node_id is None:
            self.default_ms = ms
            self.per_node.clear()
        else:
            self.per_node[node_id] = ms

    def for_node(self, node_id):
        return self.per_node.get(node_id, self.default_ms)


async def start_echo(host, node_id, delays):
    async def handle(reader, writer):
        try:
            data = await asyncio.wait_for(reader.readexactly(4), READ_TIMEOUT_S)
            delay = delays.for_node(node_id)
            if data == b"ping" and delay >= 0:
                await asyncio.sleep(delay / 1000)
                writer.write(b"pong")
                await writer.drain()
        except (asyncio.TimeoutError, asyncio.IncompleteReadError, ConnectionError):
            pass
        finally:
            writer.close()

    return await asyncio.start_server(handle, host, 0)
