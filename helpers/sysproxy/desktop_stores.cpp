#include "desktop_stores.h"
#include "utf8.h"

#include <cstdlib>
#include <cstring>

using namespace ProxyText;

namespace {

const std::string kSchema = "org.gnome.system.proxy";
const std::string kKdeGroup = "Proxy Settings";

// A quoted literal with the escapes GVariant's printer and Python's share.
class LiteralReader
{
public:
    explicit LiteralReader(const std::string &text) : m_text(text) {}

    std::optional<SettingValue> value()
    {
        space();
        if (m_at >= m_text.size())
            return {};
        std::optional<SettingValue> found;
        if (m_text[m_at] == '[') {
            found = list();
        } else if (m_text[m_at] == '\'' || m_text[m_at] == '"') {
            if (std::optional<std::string> text = string())
                found = SettingValue::string(*text);
        } else {
            found = integer();
        }
        space();
        if (m_at != m_text.size())
            return {};
        return found;
    }

private:
    void space()
    {
        while (m_at < m_text.size() && std::strchr(" \t\r\n", m_text[m_at]))
            ++m_at;
    }

    std::optional<SettingValue> list()
    {
        ++m_at;
        std::vector<std::string> items;
        for (;;) {
            space();
            if (m_at < m_text.size() && m_text[m_at] == ']') {
                ++m_at;
                return SettingValue::list(items);
            }
            std::optional<std::string> item = string();
            if (!item)
                return {};
            items.push_back(*item);
            space();
            if (m_at < m_text.size() && m_text[m_at] == ',')
                ++m_at;
            else if (m_at >= m_text.size() || m_text[m_at] != ']')
                return {};
        }
    }

    std::optional<SettingValue> integer()
    {
        const char *start = m_text.c_str() + m_at;
        char *end = nullptr;
        const long number = std::strtol(start, &end, 10);
        if (end == start)
            return {};
        m_at += size_t(end - start);
        return SettingValue::integer(number);
    }

    bool digits(size_t count, int base, unsigned long &value)
    {
        if (m_at + count > m_text.size())
            return false;
        const std::string part = m_text.substr(m_at, count);
        char *end = nullptr;
        value = std::strtoul(part.c_str(), &end, base);
        if (end != part.c_str() + count)
            return false;
        m_at += count;
        return true;
    }

    std::optional<std::string> string()
    {
        if (m_at >= m_text.size() || (m_text[m_at] != '\'' && m_text[m_at] != '"'))
            return {};
        const char quote = m_text[m_at++];
        std::string out;
        while (m_at < m_text.size()) {
            const char c = m_text[m_at++];
            if (c == quote)
                return out;
            if (c != '\\') {
                out += c;
                continue;
            }
            if (m_at >= m_text.size())
                return {};
            const char e = m_text[m_at++];
            unsigned long point = 0;
            switch (e) {
            case '\\': case '\'': case '"': out += e; break;
            case 'a': out += '\a'; break;
            case 'b': out += '\b'; break;
            case 'f': out += '\f'; break;
            case 'n': out += '\n'; break;
            case 'r': out += '\r'; break;
            case 't': out += '\t'; break;
            case 'v': out += '\v'; break;
            case 'x':
            case 'u':
            case 'U':
                if (!digits(e == 'x' ? 2 : e == 'u' ? 4 : 8, 16, point))
                    return {};
                appendUtf8(out, point);
                break;
            default:
                out += '\\';
                out += e;
            }
        }
        return {};
    }

    const std::string &m_text;
    size_t m_at = 0;
};

std::string quoted(const std::string &text)
{
    std::string out = "'";
    for (const char c : text) {
        const unsigned char byte = static_cast<unsigned char>(c);
        if (c == '\\' || c == '\'') {
            out += '\\';
            out += c;
        } else if (byte < 0x20 || byte == 0x7f) {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\u%04x", byte);
            out += escape;
        } else {
            out += c;
        }
    }
    return out + "'";
}

} // namespace

SettingValue SettingValue::parse(const std::string &printed)
{
    std::string text = printed;
    if (text.rfind("@as ", 0) == 0)
        text.erase(0, 4);
    if (std::optional<SettingValue> value = LiteralReader(text).value())
        return *value;
    return string(text);
}

std::string SettingValue::printed() const
{
    switch (kind) {
    case Kind::integer:
        return std::to_string(number);
    case Kind::text:
        return quoted(text);
    case Kind::list: {
        std::vector<std::string> parts;
        for (const std::string &item : items)
            parts.push_back(quoted(item));
        return "[" + join(parts, ", ") + "]";
    }
    }
    return {};
}

std::string SettingValue::display() const
{
    switch (kind) {
    case Kind::integer:
        return std::to_string(number);
    case Kind::text:
        return text;
    case Kind::list:
        return join(items, ";");
    }
    return {};
}

std::optional<SettingValue> GnomeStore::value(const std::string &kind, const std::string &key) const
{
    const auto found = m_keys.find({kind, key});
    if (found == m_keys.end())
        return {};
    return SettingValue::parse(found->second);
}

std::string GnomeStore::text(const std::string &kind, const std::string &key) const
{
    const std::optional<SettingValue> found = value(kind, key);
    return found ? found->display() : "";
}

