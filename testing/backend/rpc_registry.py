"""The table of remote methods: module, method, accepted versions, whether a session is needed."""

from dataclasses import dataclass
from typing import Callable, Union

METHODS = {}


@dataclass
class Method:
    handler: Callable
    versions: tuple
    # True: a valid session is required; False: none; callable(params) -> bool decides per call.
    auth: Union[bool, Callable]


def rpc(module, name, versions=("v1",), auth=True):
    def register(handler):
        METHODS[(module, name)] = Method(handler, versions, auth)
        return handler
    return register


@dataclass
class Call:
    """One remote call as a handler sees it."""
    store: object
    params: object
    query: dict
    user: object
    udid: str
    base_url: str
    nodes: object
    plain_base: str  # the plain HTTP listener, or base_url without one

    def url(self, path):
        return self.base_url + path

    def plain_url(self, path):
        return self.plain_base + path
