#pragma once

// Turns SIGINT, SIGTERM and SIGHUP into an orderly end of the event loop, so that a client
// stopped from a terminal or by the session still takes its system proxy down on the way out.
void quitOnTerminationSignals();
