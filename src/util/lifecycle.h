#pragma once
#include <QCoroTask>

// Hooks the service registry calls when an object is registered and when it is removed.
class Lifecycle
{
public:
    virtual ~Lifecycle() = default;
    virtual void onInit() {}
    virtual void onClose() {}
    // After onClose, the registry deletes the object once this completes: an object whose
    // clean-up is still running (a test connection to take down, a file to delete) stays alive
    // until it is done.
    virtual QCoro::Task<void> woundDown() { co_return; }
};
