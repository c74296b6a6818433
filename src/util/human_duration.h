#pragma once
#include <QString>

// A length of time for display, rounded down to whole days ("天"), or below one hour to whole
// minutes ("分鐘"), else to whole hours ("小時").
QString toHuman(qint64 seconds);
