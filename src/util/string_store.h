#pragma once
#include <QString>
#include <QStringView>
#include <optional>

// The plain text entries of the persistent store, as the transport and the client identity
// need them; the settings service provides it, so those layers never reach up for it.
class StringStore
{
public:
    virtual ~StringStore() = default;
    virtual std::optional<QString> getString(QStringView key) const = 0;
    // A value of none removes the key. Returns false when the store could not be written.
    virtual bool setString(QStringView key, const std::optional<QString> &value) = 0;
    virtual bool remove(QStringView key) = 0;
};
