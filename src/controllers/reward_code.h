#pragma once
#include <QString>

// The codes typed on the redeem and inviter-code screens: letters and digits only.
namespace RewardCode {
constexpr int kMinLength = 6;
constexpr int kMaxLength = 16; // what the input accepts

// message when text (as typed, not trimmed) is not at least kMinLength ASCII letters or
// digits and nothing else; empty when it is.
QString validate(const QString &text, const QString &message);
// Codes are sent in upper case whatever the user typed.
QString forServer(const QString &text);
} // namespace RewardCode
