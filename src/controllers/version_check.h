#pragma once
#include <QCoroTask>
#include <functional>
#include <memory>

// The release check the home screen runs once per signed-in start. The checker itself comes
// from the updater; until one is installed there is nothing to check.
class VersionCheck
{
public:
    virtual ~VersionCheck() = default;
    virtual QCoro::Task<void> checkVersion(bool manual = false) = 0;

    using Factory = std::function<std::unique_ptr<VersionCheck>()>;
    // The updater installs its factory here at start-up.
    static Factory &factory()
    {
        static Factory make;
        return make;
    }
    // A fresh checker, or none when no updater is installed.
    static std::unique_ptr<VersionCheck> make() { return factory() ? factory()() : nullptr; }
};
