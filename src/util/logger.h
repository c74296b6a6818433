#pragma once
#include <QLoggingCategory>

// One category per logger name; release builds filter them out in main().
Q_DECLARE_LOGGING_CATEGORY(lcApp)
Q_DECLARE_LOGGING_CATEGORY(lcSetting)
Q_DECLARE_LOGGING_CATEGORY(lcRouter)

namespace Logging {
// Release builds discard every log record of the program; development builds keep them.
void applyBuildFilter();
}
