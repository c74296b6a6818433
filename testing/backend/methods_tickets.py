"""Module tickets: support tickets with replies (support's replies arrive through the control endpoint)."""

from api_error import ApiError, bad_param
from rpc_registry import rpc

MAX_OPEN_TICKETS = 5
MAX_UNANSWERED_REPLIES = 5
TITLE_MAX, CONTENT_MAX = 100, 2000


def _text(call, name, limit):
    """The text as typed (blanks around it kept); blank or overlong ones are refused."""
    value = call.params.text(name)
    if not value.strip() or len(value) > limit:
        raise bad_param(name)
    return value


def _resps(ticket):
    return [dict(r) for r in ticket["resps"]]


@rpc("tickets", "tickets_list")
def tickets_list(call):
    return [call.store.ticket_wire(t) for t in call.store.tickets[call.user.id]]


@rpc("tickets", "tickets_detail")
def tickets_detail(call):
    ticket = call.store.ticket(call.user, call.params.text("ticket_id"))
    return {"ticket": call.store.ticket_wire(ticket), "ticket_resps": _resps(ticket)}


@rpc("tickets", "create")
def create(call):
    type_ = call.params.int("type")
    if type_ not in (0, 1, 2, 3):
        raise bad_param("type")
    title, content = _text(call, "title", TITLE_MAX), _text(call, "content", CONTENT_MAX)
    waiting = [t for t in call.store.tickets[call.user.id] if t["state"] == 0]
    if len(waiting) >= MAX_OPEN_TICKETS:
        raise ApiError(-429, "未處理問題太多，無法提交新問題")
    call.store.add_ticket(call.user, type_, title, content)
    return None


@rpc("tickets", "reply")
def reply(call):
    ticket = call.store.ticket(call.user, call.params.text("ticket_id"))
    content = _text(call, "content", CONTENT_MAX)
    # A reply to a closed ticket opens it again: it waits for support like any other.
    trailing = 0
    for resp in reversed(ticket["resps"]):
        if resp["type"] != 0:
            break
        trailing += 1
    if trailing >= MAX_UNANSWERED_REPLIES:
        raise ApiError(-429, "未處理留言太多，無法提交新留言")
    call.store.add_reply(ticket, 0, content)
    return _resps(ticket)


@rpc("tickets", "close")
def close(call):
    ticket = call.store.ticket(call.user, call.params.text("ticket_id"))
    ticket["state"] = 2
    ticket["updated"] = call.store.now()
    return None
