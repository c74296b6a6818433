// Kivo smart-mode proxy auto-configuration.
// Filled in when served: the local SOCKS5 address and port and the user's direct and proxy rules.
var proxy = "SOCKS5 ${HOST}:${PORT}; SOCKS ${HOST}:${PORT}";
var direct = "DIRECT";

var userDirect = ["ddddd"];
var userProxy = ["ppppp"];

// International services that are usually unreachable without the node.
var builtinProxy = [
  "google.com", "google.com.hk", "google.co.jp", "googleapis.com", "googleusercontent.com",
  "googlevideo.com", "googlesyndication.com", "googletagmanager.com", "google-analytics.com",
  "gstatic.com", "ggpht.com", "gmail.com", "googlemail.com", "goo.gl", "g.co", "gvt1.com",
  "youtube.com", "youtu.be", "ytimg.com", "youtube-nocookie.com", "blogger.com", "blogspot.com",
  "appspot.com", "withgoogle.com", "android.com", "chrome.com", "chromium.org", "golang.org",
  "facebook.com", "fb.com", "fb.me", "fbcdn.net", "facebook.net", "messenger.com", "instagram.com",
  "cdninstagram.com", "whatsapp.com", "whatsapp.net", "threads.net",
  "twitter.com", "x.com", "twimg.com", "t.co", "tweetdeck.com",
  "telegram.org", "telegram.me", "t.me", "telesco.pe", "signal.org", "line.me", "line-scdn.net",
  "discord.com", "discord.gg", "discordapp.com", "discordapp.net", "slack.com", "zoom.us",
  "wikipedia.org", "wikimedia.org", "wikinews.org", "wiktionary.org", "wikiquote.org",
  "github.com", "github.io", "githubusercontent.com", "githubassets.com", "gitlab.com",
  "stackoverflow.com", "stackexchange.com", "medium.com", "quora.com", "reddit.com", "redd.it",
  "redditmedia.com", "redditstatic.com", "tumblr.com", "pinterest.com", "pinimg.com", "flickr.com",
  "imgur.com", "vimeo.com", "dailymotion.com", "twitch.tv", "ttvnw.net", "soundcloud.com",
  "netflix.com", "nflxvideo.net", "nflximg.net", "hulu.com", "spotify.com", "scdn.co",
  "dropbox.com", "dropboxusercontent.com", "box.com", "mega.nz", "archive.org", "scribd.com",
  "nytimes.com", "nyt.com", "wsj.com", "ft.com", "bloomberg.com", "reuters.com", "economist.com",
  "theguardian.com", "washingtonpost.com", "bbc.com", "bbc.co.uk", "bbci.co.uk", "cnn.com",
  "voanews.com", "rfa.org", "dw.com", "nhk.or.jp", "apnews.com", "theinitium.com", "rfi.fr",
  "openai.com", "chatgpt.com", "oaistatic.com", "anthropic.com", "claude.ai", "perplexity.ai",
  "huggingface.co", "duckduckgo.com", "startpage.com", "proton.me", "protonmail.com",
  "wordpress.com", "wp.com", "substack.com", "patreon.com", "v2ex.com", "pixiv.net", "nicovideo.jp",
  "amazonaws.com", "cloudfront.net", "akamaihd.net", "fastly.net", "cloudflare-dns.com",
  "dns.google", "vpngate.net", "torproject.org", "steamcommunity.com", "hbo.com", "disneyplus.com"
];

function hostOfRule(rule) {
  var host = String(rule).toLowerCase();
  var scheme = host.indexOf("://");
  if (scheme >= 0) host = host.substring(scheme + 3);
  var end = host.search(/[\/?#:]/);
  if (end >= 0) host = host.substring(0, end);
  while (host.charAt(0) === "*" || host.charAt(0) === ".") host = host.substring(1);
  return host;
}

// Lookup tables, so matching costs one probe per label of the host, not a scan of the lists.
function toSet(list) {
  var set = {};
  for (var i = 0; i < list.length; i++) {
    var host = hostOfRule(list[i]);
    if (host) set[host] = true;
  }
  return set;
}

var directSet = toSet(userDirect);
var proxySet = toSet(userProxy);
var builtinSet = toSet(builtinProxy);
var hasOwn = Object.prototype.hasOwnProperty;

// True when the host or one of its parent domains is in the set.
function listed(set, host) {
  var name = host;
  while (true) {
    if (hasOwn.call(set, name)) return true;
    var dot = name.indexOf(".");
    if (dot < 0) return false;
    name = name.substring(dot + 1);
  }
}

function isLocalAddress(host) {
  return /^(127\.|10\.|192\.168\.|169\.254\.|172\.(1[6-9]|2[0-9]|3[01])\.)/.test(host) ||
    host === "localhost" || host.indexOf(":") >= 0;
}

function FindProxyForURL(url, host) {
  host = String(host).toLowerCase();
  if (host.charAt(host.length - 1) === ".") host = host.substring(0, host.length - 1);
  if (isPlainHostName(host) || isLocalAddress(host)) return direct;
  if (listed(directSet, host)) return direct;
  if (listed(proxySet, host)) return proxy;
  if (listed(builtinSet, host)) return proxy;
  return direct;
}
