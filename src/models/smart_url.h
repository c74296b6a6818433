#pragma once
#include <QString>

// One custom smart-proxy rule: a domain the PAC file sends directly or through the node.
struct SmartUrl
{
    static constexpr int kDirect = 0;
    static constexpr int kProxy = 1;
    // The editor takes no longer domain.
    static constexpr int kMaxLength = 32;

    int strategy = kProxy;
    QString domain;

    // Only the characters a rule may hold, at least one. Nothing else may reach the PAC file,
    // which pastes rules into a script between double quotes.
    static bool isRuleText(const QString &text);
    // What the editor saves: rule text of at most kMaxLength characters.
    static bool isValidDomain(const QString &text);

    bool operator==(const SmartUrl &) const = default;
};
