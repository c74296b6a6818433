#include "proxy_state.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <spawn.h>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace ProxyText {

std::string desktopMode(int flag)
{
    if (flag & ProxyState::kPacBit)
        return "pac";
    if (flag & ProxyState::kProxyBit)
        return "manual";
    if (flag & ProxyState::kDetectBit)
        return "detect";
    return "none";
}

std::string joinServers(const std::string &http, const std::string &https)
{
    if (http == https)
        return http;
    std::vector<std::string> entries;
    if (!http.empty())
        entries.push_back("http=" + http);
    if (!https.empty())
        entries.push_back("https=" + https);
    return join(entries, ";");
}

namespace {
std::string trimmed(const std::string &text)
{
    const size_t first = text.find_first_not_of(" \t\r\n\f\v");
    if (first == std::string::npos)
        return "";
    return text.substr(first, text.find_last_not_of(" \t\r\n\f\v") - first + 1);
}

std::vector<std::string> split(const std::string &text, const std::string &separators)
{
    std::vector<std::string> parts;
    size_t start = 0;
    for (;;) {
        const size_t end = text.find_first_of(separators, start);
        parts.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos)
            return parts;
        start = end + 1;
    }
}
} // namespace

std::pair<std::string, std::string> splitServers(const std::string &line)
{
    if (line.find('=') == std::string::npos)
        return {line, line};
    std::string http, https;
    for (const std::string &entry : split(line, ";")) {
        const size_t equals = entry.find('=');
        if (equals == std::string::npos)
            continue;
        const std::string name = entry.substr(0, equals), address = trimmed(entry.substr(equals + 1));
        if (name == "http")
            http = address;
        else if (name == "https")
            https = address;
    }
    return {http, https};
}

std::pair<std::string, std::string> splitAddress(const std::string &address)
{
    const size_t colon = address.rfind(':');
    if (colon == std::string::npos)
        return {address, ""};
    return {address.substr(0, colon), address.substr(colon + 1)};
}

std::vector<std::string> splitBypass(const std::string &line)
{
    std::vector<std::string> entries;
    for (const std::string &entry : split(line, ";,")) {
        if (const std::string clean = trimmed(entry); !clean.empty())
            entries.push_back(clean);
    }
    return entries;
}

std::string join(const std::vector<std::string> &parts, const std::string &separator)
{
    std::string joined;
    for (size_t i = 0; i < parts.size(); ++i)
        joined += (i ? separator : "") + parts[i];
    return joined;
}

} // namespace ProxyText

namespace Programs {

std::string find(const std::string &name)
{
    const char *path = std::getenv("PATH");
    std::string directories = path ? path : "/usr/local/bin:/usr/bin:/bin";
    size_t start = 0;
    for (;;) {
        const size_t end = directories.find(':', start);
        std::string directory = directories.substr(start, end == std::string::npos ? std::string::npos : end - start);
        const std::string candidate = (directory.empty() ? "." : directory) + "/" + name;
        if (::access(candidate.c_str(), X_OK) == 0)
            return candidate;
        if (end == std::string::npos)
            return "";
        start = end + 1;
    }
}

std::string run(const std::vector<std::string> &argv)
{
    int pipeFds[2];
    if (::pipe(pipeFds) != 0)
        throw std::runtime_error(std::strerror(errno));
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
    posix_spawn_file_actions_addclose(&actions, pipeFds[1]);
    std::vector<char *> args;
    for (const std::string &arg : argv)
        args.push_back(const_cast<char *>(arg.c_str()));
    args.push_back(nullptr);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, argv[0].c_str(), &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipeFds[1]);
    if (spawned != 0) {
        ::close(pipeFds[0]);
        throw std::runtime_error(argv[0] + ": " + std::strerror(spawned));
    }
    std::string output;
    char buffer[4096];
    ssize_t got;
    while ((got = ::read(pipeFds[0], buffer, sizeof buffer)) > 0 || (got < 0 && errno == EINTR)) {
        if (got > 0)
            output.append(buffer, size_t(got));
    }
    ::close(pipeFds[0]);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        throw std::runtime_error("Command '" + ProxyText::join(argv, " ") + "' failed");
    return output;
}

} // namespace Programs
