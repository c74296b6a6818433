// kv-ss-local for Linux: the ShadowsocksR client command line of the proxy folder, served by
// Debian's ss-local for plain shadowsocks nodes (protocol "origin", obfs "plain").
//
//   kv-ss-local -s server -p port -k password -m method -O protocol -G protoparam
//               -o obfs -g obfsparam -b bind-address -l local-port
//
// The password is blanked from this program's own process listing at once and never appears
// on ss-local's command line: ss-local reads it from a private (0600)
// temporary configuration file that is removed as soon as ss-local listens, and in any case
// on exit. ss-local ends with this program, and this program with the client, even when either
// is killed outright; a file left by a run killed outright is removed by the client when it next
// ends its helpers.
#include <arpa/inet.h>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <netinet/in.h>
#include <string>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

namespace {

const char *const kSsLocal = "/usr/bin/ss-local";
constexpr int kUsage = 2;
constexpr int kUnsupported = 3;
constexpr int kFailed = 4;

std::string configPath;

void removeConfig()
{
    if (!configPath.empty()) {
        unlink(configPath.c_str());
        configPath.clear();
    }
}

int fail(int code, const std::string &message)
{
    removeConfig();
    std::fprintf(stderr, "kv-ss-local: %s\n", message.c_str());
    return code;
}

// The client hands over link values one character per byte; as UTF-8 arguments, characters
// U+0080..U+00FF arrive as two bytes and are turned back into the byte they stand for.
std::string linkBytes(const std::string &utf8)
{
    std::string bytes;
    for (size_t i = 0; i < utf8.size(); ++i) {
        const auto c = static_cast<unsigned char>(utf8[i]);
        if ((c == 0xC2 || c == 0xC3) && i + 1 < utf8.size() && (static_cast<unsigned char>(utf8[i + 1]) & 0xC0) == 0x80) {
            bytes += static_cast<char>(((c & 0x03) << 6) | (static_cast<unsigned char>(utf8[i + 1]) & 0x3F));
            ++i;
        } else {
            bytes += static_cast<char>(c);
        }
    }
    return bytes;
}

std::string jsonString(const std::string &bytes)
{
    std::string out = "\"";
    for (unsigned char c : bytes) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c < 0x20) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
            out += escaped;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out + "\"";
}

bool parsePort(const std::string &text, int &port)
{
    if (text.empty() || text.size() > 5 || text.find_first_not_of("0123456789") != std::string::npos)
        return false;
    port = std::atoi(text.c_str());
    return port > 0 && port < 65536;
}

