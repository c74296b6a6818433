"""The demo catalogue: plans, nodes, banners, websites, help entries and seeded accounts."""

GB = 1024 ** 3
DAY = 86400

# What holding a plan of each type gives: high-speed data per month (whole GB; 0 = no limit) and
# the number of devices. Types: 0 free, 1 PRO, 2 PREMIUM, 3 data pack, 4 trial, 5 LITE.
PLAN_TYPE_QUOTA_GB = {0: 0, 1: 100, 2: 300, 3: 0, 4: 1, 5: 50}
PLAN_TYPE_DEVICES = {0: 1, 1: 3, 2: 5, 3: 3, 4: 1, 5: 2}
TRIAL_DAYS = 1

# The plans on sale. dataQuota is whole GB per month; validity in days; prices in cents.
# id, type, name, dataQuota, maxDevices, validity, price, listPrice, label, recommended
PLANS = [
    (2, 5, "LITE 月付", 50, 2, 30, 1800, 2500, "入門之選", False),
    (3, 5, "LITE 年付", 50, 2, 365, 16800, 21600, "省22%", False),
    (4, 1, "PRO 月付", 100, 3, 30, 3000, 4000, "熱門 推薦", True),
    (5, 1, "PRO 季付", 100, 3, 90, 8400, 12000, None, False),
    (6, 1, "PRO 年付", 100, 3, 365, 30000, 48000, "最划算", False),
    (7, 2, "PREMIUM 月付", 300, 5, 30, 5800, 7800, None, True),
    (8, 2, "PREMIUM 年付", 300, 5, 365, 58800, 93600, "尊享 IPLC專線", False),
    (9, 3, "流量包 50GB", 50, 0, 30, 1200, 1500, None, False),
    (10, 3, "流量包 200GB", 200, 0, 30, 3800, 4800, "加量", False),
]

# Offers keyed by the plan type held: (upgrade type, amount in cents); upgrade types 0 LITE, 1 PRO, 2 PREMIUM.
UPGRADES = {5: [(1, 1200), (2, 4000)], 1: [(2, 1500)]}
UPGRADE_TARGET_PLAN_TYPE = {0: 5, 1: 1, 2: 2}

# Rows (feature, LITE, PRO, PREMIUM); "0" marks a feature the plan type lacks.
COMPARE = [
    ["普通線路", "1", "1", "1"],
    ["PRO 線路（低延遲、遊戲加速）", "0", "1", "1"],
    ["PRO 高速線路與串流解鎖", "0", "1", "1"],
    ["PREMIUM IPLC 專線", "0", "0", "1"],
    ["每月高速流量", "50GB", "100GB", "300GB"],
    ["同時在線設備", "2", "3", "5"],
    ["客服優先處理", "0", "0", "1"],
]

# id, type, name, region, features, icon colour, new, planType
NODES = [
    (1, 0, "香港 01", "香港", "普通線路 · 不限流量", (230, 57, 70), 0, 0),
    (2, 1, "香港 02 PRO", "香港", "PRO 線路 · 低延遲", (230, 57, 70), 0, 0),
    (3, 2, "香港 03 高速", "香港", "PRO 高速 · 串流解鎖", (230, 57, 70), 0, 0),
    (4, 3, "香港 IPLC", "香港", "PREMIUM 專線 · IPLC", (230, 57, 70), 1, 0),
    (5, 0, "日本 東京 01", "日本", "普通線路 · 不限流量", (200, 16, 46), 0, 0),
    (6, 1, "日本 大阪 PRO", "日本", "PRO 線路 · 遊戲加速", (200, 16, 46), 0, 0),
    (7, 2, "日本 東京 高速", "日本", "PRO 高速 · 串流解鎖", (200, 16, 46), 1, 0),
    (8, 1, "台灣 台北", "台灣", "PRO 線路 · 原生 IP", (0, 56, 168), 0, 0),
    (9, 2, "新加坡 01", "新加坡", "PRO 高速 · 串流解鎖", (239, 51, 64), 0, 0),
    (10, 0, "美國 洛杉磯", "美國", "普通線路 · 不限流量", (60, 59, 110), 0, 0),
    (11, 1, "美國 聖荷西 PRO", "美國", "PRO 線路 · ChatGPT", (60, 59, 110), 0, 0),
    (12, 3, "美國 紐約 PREMIUM", "美國", "PREMIUM 專線 · 原生 IP", (178, 34, 52), 0, 0),
    (13, 0, "試用專線", "香港", "試用線路 · 限時體驗", (46, 196, 182), 1, 4),
]
NODE_ID_OFFSET = 1000  # server-side node numbers (nodeId) differ from the client ids
GROUP_ORDER = ["全部", "香港", "日本", "台灣", "新加坡", "美國"]

