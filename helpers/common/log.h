#pragma once
// Leveled logging to standard error. Only addresses, ports, sizes and reasons are logged:
// never the bytes a connection or a query carries.

namespace helper {

enum class LogLevel { Error, Warning, Info, Debug };

void setLogTag(const char *tag);
void setLogLevel(LogLevel level);
bool logs(LogLevel level);
void log(LogLevel level, const char *format, ...) __attribute__((format(printf, 2, 3)));

} // namespace helper
