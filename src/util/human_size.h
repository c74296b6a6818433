#pragma once
#include <QString>

// An amount of data for display: whole MB below 1 GB, else GB with one decimal. With a total,
// an amount just under the total never reads the same as the total.
QString toHumanSize(qint64 bytes, qint64 total = 0);
