#pragma once
#include <QString>

namespace TestSupport {
// Absolute path of a file in the source tree (fixtures, backend scripts).
QString sourcePath(const QString &relative);
// Runs pending deferred deletions and queued calls.
void flushEvents();
} // namespace TestSupport
