#include "proxy/proxy_log.h"

Q_LOGGING_CATEGORY(lcProxy, "proxy")
