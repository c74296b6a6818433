#include "platform/system_tools.h"

#include "platform/tool_output.h"

QCoro::Task<std::function<bool(int port)>> SystemTools::portTaken()
{
    const QString listing = co_await tcpTable();
    if (listing.isEmpty())
        co_return {};
    co_return [listing](int port) { return ToolOutput::mentionsPort(listing, port); };
}
