#pragma once
// appFilter.list: the applications kept out of the tunnel, relayed directly instead. Written by
// the client's settings screen; read defensively, since any program of the user may write it.
//
// UTF-8, one absolute executable path per line, lines ending in CR LF (LF alone too), blank
// lines ignored. Lines that are not valid UTF-8, longer than kMaxLineBytes or not absolute are
// skipped; entries beyond kMaxEntries are ignored.
#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace appfilter {

constexpr size_t kMaxEntries = 4096;
constexpr size_t kMaxLineBytes = 4096;

struct Parsed
{
    std::vector<std::string> entries; // in file order, as written
    size_t skipped = 0;               // lines refused (not counting blank ones)
};

bool validUtf8(std::string_view text);
Parsed parse(std::string_view bytes);

// The entries of the file at path, each canonicalised (symbolic links resolved) so that it
// compares with /proc/<pid>/exe; an entry that cannot be resolved is kept as written. An absent
// or unreadable file is an empty list.
std::unordered_set<std::string> load(const char *path);

} // namespace appfilter
