#pragma once
// Self-updates of the client: the update folder served under /update/ with a strong entity
// tag and byte ranges, and the operator commands that make a signing key pair and publish a
// release (one zip archive per file, sizes, SHA-256 and a manifest signed with Ed25519).

#include "Http.h"
#include "Options.h"

#include <string>

namespace velmor::dev {

class Service;

void addUpdateRoutes(httplib::Server &server, Service &service);

bool isUpdateCommand(const std::string &name);
// Runs "update-keygen" or "publish-update"; returns the process exit code.
int runUpdateCommand(const Options &options);

} // namespace velmor::dev
