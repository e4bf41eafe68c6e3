#pragma once
// Uploaded pictures and sounds: checked by size and by their leading bytes, stored under
// generated names; nothing from the request names a file.

#include <optional>
#include <string>

namespace velmor::dev {

inline constexpr std::size_t kMaxPictureBytes = 2 * 1024 * 1024;
inline constexpr std::size_t kMaxVoiceBytes = 5 * 1024 * 1024;

enum class MediaKind { Picture, Voice };

// File extension for the content's signature, or nothing when it is not of the kind.
std::optional<std::string> sniffExtension(const std::string &content, MediaKind kind);

class FileStore
{
public:
    explicit FileStore(std::string folder);

    // Writes the content under a fresh random name with the given extension; returns the name.
    std::string store(const std::string &content, const std::string &extension) const;

    // Content of a stored file; the name must be one this store generates.
    std::optional<std::string> read(const std::string &name) const;

    static bool isGeneratedName(const std::string &name);
    const std::string &folder() const { return m_folder; }

private:
    std::string m_folder;
};

} // namespace velmor::dev
