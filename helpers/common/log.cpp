#include "log.h"

#include <cstdarg>
#include <cstdio>

namespace helper {

namespace {
const char *tag = "helper";
LogLevel threshold = LogLevel::Error;
}

void setLogTag(const char *name)
{
    tag = name;
}

void setLogLevel(LogLevel level)
{
    threshold = level;
}

bool logs(LogLevel level)
{
    return level <= threshold;
}

void log(LogLevel level, const char *format, ...)
{
    if (!logs(level))
        return;
    char line[512];
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(line, sizeof line, format, arguments);
    va_end(arguments);
    std::fprintf(stderr, "%s: %s\n", tag, line);
}

} // namespace helper
