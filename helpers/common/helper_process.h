#pragma once
// Process rules shared by the long-running tunnel helpers.

namespace helper {

// Exit status after SIGTERM/SIGINT/SIGHUP from outside (128 + SIGTERM): the supervisor takes it
// for a failure and restarts the helper, as a forced end does on Windows.
constexpr int kExitTerminated = 143;
constexpr int kExitUsage = 2;
// The status ctest and the client read as "cannot run here" (no permission).
constexpr int kExitNoPermission = 77;

// Ends this process with SIGTERM when the process that started it goes away. False when the
// parent is already gone.
bool dieWithParent();

// Blocks the termination signals and SIGPIPE, and answers a signalfd that reports the former.
int terminationSignals();

} // namespace helper
