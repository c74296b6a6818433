// appFilter.list is written by any program of the user: any bytes must parse to entries that
// are absolute, valid UTF-8, bounded in length and in number.
#include "app_filter.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const appfilter::Parsed parsed = appfilter::parse(std::string_view(reinterpret_cast<const char *>(data), size));
    if (parsed.entries.size() > appfilter::kMaxEntries)
        __builtin_trap();
    for (const std::string &entry : parsed.entries) {
        if (entry.empty() || entry.front() != '/' || entry.size() > appfilter::kMaxLineBytes ||
            !appfilter::validUtf8(entry) || entry.find('\n') != std::string::npos)
            __builtin_trap();
    }
    return 0;
}
