#pragma once
#include <QCoroTask>
#include <QJsonObject>

// Fetches a fresh link for the node the user has chosen: the answer of the node-acquire call
// for the current node (the placeholder node when none is chosen), never from a cache.
// Throws on any failure of the call.
class NodeLinkSource
{
public:
    virtual ~NodeLinkSource() = default;
    virtual QCoro::Task<QJsonObject> acquireCurrent() = 0;
};
