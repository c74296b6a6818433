#include "proxy/stray_helpers.h"

#include "platform/helper_commands.h"
#include "platform/system_tools.h"
#include "proxy/proxy_log.h"

QCoro::Task<int> endStrayHelpers(SystemTools &tools, std::function<bool()> connectionUp)
{
    int ended = 0;
    for (const QString &image : {HelperCommands::kSsLocalImage, HelperCommands::kTun2socksImage,
                                 HelperCommands::kDnsForwarderImage}) {
        if (connectionUp())
            break;
        if (co_await tools.killImage(image) == 0) {
            qCInfo(lcProxy).noquote() << "ended helpers left by an earlier run:" << image;
            ++ended;
        }
    }
    co_return ended;
}
