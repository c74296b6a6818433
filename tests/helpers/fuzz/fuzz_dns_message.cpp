// Queries come from any local program and answers from upstream servers: any bytes must parse
// to nothing or to a message whose edits stay inside it, and the cache stays within its size.
#include "dns_cache.h"
#include "dns_message.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static DnsCache cache(8);
    static uint64_t clock = 0;
    if (const auto query = dns::parseQuery(data, size)) {
        if (query->question.end > size || query->udpLimit < 512 || query->udpLimit > 4096)
            __builtin_trap();
        const auto failure = dns::serverFailure(data, size, *query);
        if (!dns::parseAnswer(failure.data(), failure.size()))
            __builtin_trap();
    }
    if (const auto answer = dns::parseAnswer(data, size)) {
        std::vector<uint8_t> message(data, data + size);
        if (!dns::ageTtls(message, 100) || message.size() != size)
            __builtin_trap();
        const auto cut = dns::truncated(message, answer->question);
        if (!dns::parseAnswer(cut.data(), cut.size()))
            __builtin_trap();
        cache.put(*answer, message, clock);
        clock += 1000;
        (void)cache.get(answer->question.key(), clock);
        if (cache.size() > 8)
            __builtin_trap();
    }
    return 0;
}
