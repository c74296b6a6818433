#pragma once
#include "util/app_info.h"

#include <optional>

// This machine's values; none when they cannot be read.
std::optional<DeviceInfo> readDeviceInfo();
