#pragma once

// Hooks the service registry calls when an object is registered and when it is removed.
class Lifecycle
{
public:
    virtual ~Lifecycle() = default;
    virtual void onInit() {}
    virtual void onClose() {}
};
