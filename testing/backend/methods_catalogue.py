"""Modules plans, system and share: the catalogue, remote configuration and the share page."""

import demo_data
from rpc_registry import rpc

# Remote configuration; the control endpoint may replace any of these.
DEFAULT_CONFIG = {"officialUrl": demo_data.SUPPORT["officialUrl"], "websiteEnabled": True,
                  "apis": "", "secure_url": None}
CONFIG = dict(DEFAULT_CONFIG)
VERSION = {"answer": None}  # the check_version answer; null means "up to date"
# The support and helps answers; the control endpoint may replace them (support even with null).
SUPPORT = {"answer": dict(demo_data.SUPPORT)}
HELPS = {"items": [{"q": q, "a": a} for q, a in demo_data.HELPS]}


def reset():
    CONFIG.clear()
    CONFIG.update(DEFAULT_CONFIG)
    VERSION["answer"] = None
    SUPPORT["answer"] = dict(demo_data.SUPPORT)
    HELPS["items"] = [{"q": q, "a": a} for q, a in demo_data.HELPS]


@rpc("plans", "list", versions=("v2",), auth=False)
def plan_list(call):
    plans = call.store.catalogue["plans"]
    # The flag may be missing: it is sent only where it is set.
    return [{k: v for k, v in p.items() if k != "recommended" or v} for p in plans]


@rpc("plans", "compare", versions=("v2",), auth=False)
def compare(call):
    return call.store.catalogue["compare"]


@rpc("system", "config", auth=False)
def config(call):
    answer = {"ncPingUrl": "127.0.0.1",
              "ncDownloadUrl1": call.plain_url("/__down?bytes=4194304"),
              "ncDownloadUrl2": call.plain_url("/__down?bytes=20971520")}
    answer.update(CONFIG)
    return answer


@rpc("system", "support", auth=False)
def support(call):
    if call.params.has("test"):
        call.params.int("test")
    answer = SUPPORT["answer"]
    return dict(answer) if isinstance(answer, dict) else answer


@rpc("system", "check_version", auth=False)
def check_version(call):
    return VERSION["answer"]


@rpc("system", "ads", auth=False)
def ads(call):
    return [{"id": b[0], "imageUri": call.url(f"/images/{b[1]}.png"), "uri": b[3]}
            for b in demo_data.BANNERS]


@rpc("system", "websites", auth=False)
def websites(call):
    return [{"id": w[0], "name": w[1], "nodes": w[2], "imageUri": call.url(f"/images/site_{w[0]}.png"),
             "uri": w[4]} for w in demo_data.WEBSITES]


@rpc("system", "helps", auth=False)
def helps(call):
    return [dict(item) for item in HELPS["items"]]


@rpc("share", "info")
def share_info(call):
    user = call.user
    code = call.params.text("invite_code").strip().upper() or user.invite_code
    url = call.url(f"/download?invite={code}")
    answer = {"url": url, "message": demo_data.SHARE_MESSAGE.format(code=code, url=url),
              "rules": demo_data.SHARE_RULES, "inviteUsers": user.invite_users, "rewards": user.rewards}
    answer.update(call.store.share_overrides["set"])
    for key in call.store.share_overrides["omit"]:
        answer.pop(key, None)
    return answer
