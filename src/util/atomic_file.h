#pragma once
#include <QByteArray>
#include <QFileDevice>
#include <QString>
#include <optional>

// Replaces the file at path with bytes in one step: a crash or a full disk mid-write leaves the
// earlier file whole. permissions, when given, are those of the new file. false (and the reason
// in error) when nothing was replaced.
bool writeAtomically(const QString &path, const QByteArray &bytes,
                     std::optional<QFileDevice::Permissions> permissions = std::nullopt, QString *error = nullptr);