ProxyState GnomeStore::read()
{
    // One run reads the schema and its per-protocol children.
    const std::string out = Programs::run({m_gsettings, "list-recursively", kSchema});
    m_keys.clear();
    size_t start = 0;
    while (start < out.size()) {
        size_t end = out.find('\n', start);
        if (end == std::string::npos)
            end = out.size();
        const std::string line = out.substr(start, end - start);
        start = end + 1;
        const size_t space = line.find(' ');
        std::string schema = line.substr(0, space);
        const std::string rest = space == std::string::npos ? "" : line.substr(space + 1);
        const size_t keyEnd = rest.find(' ');
        if (schema.rfind(kSchema, 0) == 0)
            schema.erase(0, kSchema.size());
        schema.erase(0, schema.find_first_not_of('.') == std::string::npos ? schema.size() : schema.find_first_not_of('.'));
        m_keys[{schema, rest.substr(0, keyEnd)}] = keyEnd == std::string::npos ? "" : rest.substr(keyEnd + 1);
    }
    std::string servers[2];
    int at = 0;
    for (const char *kind : {"http", "https"}) {
        const std::string host = text(kind, "host");
        const std::optional<SettingValue> port = value(kind, "port");
        servers[at++] = host.empty() ? "" : host + ":" + (port ? port->display() : "0");
    }
    const std::string mode = text("", "mode");
    ProxyState state;
    state.flag = mode == "manual" ? ProxyState::kProxy : mode == "auto" ? ProxyState::kPac : ProxyState::kDirect;
    state.server = joinServers(servers[0], servers[1]);
    state.bypass = text("", "ignore-hosts");
    state.pac = text("", "autoconfig-url");
    return state;
}

void GnomeStore::write(const ProxyState &state)
{
    struct Wanted
    {
        std::string kind, key;
        std::optional<SettingValue> value; // none: reset to the default
    };
    std::vector<Wanted> wanted;
    const auto [http, https] = splitServers(state.server);
    for (const auto &[kind, address] : {std::pair {std::string("http"), http}, std::pair {std::string("https"), https}}) {
        const auto [host, port] = splitAddress(address);
        if (!host.empty()) {
            wanted.push_back({kind, "host", SettingValue::string(host)});
            wanted.push_back({kind, "port", SettingValue::integer(port.empty() ? 0 : std::stol(port))});
        } else if (!text(kind, "host").empty()) {
            wanted.push_back({kind, "host", {}});
            wanted.push_back({kind, "port", {}});
        }
    }
    const std::string mode = desktopMode(state.flag);
    wanted.push_back({"", "ignore-hosts", SettingValue::list(splitBypass(state.bypass))});
    wanted.push_back({"", "autoconfig-url", SettingValue::string(state.pac)});
    wanted.push_back({"", "mode", SettingValue::string(mode == "pac" || mode == "detect" ? "auto" : mode)});
    for (const Wanted &item : wanted) {
        const std::string schema = item.kind.empty() ? kSchema : kSchema + "." + item.kind;
        if (!item.value)
            Programs::run({m_gsettings, "reset", schema, item.key});
        else if (value(item.kind, item.key) != item.value)
            Programs::run({m_gsettings, "set", schema, item.key, item.value->printed()});
    }
}

namespace {
// "http://host port" or "http://host:port" as "host:port".
std::string kdeAddress(const std::string &url)
{
    const size_t scheme = url.find("://");
    std::string rest = scheme == std::string::npos ? url : url.substr(scheme + 3);
    const size_t first = rest.find_first_not_of(" \t\r\n");
    rest = first == std::string::npos ? "" : rest.substr(first, rest.find_last_not_of(" \t\r\n") - first + 1);
    const size_t space = rest.rfind(' ');
    return space == std::string::npos ? rest : rest.substr(0, space) + ":" + rest.substr(space + 1);
}

std::string kdeUrl(const std::string &address)
{
    const auto [host, port] = splitAddress(address);
    return host.empty() ? "" : "http://" + host + " " + port;
}
} // namespace

std::string KdeStore::get(const std::string &key) const
{
    std::string out = Programs::run({m_readTool, "--file", "kioslaverc", "--group", kKdeGroup, "--key", key});
    while (!out.empty() && out.back() == '\n')
        out.pop_back();
    return out;
}

void KdeStore::set(const std::string &key, const std::string &value)
{
    if (const auto found = m_values.find(key); found != m_values.end() && found->second == value)
        return;
    // "--" ends the options: a value that starts with "-" stays a value.
    Programs::run({m_writeTool, "--file", "kioslaverc", "--group", kKdeGroup, "--key", key, "--", value});
}

ProxyState KdeStore::read()
{
    for (const char *key : {"ProxyType", "httpProxy", "httpsProxy", "NoProxyFor", "Proxy Config Script"})
        m_values[key] = get(key);
    std::string type = m_values["ProxyType"];
    type.erase(0, type.find_first_not_of(" \t"));
    type.erase(type.find_last_not_of(" \t") + 1);
    ProxyState state;
    state.flag = type == "1"   ? ProxyState::kProxy
                 : type == "2" ? ProxyState::kPac
                 : type == "3" ? ProxyState::kDirect | ProxyState::kDetectBit
                               : ProxyState::kDirect;
    state.server = joinServers(kdeAddress(m_values["httpProxy"]), kdeAddress(m_values["httpsProxy"]));
    state.bypass = join(splitBypass(m_values["NoProxyFor"]), ";");
    state.pac = m_values["Proxy Config Script"];
    return state;
}

void KdeStore::write(const ProxyState &state)
{
    const auto [http, https] = splitServers(state.server);
    set("httpProxy", kdeUrl(http));
    set("httpsProxy", kdeUrl(https));
    set("NoProxyFor", join(splitBypass(state.bypass), ","));
    set("Proxy Config Script", state.pac);
    const std::string mode = desktopMode(state.flag);
    set("ProxyType", mode == "manual" ? "1" : mode == "pac" ? "2" : mode == "detect" ? "3" : "0");
}
