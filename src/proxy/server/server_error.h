#pragma once
#include <QString>
#include <stdexcept>

// A local server that could not start listening (port taken, no permission).
class ServerStartError : public std::runtime_error
{
public:
    explicit ServerStartError(const QString &message) : std::runtime_error(message.toStdString()) {}
};
