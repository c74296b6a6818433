#pragma once
#include "proxy_state.h"

// The state without a desktop: kivo-sysproxy.json in $XDG_RUNTIME_DIR, else $XDG_CONFIG_HOME,
// else ~/.config, as {"flag": 3, "server": "...", "bypass": "...", "pac": "..."}. A missing or
// unreadable file reads as direct; writes replace the file whole.
class FileStore : public ProxyStore
{
public:
    FileStore();
    ProxyState read() override;
    void write(const ProxyState &state) override;
    std::string localBypass() const override { return "<local>"; }

    // The JSON text of a state, ASCII only; and back, false when the text is no such object.
    static std::string toJson(const ProxyState &state);
    static bool fromJson(const std::string &text, ProxyState &state);

private:
    std::string m_directory;
    std::string m_path;
};