bool writeAll(int fd, const std::string &data)
{
    size_t done = 0;
    while (done < data.size()) {
        const ssize_t n = write(fd, data.data() + done, data.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += size_t(n);
    }
    return true;
}

bool listening(const std::string &address, int port)
{
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(uint16_t(port));
    if (inet_pton(AF_INET, address.c_str(), &addr.sin_addr) != 1)
        return false;
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    const bool ok = ::connect(fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr) == 0;
    close(fd);
    return ok;
}

int exitStatus(int status)
{
    if (WIFEXITED(status))
        return WEXITSTATUS(status);
    return 128 + (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
}

} // namespace

int main(int argc, char *argv[])
{
    // Ends with the client that started it, even when the client is killed outright.
    const pid_t starter = getppid();
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    if (getppid() != starter)
        return kFailed;
    std::map<std::string, std::string> options;
    for (int i = 1; i < argc; i += 2) {
        const std::string flag = argv[i];
        if (flag.size() != 2 || flag[0] != '-' || std::string("spkmOGogbl").find(flag[1]) == std::string::npos ||
            i + 1 >= argc)
            return fail(kUsage, "usage: kv-ss-local -s server -p port -k password -m method -O protocol "
                                "-G protoparam -o obfs -g obfsparam -b address -l port");
        options[flag.substr(1)] = argv[i + 1];
        if (flag == "-k") // keep the password out of the process listing from here on
            std::memset(argv[i + 1], 'x', std::strlen(argv[i + 1]));
    }
    for (const char *required : {"s", "p", "k", "m", "b", "l"}) {
        if (!options.count(required))
            return fail(kUsage, std::string("missing -") + required);
    }
    const std::string protocol = options.count("O") ? options["O"] : "origin";
    const std::string obfs = options.count("o") ? options["o"] : "plain";
    if (protocol != "origin")
        return fail(kUnsupported, "unsupported protocol \"" + protocol + "\": only \"origin\" is served here");
    if (obfs != "plain")
        return fail(kUnsupported, "unsupported obfs \"" + obfs + "\": only \"plain\" is served here");
    int serverPort = 0;
    int localPort = 0;
    if (!parsePort(options["p"], serverPort))
        return fail(kUsage, "invalid server port \"" + options["p"] + "\"");
    if (!parsePort(options["l"], localPort))
        return fail(kUsage, "invalid local port \"" + options["l"] + "\"");

    const char *runtime = std::getenv("XDG_RUNTIME_DIR");
    std::string dir = runtime && *runtime && access(runtime, W_OK) == 0 ? runtime : "/tmp";
    // The name carries this program's process id, so that the client can tell the file of a
    // run killed outright (which had no chance to remove it) from that of a running one.
    std::string pattern = dir + "/kv-ss-local-" + std::to_string(getpid()) + "-XXXXXX";
    umask(077);
    const int fd = mkstemp(pattern.data()); // created 0600
    if (fd < 0)
        return fail(kFailed, std::string("cannot create the configuration file: ") + std::strerror(errno));
    configPath = pattern;
    const std::string config = "{\"server\":" + jsonString(linkBytes(options["s"])) +
                               ",\"server_port\":" + std::to_string(serverPort) +
                               ",\"password\":" + jsonString(linkBytes(options["k"])) +
                               ",\"method\":" + jsonString(linkBytes(options["m"])) +
                               ",\"local_address\":" + jsonString(options["b"]) +
                               ",\"local_port\":" + std::to_string(localPort) +
                               // UDP too: the tunnel's UDP ASSOCIATE needs ss-local's UDP relay.
                               ",\"mode\":\"tcp_and_udp\"}\n";
    const bool written = writeAll(fd, config);
    close(fd);
    if (!written)
        return fail(kFailed, "cannot write the configuration file");

    // Right after a restart the previous instance's ss-local may hold the port for a moment:
    // starting now would fail to bind, and its listener would be taken for the new one.
    const timespec pause{0, 50 * 1000 * 1000};
    for (int wait = 0; wait < 40 && listening(options["b"], localPort); ++wait)
        nanosleep(&pause, nullptr);

    sigset_t signals;
    sigemptyset(&signals);
    for (int s : {SIGTERM, SIGINT, SIGHUP, SIGCHLD})
        sigaddset(&signals, s);
    sigset_t previous;
    sigprocmask(SIG_BLOCK, &signals, &previous);

    const pid_t parent = getpid();
    const pid_t child = fork();
    if (child < 0)
        return fail(kFailed, std::string("cannot start ss-local: ") + std::strerror(errno));
    if (child == 0) {
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        if (getppid() != parent)
            _exit(kFailed);
        sigprocmask(SIG_SETMASK, &previous, nullptr);
        execl(kSsLocal, "ss-local", "-c", configPath.c_str(), static_cast<char *>(nullptr));
        std::fprintf(stderr, "kv-ss-local: cannot run %s: %s\n", kSsLocal, std::strerror(errno));
        _exit(kFailed);
    }

    const timespec poll{0, 50 * 1000 * 1000};
    for (;;) {
        siginfo_t info;
        const int s = sigtimedwait(&signals, &info, &poll);
        if (s == SIGCHLD) {
            int status = 0;
            if (waitpid(child, &status, WNOHANG) == child) {
                removeConfig();
                return exitStatus(status);
            }
        } else if (s == SIGTERM || s == SIGINT || s == SIGHUP) {
            kill(child, SIGTERM);
            int status = 0;
            waitpid(child, &status, 0);
            removeConfig();
            // Ended from outside, not finished: the supervisor must see a failure (as a forced
            // end gives on Windows) and restart the client rather than take it for done.
            return 128 + s;
        } else if (!configPath.empty() && listening(options["b"], localPort)) {
            removeConfig(); // read by now
        }
    }
}
