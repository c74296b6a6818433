#pragma once
#include <QString>

// Record types with their DNS codes. The transport only asks for A.
enum class DohRequestType { A = 1, AAAA = 28, CNAME = 5, NS = 2, TXT = 16 };

// "A", "AAAA", ...: the form used in query strings and cache keys.
QString dohTypeName(DohRequestType type);
// "DohRequestType.A": the form used in log lines.
QString dohTypeLogName(DohRequestType type);
