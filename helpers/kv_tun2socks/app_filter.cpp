#include "app_filter.h"

#include "log.h"

#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace appfilter {

namespace {

// Beyond this the file cannot hold kMaxEntries lines of kMaxLineBytes: the rest is ignored.
constexpr size_t kMaxFileBytes = kMaxEntries * (kMaxLineBytes + 2);

} // namespace

bool validUtf8(std::string_view text)
{
    size_t i = 0;
    while (i < text.size()) {
        const auto c = static_cast<unsigned char>(text[i]);
        size_t extra = 0;
        uint32_t min = 0;
        uint32_t code = 0;
        if (c < 0x80) {
            ++i;
            continue;
        } else if ((c & 0xE0) == 0xC0) {
            extra = 1, min = 0x80, code = c & 0x1F;
        } else if ((c & 0xF0) == 0xE0) {
            extra = 2, min = 0x800, code = c & 0x0F;
        } else if ((c & 0xF8) == 0xF0) {
            extra = 3, min = 0x10000, code = c & 0x07;
        } else {
            return false;
        }
        if (i + extra >= text.size())
            return false; // cut short
        for (size_t k = 1; k <= extra; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0) != 0x80)
                return false;
            code = (code << 6) | (next & 0x3F);
        }
        // Overlong forms, surrogates and values past U+10FFFF are no UTF-8.
        if (code < min || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
            return false;
        i += extra + 1;
    }
    return true;
}

Parsed parse(std::string_view bytes)
{
    Parsed parsed;
    size_t start = 0;
    while (start < bytes.size() && parsed.entries.size() < kMaxEntries) {
        size_t end = bytes.find('\n', start);
        if (end == std::string_view::npos)
            end = bytes.size();
        std::string_view line = bytes.substr(start, end - start);
        start = end + 1;
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        if (line.empty())
            continue;
        if (line.size() > kMaxLineBytes || !validUtf8(line) || line.front() != '/' ||
            line.find('\0') != std::string_view::npos) {
            ++parsed.skipped;
            continue;
        }
        parsed.entries.emplace_back(line);
    }
    return parsed;
}

std::unordered_set<std::string> load(const char *path)
{
    std::unordered_set<std::string> list;
    const int fd = open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return list;
    struct stat info{};
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        close(fd);
        return list;
    }
    std::string bytes;
    char chunk[65536];
    ssize_t n = 0;
    while (bytes.size() < kMaxFileBytes && (n = read(fd, chunk, sizeof chunk)) > 0)
        bytes.append(chunk, size_t(n));
    close(fd);
    const Parsed parsed = parse(bytes);
    if (parsed.skipped > 0)
        helper::log(helper::LogLevel::Warning, "appFilter.list: %zu lines skipped (not UTF-8, too long or not absolute)",
                    parsed.skipped);
    for (const std::string &entry : parsed.entries) {
        char resolved[PATH_MAX];
        list.insert(realpath(entry.c_str(), resolved) ? std::string(resolved) : entry);
    }
    return list;
}

} // namespace appfilter
