#pragma once
// Operator commands: act as the host or as any user against a service's data folder.

#include "Options.h"

namespace velmor::dev {

// Runs the command named by options.positional[0]; returns the process exit code.
int runCommand(Options options);

// Remembers how a serving instance runs (port, picture host, broker) in its data folder, so
// that later commands build the same URLs and publish to the same broker.
void rememberServing(const Options &options, const std::string &passwordFile);

} // namespace velmor::dev
