#pragma once
#include "proxy_state.h"

#include <map>
#include <optional>

// A setting's value as gsettings prints it: an integer, a string, or a list of strings. What
// reads as none of them is kept as its text.
struct SettingValue
{
    enum class Kind { integer, text, list };
    Kind kind = Kind::text;
    long number = 0;
    std::string text;
    std::vector<std::string> items;

    static SettingValue integer(long number) { return {Kind::integer, number, {}, {}}; }
    static SettingValue string(std::string text) { return {Kind::text, 0, std::move(text), {}}; }
    static SettingValue list(std::vector<std::string> items) { return {Kind::list, 0, {}, std::move(items)}; }
    bool operator==(const SettingValue &other) const = default;

    // From gsettings' output ("'text'", "\"it's\"", "8080", "['a', 'b']", "@as []").
    static SettingValue parse(const std::string &printed);
    // As gsettings set takes it; strings always quoted, so no value reads as syntax.
    std::string printed() const;
    // The value in a server line or bypass list.
    std::string display() const;
};

// GNOME's org.gnome.system.proxy through gsettings: modes "manual" and "auto", hosts and ports
// per protocol, the bypass list as ignore-hosts. Only keys whose value changes are written,
// the mode last so that the addresses are in place first.
class GnomeStore : public ProxyStore
{
public:
    explicit GnomeStore(std::string gsettings) : m_gsettings(std::move(gsettings)) {}
    ProxyState read() override;
    void write(const ProxyState &state) override;
    std::string localBypass() const override { return "localhost;127.0.0.0/8;::1"; }

private:
    std::optional<SettingValue> value(const std::string &kind, const std::string &key) const;
    std::string text(const std::string &kind, const std::string &key) const;

    std::string m_gsettings;
    std::map<std::pair<std::string, std::string>, std::string> m_keys; // (child schema, key) -> printed value
};

// KDE's "Proxy Settings" of kioslaverc through kreadconfig/kwriteconfig.
class KdeStore : public ProxyStore
{
public:
    KdeStore(std::string writeTool, std::string readTool) : m_writeTool(std::move(writeTool)), m_readTool(std::move(readTool)) {}
    ProxyState read() override;
    void write(const ProxyState &state) override;
    std::string localBypass() const override { return "localhost;127.0.0.1;::1"; }

private:
    std::string get(const std::string &key) const;
    void set(const std::string &key, const std::string &value);

    std::string m_writeTool, m_readTool;
    std::map<std::string, std::string> m_values;
};
