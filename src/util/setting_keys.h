#pragma once
#include <QStringView>

// Every logical key of the settings store. User-scoped keys are passed to the
// getUser*/setUser* operations; encrypted ones to getCryptString/setCryptString.
namespace SettingKeys {
using Key = QStringView;

inline constexpr Key id{u"id"};
inline constexpr Key token{u"token"};
inline constexpr Key username{u"username"};
inline constexpr Key email{u"email"};
inline constexpr Key inviteCode{u"inviteCode"};
inline constexpr Key inviterCode{u"inviterCode"};
inline constexpr Key passwordSet{u"passwordSet"};
inline constexpr Key userLevel{u"userLevel"};
inline constexpr Key currentPlan{u"current_plan"};   // user-scoped
inline constexpr Key latestCoupon{u"latest_coupon"}; // user-scoped

inline constexpr Key nodeId{u"node_id"};
inline constexpr Key nodeType{u"node_type"};
inline constexpr Key nodeName{u"node_name"};
inline constexpr Key nodeGroup{u"node_group"};
inline constexpr Key nodeRegion{u"node_region"};
inline constexpr Key nodeNodeId{u"node_node_id"};
inline constexpr Key nodeAddress{u"node_address"};
inline constexpr Key nodePort{u"node_port"};
inline constexpr Key nodeIconUri{u"node_icon_uri"}; // encrypted

inline constexpr Key proxyMode{u"proxy_mode"};
inline constexpr Key wintunMode{u"wintun_mode"};
inline constexpr Key socksPort{u"socks_port"};
inline constexpr Key websiteNav{u"website_nav"};
inline constexpr Key allowLan{u"allow_lan"}; // the local proxy served to the local network too
inline constexpr Key darkTheme{u"dark_theme"};
inline constexpr Key hideApp{u"hide_app"};
inline constexpr Key connNotification{u"conn_notification"};
inline constexpr Key planCompared{u"plan_compared"};
// The user's own system proxy while ours is in place: flag, server, bypass list, PAC address.
inline constexpr Key sysproxySaved{u"sysproxy_saved"};

inline constexpr Key sttOfUrl{u"stt_of_url"};
inline constexpr Key sttGrUrl{u"stt_gr_url"}; // encrypted; a plain copy is legacy
inline constexpr Key sttEmail{u"stt_email"};
inline constexpr Key sttOlEnabled{u"stt_ol_enabled"};

inline constexpr Key udid{u"udid"};
inline constexpr Key apis{u"apis"};            // legacy plain copy
inline constexpr Key secureUrl{u"secure_url"}; // legacy plain copy

// Written by older releases, removed at every start.
inline constexpr Key legacyCachedApi{u"cached_api"};
inline constexpr Key legacyCachedApiIp{u"cached_api_ip"};
inline constexpr Key legacyNodeIconUri{u"node_icon_uri"};

// Prefixes of the stored key forms.
inline constexpr Key cryptPrefix{u"crp:"};
inline constexpr Key cachePrefix{u"__cache__:"};
} // namespace SettingKeys
