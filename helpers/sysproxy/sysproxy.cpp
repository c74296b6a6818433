// sysproxy for Linux: the system-proxy setter of the proxy folder.
//
//     sysproxy global <host:port>     proxy server, flag 3 (direct plus proxy)
//     sysproxy pac <url>              automatic configuration, flag 5 (direct plus PAC)
//     sysproxy set <flag> [server] [bypass] [pac]
//                                     the given values; those left out stay as they are
//     sysproxy query                  flag, server, bypass list, PAC address; one per line
//
// The flag holds WinINet's bits: 1 direct, 2 proxy server, 4 PAC address, 8 automatic detection.
// The server is "host:port" for every protocol, or "http=host:port;https=host:port". Bypass
// entries are separated by ";".
//
// On a GNOME or KDE desktop it changes that desktop's proxy settings; without a desktop it keeps
// the same state in a file of the user's runtime (or configuration) directory. A native program:
// the client runs it on every connect and disconnect and while connected.
#include "desktop_stores.h"
#include "file_store.h"
#include "proxy_state.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

const char kUsage[] =
    "sysproxy for Linux: the system-proxy setter of the proxy folder.\n\n"
    "    sysproxy global <host:port>     proxy server, flag 3 (direct plus proxy)\n"
    "    sysproxy pac <url>              automatic configuration, flag 5 (direct plus PAC)\n"
    "    sysproxy set <flag> [server] [bypass] [pac]\n"
    "                                    the given values; those left out stay as they are\n"
    "    sysproxy query                  flag, server, bypass list, PAC address; one per line\n\n"
    "The flag holds WinINet's bits: 1 direct, 2 proxy server, 4 PAC address, 8 automatic detection.\n"
    "The server is \"host:port\" for every protocol, or \"http=host:port;https=host:port\". Bypass\n"
    "entries are separated by \";\".\n\n"
    "On a GNOME or KDE desktop it changes that desktop's proxy settings; without a desktop it\n"
    "keeps the same state in a file of the user's runtime (or configuration) directory.\n";

int usage()
{
    std::fputs(kUsage, stderr);
    return 1;
}

std::string environment(const char *name)
{
    const char *value = std::getenv(name);
    return value ? value : "";
}

std::unique_ptr<ProxyStore> chooseStore()
{
    std::string desktop = environment("XDG_CURRENT_DESKTOP");
    for (char &c : desktop)
        c = char(std::toupper(static_cast<unsigned char>(c)));
    if (desktop.find("KDE") != std::string::npos) {
        std::string writeTool = Programs::find("kwriteconfig6"), readTool = Programs::find("kreadconfig6");
        if (writeTool.empty())
            writeTool = Programs::find("kwriteconfig5");
        if (readTool.empty())
            readTool = Programs::find("kreadconfig5");
        if (!writeTool.empty() && !readTool.empty())
            return std::make_unique<KdeStore>(writeTool, readTool);
    }
    // dconf takes its writes over the session bus.
    if (!environment("DBUS_SESSION_BUS_ADDRESS").empty()) {
        for (const char *name : {"GNOME", "UNITY", "CINNAMON", "BUDGIE", "PANTHEON", "MATE"}) {
            if (desktop.find(name) == std::string::npos)
                continue;
            const std::string gsettings = Programs::find("gsettings");
            if (!gsettings.empty())
                return std::make_unique<GnomeStore>(gsettings);
            break;
        }
    }
    return std::make_unique<FileStore>();
}

bool isFlag(const std::string &text)
{
    return !text.empty() && text.size() <= 2 && text.find_first_not_of("0123456789") == std::string::npos;
}

int run(const std::vector<std::string> &argv)
{
    if (argv.empty())
        return usage();
    const std::unique_ptr<ProxyStore> target = chooseStore();
    const std::string &command = argv[0];
    const std::vector<std::string> args(argv.begin() + 1, argv.end());
    ProxyState state = target->read();
    if (command == "query" && args.empty()) {
        std::printf("%d\n%s\n%s\n%s\n", state.flag, state.server.c_str(), state.bypass.c_str(), state.pac.c_str());
        return 0;
    }
    if (command == "global" && args.size() == 1) {
        state.flag = ProxyState::kProxy;
        state.server = args[0];
        if (state.bypass.empty())
            state.bypass = target->localBypass();
    } else if (command == "pac" && args.size() == 1) {
        state.flag = ProxyState::kPac;
        state.pac = args[0];
    } else if (command == "set" && !args.empty() && args.size() <= 4 && isFlag(args[0])) {
        state.flag = std::atoi(args[0].c_str());
        std::string *fields[] = {&state.server, &state.bypass, &state.pac};
        for (size_t i = 1; i < args.size(); ++i)
            *fields[i - 1] = args[i];
    } else {
        return usage();
    }
    target->write(state);
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    try {
        return run(std::vector<std::string>(argv + 1, argv + argc));
    } catch (const std::exception &error) {
        std::fprintf(stderr, "sysproxy: %s\n", error.what());
        return 2;
    }
}
