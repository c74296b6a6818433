#pragma once
#include <QLoggingCategory>

// The logger of the connection modes and their start-up repairs.
Q_DECLARE_LOGGING_CATEGORY(lcProxy)
