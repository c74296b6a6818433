"""In-memory state of one server run: accounts, sessions, devices, plans, orders, coupons, tickets."""

import hashlib
import secrets
import time
from datetime import datetime, timezone

import demo_data
from api_error import ApiError

CODE_COOLDOWN_S = 60
CODE_VALID_S = 600
ORDER_CANCEL_AFTER_S = 1800


def iso_utc(ts):
    """Date-times the client parses: ISO-8601 with a zone designator."""
    if ts is None:
        return None
    return datetime.fromtimestamp(ts, timezone.utc).strftime("%Y-%m-%dT%H:%M:%SZ")


def local_text(ts):
    """Time texts the client shows as received."""
    return datetime.fromtimestamp(ts).strftime("%Y-%m-%d %H:%M:%S")


def local_iso(ts):
    """Time texts the client both shows (first 10 characters) and parses."""
    return datetime.fromtimestamp(ts).strftime("%Y-%m-%dT%H:%M:%S")


def _hash_password(password, salt):
    return hashlib.pbkdf2_hmac("sha256", password.encode(), salt, 20000)


class UserPlan:
    """A plan a user holds; duration is the plan's period in seconds (-1: no time limit)."""

    def __init__(self, type_, duration, quota, used, expires_at, state=0):
        self.type = type_
        self.duration = duration
        self.quota = quota
        self.used = used
        self.max_devices = demo_data.PLAN_TYPE_DEVICES.get(type_, 1)
        self.expires_at = expires_at
        self.next_reset_at = time.time() + 30 * demo_data.DAY if quota > 0 else None
        self.state = state

    @classmethod
    def held(cls, type_, days, expires_at, used=0, state=0):
        """A plan of a type as it is granted: the type's quota, a period of days (None: no limit)."""
        duration = -1 if days is None else days * demo_data.DAY
        quota = demo_data.PLAN_TYPE_QUOTA_GB.get(type_, 0) * demo_data.GB
        return cls(type_, duration, quota, used, expires_at, state)

    def in_force(self, now):
        return self.state == 0 and (self.expires_at is None or self.expires_at > now)

    def wire(self):
        return {
            "type": self.type, "duration": self.duration, "dataQuota": self.quota,
            "dataUsed": self.used, "maxDevices": self.max_devices,
            "dataNextResetAt": iso_utc(self.next_reset_at), "expiresAt": iso_utc(self.expires_at),
            "state": self.state,
        }


class User:
    def __init__(self, uid, username, invite_code):
        self.id = uid
        self.username = username
        self.email = ""
        self.salt = secrets.token_bytes(16)
        self.password_hash = None
        self.invite_code = invite_code
        self.inviter_code = ""
        self.invite_users = 0
        self.rewards = 0
        self.plans = []
        self.paid_once = False

    def set_password(self, password):
        self.salt = secrets.token_bytes(16)
        self.password_hash = _hash_password(password, self.salt)

    def check_password(self, password):
        return (self.password_hash is not None
                and secrets.compare_digest(self.password_hash, _hash_password(password, self.salt)))

    def current_plan(self, now):
        return next((p for p in self.plans if p.in_force(now)), None)

    def level(self, now):
        """The type of the plan in force (a data pack does not count), 0 without one."""
        plan = next((p for p in self.plans if p.in_force(now) and p.type != 3), None)
        return 0 if plan is None else plan.type

    def info(self, now):
        return {
            "username": self.username, "email": self.email, "inviteCode": self.invite_code,
            "inviterCode": self.inviter_code, "passwordSet": self.password_hash is not None,
            "level": self.level(now),
        }


