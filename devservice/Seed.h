#pragma once
// First-start data: users, channels, programme, messages and private messages, so that
// every list of the client shows something.

#include <string>

namespace velmor::dev {

class Service;

// The password of every seeded account (development data, written in the API note).
inline constexpr char kSeedPassword[] = "velmor123";

// Fills an empty store; does nothing when users exist already.
void seedIfEmpty(Service &s);

// Makes sure the programme has items around the clock from yesterday to tomorrow.
void ensureSchedule(Service &s);

// A generated picture for a channel created without one; returns the stored name.
std::string defaultChannelPicture(Service &s, const std::string &name);

} // namespace velmor::dev
