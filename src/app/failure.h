#pragma once
#include <exception>

// How a failed operation is presented: the program-wide mapping from failures to texts.
enum class FailureKind { Network, SessionExpired, Service, Unknown };

FailureKind classifyFailure(const std::exception_ptr &failure);
