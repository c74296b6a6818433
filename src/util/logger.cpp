#include "util/logger.h"

Q_LOGGING_CATEGORY(lcApp, "kivo")
Q_LOGGING_CATEGORY(lcSetting, "setting")
Q_LOGGING_CATEGORY(lcRouter, "router")

void Logging::applyBuildFilter()
{
#ifndef KIVO_DEBUG_LOG
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false\n*.info=false\n*.warning=false"));
#endif
}
