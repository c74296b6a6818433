#pragma once
#include <cmath>
#include <cstdio>
#include <string>

// One row of the table scripts/bench prints: what is measured, our figure, the peer's, ours/peer,
// the limit (what the simplest program doing the same job reaches here) and the goal.
// A figure that does not apply is NAN and shows as "-".
inline std::string benchCell(double value)
{
    if (std::isnan(value))
        return "-";
    char text[32];
    const double size = std::fabs(value);
    std::snprintf(text, sizeof text, size >= 100 ? "%.0f" : size >= 10 ? "%.1f" : size >= 1 ? "%.2f" : "%.3f", value);
    return text;
}

inline void benchRow(const char *measure, double ours, double peer, double limit, const char *goal)
{
    const double ratio = std::isnan(peer) || peer == 0 ? NAN : ours / peer;
    std::printf("row\t%s\t%s\t%s\t%s\t%s\t%s\n", measure, benchCell(ours).c_str(), benchCell(peer).c_str(),
                benchCell(ratio).c_str(), benchCell(limit).c_str(), goal);
    std::fflush(stdout);
}