class Store:
    def __init__(self, clock=time.time):
        # Tests move the clock forward to expire codes, cooldowns and confirmations.
        self.clock_offset = 0
        self.now = lambda: clock() + self.clock_offset
        self.users = {}
        self.next_user_id = 10001
        self.udids = {}            # fingerprint -> udid
        self.device_accounts = {}  # udid -> user id created by one-click registration
        self.sessions = {}         # token -> (user id, udid)
        self.devices = {}          # (user id, udid) -> {"id", "name", "platform", "updatedAt"}
        self.next_device_id = 1
        self.codes = {}            # (email, type) -> (code, sent at)
        self.last_codes = {}       # email -> {"email", "type", "code"}
        self.reset_confirmed = {}  # (email, udid) -> confirmation time
        self.orders = {}           # out_trade_no -> order dict
        self.next_order_id = 1
        self.auto_pay_s = None
        # How orders are paid: the channel, "h5" (a payment page) or a QR type, qrData (True: the
        # payment page's address, else that text or None) and the keys left out of the map.
        self.payment_style = {"channel": "alipay", "type": "qrcode", "qr": True, "omit": []}
        self.coupons = {}          # user id -> list of coupon dicts
        self.next_coupon_id = 1
        self.tickets = {}          # user id -> list of ticket dicts
        self.next_ticket_id = 1
        self.next_resp_id = 1
        self.redeemed = set()
        # Redeem codes added by the control endpoint: code -> {"answer": ..} or {"error": {"code", "message"}}.
        self.redeem_answers = {}
        # Keys of share.info replaced ("set") or left out ("omit") by the control endpoint.
        self.share_overrides = {"set": {}, "omit": []}
        # What is on sale and the comparison rows; the control endpoint may replace either.
        plan_keys = ("id", "type", "name", "dataQuota", "maxDevices", "validity", "price",
                     "listPrice", "label", "recommended")
        self.catalogue = {"plans": [dict(zip(plan_keys, row)) for row in demo_data.PLANS],
                          "compare": [list(row) for row in demo_data.COMPARE]}
        # Upgrade offers by the plan type held: [(upgrade type, amount in cents)]; the control endpoint
        # may replace them.
        self.upgrades = {type_: list(offers) for type_, offers in demo_data.UPGRADES.items()}
        self._seed()

    # --- accounts ------------------------------------------------------------------------
    def _new_invite_code(self):
        taken = {u.invite_code for u in self.users.values()}
        while True:
            code = "".join(secrets.choice("ABCDEFGHJKLMNPQRSTUVWXYZ23456789") for _ in range(8))
            if code not in taken:
                return code

    def new_user(self, username=None, invite_code=None):
        uid = self.next_user_id
        self.next_user_id += 1
        user = User(uid, username or str(uid), invite_code or self._new_invite_code())
        self.users[uid] = user
        self.coupons[uid] = []
        self.tickets[uid] = []
        return user

    def _seed(self):
        now = self.now()
        for username, email, password, invite, plans in demo_data.SEED_ACCOUNTS:
            user = self.new_user(username, invite)
            user.email = email
            user.set_password(password)
            for type_, days, left, used_gb, state in plans:
                expires = None if left is None else now + left * demo_data.DAY
                user.plans.append(UserPlan.held(type_, days, expires, used_gb * demo_data.GB, state))
        demo = self.users[10001]
        demo.paid_once = True
        for number, (name, platform, idle_days) in enumerate(demo_data.SEED_DEVICES):
            self.devices[(demo.id, f"seeded-device-{number}")] = {
                "id": self._new_device_id(), "name": name, "platform": platform,
                "updatedAt": now - idle_days * demo_data.DAY}
        self.add_coupon(demo, 0, "新用戶立減 5 元", "500", 1000, now + 14 * demo_data.DAY)
        self.add_coupon(demo, 1, "PRO 年付 8 折", "80", 20000, now + 30 * demo_data.DAY)
        self.add_coupon(demo, 0, "限時立減 3 元", "300", 0, now + 5 * 3600)
        for type_, title, discount, state, expires in ((0, "週年慶優惠", "300", 1, now + 3 * demo_data.DAY),
                                                       (1, "春節 9 折", "90", 2, now - demo_data.DAY),
                                                       (0, "舊版活動券", "1000", 3, now + 10 * demo_data.DAY)):
            coupon = self.add_coupon(demo, type_, title, discount, 0, expires)
            coupon["state"] = state
        # State 5 is one the client has no text for.
        for plan_id, trade_no, state, age in ((4, demo_data.SEED_TRADE_NO, 2, 20 * demo_data.DAY),
                                              (4, "KV20240515000002", 4, 40 * demo_data.DAY),
                                              (4, "KV20240510000003", 3, 45 * demo_data.DAY),
                                              (4, "KV20240620000004", 1, 0),
                                              (7, "KV20240620000005", 1, 600),
                                              (2, "KV20240401000006", 5, 80 * demo_data.DAY)):
            plan = self.plan(plan_id)
            order = self._new_order(demo, plan["name"], plan["price"], plan["type"], ("plan", plan_id), trade_no)
            order["state"], order["created_at"] = state, now - age
        closed = self.add_ticket(demo, 2, "付款後套餐未生效", "訂單 KV20240601000001 已付款。")
        self.add_reply(closed, 1, "您好，套餐已生效，請重新整理。")
        closed["state"], closed["created"] = 2, now - 10 * demo_data.DAY
        ticket = self.add_ticket(demo, 1, "香港線路晚上很慢", "晚上九點後香港 02 速度只有 1Mbps。")
        self.add_reply(ticket, 1, "您好，我們已為香港 02 擴容，請重新連線後再試。")

    def find_login(self, username):
        name = username.strip()
        for user in self.users.values():
            if user.username == name or (user.email and user.email.lower() == name.lower()):
                return user
        return None

    def user_by_email(self, email):
        email = email.strip().lower()
        return next((u for u in self.users.values() if u.email and u.email.lower() == email), None)

    def give_trial(self, user):
        now = self.now()
        user.plans = [UserPlan.held(4, demo_data.TRIAL_DAYS, now + demo_data.TRIAL_DAYS * demo_data.DAY),
                      UserPlan.held(0, None, None)]
        self.add_coupon(user, 0, "新用戶首單立減 5 元", "500", 1000, now + 7 * demo_data.DAY)

    # --- sessions and devices ------------------------------------------------------------
    def open_session(self, user, udid, os_version):
        for token, (uid, dev) in list(self.sessions.items()):
            if dev == udid:
                del self.sessions[token]
        token = secrets.token_hex(16)
        self.sessions[token] = (user.id, udid)
        key = (user.id, udid)
        if key not in self.devices:
            self.devices[key] = {"id": self._new_device_id(), "name": f"Windows {os_version}".strip(),
                                 "platform": 3}
        self.devices[key]["updatedAt"] = self.now()
        return {"token": token, "id": user.id}

    def _new_device_id(self):
        self.next_device_id += 1
        return self.next_device_id - 1

    def session_user(self, uid_text, token):
        entry = self.sessions.get(token)
        if entry is None or str(entry[0]) != uid_text:
            raise ApiError(-401, "登錄已失效", 401)
        self.devices.get(entry, {})["updatedAt"] = self.now()
        return self.users[entry[0]], entry[1]

    def end_sessions(self, user_id=None, token=None):
        for tok, (uid, _) in list(self.sessions.items()):
            if tok == token or uid == user_id:
                del self.sessions[tok]

    def delete_device(self, user, device_id):
        for (uid, udid), device in list(self.devices.items()):
            if uid == user.id and device["id"] == device_id:
                del self.devices[(uid, udid)]
                for tok, entry in list(self.sessions.items()):
                    if entry == (uid, udid):
                        del self.sessions[tok]
                return
        raise ApiError(-404, "設備不存在")

    # --- e-mail codes --------------------------------------------------------------------
    def send_code(self, email, type_):
        now = self.now()
        sent = self.codes.get((email, type_))
        if sent is not None and now - sent[1] < CODE_COOLDOWN_S:
            raise ApiError(-403, "發送過於頻繁")
        code = f"{secrets.randbelow(10 ** 6):06d}"
        self.codes[(email, type_)] = (code, now)
        self.last_codes[email] = {"email": email, "type": type_, "code": code}
        return code

    def check_code(self, email, type_, code):
        sent = self.codes.get((email, type_))
        if sent is None or sent[0] != code or self.now() - sent[1] > CODE_VALID_S:
            raise ApiError(-403, "驗證碼錯誤")
        del self.codes[(email, type_)]

    # --- catalogue -----------------------------------------------------------------------
    def plan(self, plan_id):
        return next((dict(p) for p in self.catalogue["plans"] if p["id"] == plan_id), None)

    # --- coupons -------------------------------------------------------------------------
    def add_coupon(self, user, type_, title, discount, min_amount, expires_at):
        coupon = {"id": self.next_coupon_id, "type": type_, "state": 0, "title": title,
                  "discount": discount, "amount": min_amount, "expires_at": expires_at,
                  "updated_at": self.now()}
        self.next_coupon_id += 1
        self.coupons[user.id].append(coupon)
        return coupon

    def user_coupons(self, user):
        now = self.now()
        for coupon in self.coupons[user.id]:
            if coupon["state"] == 0 and coupon["expires_at"] < now:
                coupon["state"] = 2
        return self.coupons[user.id]

    @staticmethod
    def coupon_wire(coupon):
        return {"id": coupon["id"], "type": coupon["type"], "state": coupon["state"],
                "title": coupon["title"], "discount": coupon["discount"],
                "updatedAt": local_iso(coupon["updated_at"]),
                "expiresAt": local_iso(coupon["expires_at"]), "amount": coupon["amount"]}

    # --- orders --------------------------------------------------------------------------
    def _new_order(self, user, name, amount, type_, product, trade_no=None):
        order_id = self.next_order_id
        self.next_order_id += 1
        trade_no = trade_no or datetime.now().strftime("KV%Y%m%d") + f"{order_id:08d}"
        order = {"id": order_id, "user": user.id, "name": name, "amount": amount, "type": type_,
                 "state": 1, "created_at": self.now(), "out_trade_no": trade_no,
                 "product": product, "coupon": None}
        self.orders[trade_no] = order
        return order

    def create_order(self, user, name, amount, type_, product, coupon=None):
        order = self._new_order(user, name, amount, type_, product)
        order["coupon"] = coupon
        if coupon is not None:
            coupon["state"], coupon["updated_at"] = 1, self.now()
        if amount <= 0:
            self.pay(order)
        return order

    def refresh_order(self, order):
        """Applies the automatic payment delay and the unpaid-order time-out."""
        if order["state"] != 1:
            return order
        age = self.now() - order["created_at"]
        if self.auto_pay_s is not None and age >= self.auto_pay_s:
            self.pay(order)
        elif age >= ORDER_CANCEL_AFTER_S:
            order["state"] = 3
            if order["coupon"] is not None:
                order["coupon"]["state"] = 0
        return order

    def user_orders(self, user):
        mine = [self.refresh_order(o) for o in self.orders.values() if o["user"] == user.id]
        return sorted(mine, key=lambda o: o["created_at"], reverse=True)

    def order_by_id(self, user, order_id):
        return next((o for o in self.orders.values() if o["id"] == order_id and o["user"] == user.id), None)

    def pay(self, order):
        if order["state"] != 1:
            return
        order["state"] = 2
        user = self.users[order["user"]]
        kind, value = order["product"]
        if kind == "plan":
            self._apply_plan(user, self.plan(value))
        else:
            self._apply_upgrade(user, *value)
        if not user.paid_once:
            user.paid_once = True
            inviter = next((u for u in self.users.values()
                            if user.inviter_code and u.invite_code == user.inviter_code), None)
            if inviter is not None:
                inviter.rewards += demo_data.INVITE_REWARD_DAYS
                self.extend_plan(inviter, 1, demo_data.INVITE_REWARD_DAYS)

    def extend_plan(self, user, type_, days):
        now = self.now()
        held = next((p for p in user.plans if p.type == type_ and p.in_force(now)), None)
        if held is not None and held.expires_at is not None:
            held.expires_at += days * demo_data.DAY
            held.duration += days * demo_data.DAY
            return
        for plan in user.plans:
            if plan.type == 4 and plan.state == 0:
                plan.state = 2
        user.plans.insert(0, UserPlan.held(type_, days, now + days * demo_data.DAY))

    def _apply_plan(self, user, plan):
        if plan["type"] != 3:
            self.extend_plan(user, plan["type"], plan["validity"])
            return
        # A data pack tops up the quota of the plan in force, or is held beside it.
        extra = plan["dataQuota"] * demo_data.GB
        current = user.current_plan(self.now())
        if current is not None and current.quota > 0:
            current.quota += extra
            return
        days = plan["validity"]
        user.plans.append(UserPlan(3, days * demo_data.DAY, extra, 0, self.now() + days * demo_data.DAY))

    def _apply_upgrade(self, user, from_type, target_type):
        held = next((p for p in user.plans if p.type == from_type and p.in_force(self.now())), None)
        if held is not None:
            held.type = target_type
            held.quota = demo_data.PLAN_TYPE_QUOTA_GB.get(target_type, 0) * demo_data.GB
            held.max_devices = demo_data.PLAN_TYPE_DEVICES.get(target_type, 1)

    @staticmethod
    def order_wire(order):
        return {"id": order["id"], "name": order["name"], "amount": order["amount"],
                "createdAt": iso_utc(order["created_at"]), "state": order["state"],
                "type": order["type"]}

    # --- tickets -------------------------------------------------------------------------
    def add_ticket(self, user, type_, title, content):
        now = self.now()
        ticket = {"ticketId": self.next_ticket_id, "type": type_, "title": title,
                  "content": content, "state": 0, "created": now, "updated": now, "resps": []}
        self.next_ticket_id += 1
        self.tickets[user.id].insert(0, ticket)
        return ticket

    def replace_tickets(self, user, specs):
        """The user's tickets become these, listed in the given order; their ids, in that order."""
        self.tickets[user.id] = []
        for spec in reversed(specs):
            ticket = self.add_ticket(user, spec["type"], spec["title"], spec["content"])
            for type_, content in spec["replies"]:
                self.add_reply(ticket, type_, content)
            ticket["state"] = spec["state"]
        return [t["ticketId"] for t in self.tickets[user.id]]

    def add_reply(self, ticket, type_, content):
        now = self.now()
        ticket["resps"].append({"id": self.next_resp_id, "type": type_, "content": content,
                                "createdAt": local_text(now)})
        self.next_resp_id += 1
        ticket["updated"] = now
        ticket["state"] = 0 if type_ == 0 else 1

    def ticket(self, user, ticket_id):
        found = next((t for t in self.tickets[user.id] if str(t["ticketId"]) == ticket_id.strip()), None)
        if found is None:
            raise ApiError(-404, "工單不存在")
        return found

    @staticmethod
    def ticket_wire(ticket):
        return {"ticketId": ticket["ticketId"], "title": ticket["title"], "content": ticket["content"],
                "state": ticket["state"], "createdAt": local_text(ticket["created"]),
                "updatedAt": local_text(ticket["updated"])}

