#pragma once
// Length of a local MP3 file, measured before a voice piece is sent.

#include <QString>

#include <optional>

namespace velmor {

// Seconds of audio in the MP3 file, exact after a scan of every frame (CBR or VBR, with or
// without ID3 tags); std::nullopt when the file is missing, unreadable or not MP3. Callers
// send the value truncated to whole seconds, and no duration at all on failure. Each call
// has its own decoder handle, so calls may run at the same time on any thread.
std::optional<double> GetMp3Duration(const QString &fileName);

} // namespace velmor
