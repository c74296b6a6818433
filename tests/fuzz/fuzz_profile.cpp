// Links come from the server: any bytes must give none or a usable profile.
#include "models/profile.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString link = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    if (const auto profile = Profile::parse(link, [] { return qint64(0); })) {
        if (profile->uri() != link || profile->duration() < -1)
            __builtin_trap();
        (void)profile->reconnect();
    }
    return 0;
}