# id, image, colours, uri
BANNERS = [
    (1, "banner_1", ((255, 138, 0), (229, 46, 113)), "kivo:///plans"),
    (2, "banner_2", ((0, 153, 255), (0, 204, 153)), "kivo:///share"),
    (3, "banner_3", ((94, 53, 177), (30, 136, 229)), "https://www.kivo.test/news/2024-summer"),
]

# id, name, node ids, icon colour, uri
WEBSITES = [
    (1, "Google", [1, 2, 5, 8, 10], (66, 133, 244), "https://www.google.com"),
    (2, "YouTube", [2, 3, 7, 9], (255, 0, 0), "https://www.youtube.com"),
    (3, "Netflix", [3, 7, 9, 12], (229, 9, 20), "https://www.netflix.com"),
    (4, "ChatGPT", [8, 11, 12], (16, 163, 127), "https://chat.openai.com"),
    (5, "X", [1, 5, 10], (20, 23, 26), "https://x.com"),
    (6, "Instagram", [2, 6, 11], (193, 53, 132), "https://www.instagram.com"),
    (7, "維基百科", [], (99, 100, 102), "https://zh.wikipedia.org"),
    (8, "Facebook", [1, 10], (24, 119, 242), "https://www.facebook.com"),
]

HELPS = [
    ("為甚麼連線後無法打開網頁？", "請先切換至其他線路再試；如仍無法使用，請在「網路診斷」中檢測並把結果發送給客服。"),
    ("智能代理和全局代理有甚麼分別？", "智能代理只讓需要的網站經過線路，國內網站直接連線；全局代理讓所有流量經過線路。"),
    ("一個帳號可以在多少台設備上使用？", "視乎套餐而定：LITE 2 台、PRO 3 台、PREMIUM 5 台，可在「設備管理」中移除舊設備。"),
    ("付款後套餐沒有生效怎麼辦？", "付款通常在一分鐘內生效；若超過十分鐘仍未生效，請提交工單並附上訂單號碼。"),
    ("如何找回一鍵註冊的帳號？", "可在登入頁選擇「帳號及密碼」，通過訂單號碼或已綁定的電郵找回。"),
    ("流量用完後還能使用嗎？", "高速流量用完後仍可使用普通線路，或購買流量包繼續使用高速線路。"),
]

SUPPORT = {
    "officialUrl": "https://www.kivo.test",
    "groupUrl": "https://t.me/kivo_test",
    "email": "support@kivo.test",
    "onlineEnabled": True,
}

SHARE_MESSAGE = "我正在使用 Kivo 加速器，速度快又穩定！用我的邀請碼 {code} 註冊，付費後雙方都可獲得獎勵：{url}"
SHARE_RULES = ("1. 好友使用你的邀請碼註冊並首次付費，你可獲得 7 天 PRO 時長。\n"
               "2. 獎勵在好友付費成功後自動發放，天數不設上限。\n"
               "3. 已獲得的獎勵可在「帳戶信息」-「套餐」中查看。")
INVITE_REWARD_DAYS = 7

# code, reward kind, value: "plan" gives days of PRO, "coupon" a coupon of that many cents off,
# "quiet" days of PRO with an answer that carries neither message nor route.
REDEEM_CODES = [
    ("KIVO2024", "plan", 7),
    ("WELCOME88", "coupon", 500),
    ("VIPWEEK01", "plan", 7),
    ("KIVOGIFT", "quiet", 3),
]
EXPIRED_REDEEM_CODES = ["EXPIRED01"]

# Seeded accounts: username, e-mail, password, invite code, plans as
# (type, period in days or None for no limit, days left or None, GB used, state).
SEED_ACCOUNTS = [
    ("10001", "demo@kivo.test", "kivo1234", "KIVODEMO", [(1, 30, 25, 12, 0), (0, None, None, 0, 0)]),
    ("10002", "trial@kivo.test", "kivo1234", "KIVOTRIAL", [(4, TRIAL_DAYS, -1, 0, 0)]),
    ("10003", "lite@kivo.test", "kivo1234", "KIVOLITE", [(5, 30, 20, 8, 0), (0, None, None, 0, 0)]),
]
SEED_TRADE_NO = "KV20240601000001"  # a paid order of account 10001, for recovery by order number
# Other devices signed in to account 10001: name, platform (2 iPhone, 4 Mac), days since last use.
SEED_DEVICES = [("iPhone 15", 2, 1), ("MacBook Air", 4, 6)]
