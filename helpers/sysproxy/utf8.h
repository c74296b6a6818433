#pragma once
#include <string>

// Appends the code point as UTF-8 (both stores' readers decode escapes into it).
void appendUtf8(std::string &out, unsigned long point);
