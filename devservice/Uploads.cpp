/*
 * Checks uploaded pictures and sounds by their leading bytes and keeps them on disk under random
 * names. store writes the content to a ".part" file and renames it, so a reader never opens a
 * half-written upload. read serves only names that pass isGeneratedName, which admits exactly 32
 * lowercase hex digits, a dot and one of the extensions sniffExtension can return; any other text
 * from a request never reaches the filesystem.
 */
#include "Uploads.h"

#include "Security.h"

#include <filesystem>
#include <fstream>
#include <cctype>
#include <set>
#include <sstream>
#include <stdexcept>

namespace velmor::dev {

std::optional<std::string> sniffExtension(const std::string &c, MediaKind kind)
{
    // compare with content shorter than the signature compares fewer characters and reports a
    // mismatch, so short content never matches.
    const auto starts = [&c](std::string_view magic) { return c.compare(0, magic.size(), magic) == 0; };
    if (kind == MediaKind::Picture) {
        if (starts("\x89PNG\r\n\x1a\n"))
            return "png";
        if (starts("\xFF\xD8\xFF"))
            return "jpg";
        if (starts("GIF87a") || starts("GIF89a"))
            return "gif";
        // Two letters alone are too weak a signature, so a BMP must also be longer than 26 bytes.
        if (starts("BM") && c.size() > 26)
            return "bmp";
        return std::nullopt;
    }
    if (starts("ID3"))
        return "mp3";
    // A bare MPEG audio frame: a 0xFF byte followed by a byte whose top three bits are set.
    if (c.size() > 2 && static_cast<unsigned char>(c[0]) == 0xFF && (static_cast<unsigned char>(c[1]) & 0xE0) == 0xE0)
        return "mp3";
    // A RIFF container is accepted only when bytes 8 to 11 name the WAVE form.
    if (starts("RIFF") && c.size() > 12 && c.compare(8, 4, "WAVE") == 0)
        return "wav";
    if (starts("#!AMR"))
        return "amr";
    return std::nullopt;
}

FileStore::FileStore(std::string folder)
    : m_folder(std::move(folder))
{
    // Creates the folder and any missing parents; an existing folder is left as it is.
    std::filesystem::create_directories(m_folder);
}

std::string FileStore::store(const std::string &content, const std::string &extension) const
{
    const std::string name = randomHex(16) + "." + extension;
    // The ".part" suffix fails isGeneratedName, so read never serves an unfinished upload.
    const auto tmp = std::filesystem::path(m_folder) / (name + ".part");
    {
        std::ofstream out(tmp, std::ios::binary);
        out.write(content.data(), static_cast<std::streamsize>(content.size()));
        if (!out)
            throw std::runtime_error("cannot write upload");
    }
    // The rename publishes the file under its final name in one step.
    std::filesystem::rename(tmp, std::filesystem::path(m_folder) / name);
    return name;
}

bool FileStore::isGeneratedName(const std::string &name)
{
    static const std::set<std::string> extensions = {"png", "jpg", "gif", "bmp", "mp3", "wav", "amr"};
    constexpr std::size_t kHexDigits = 32;
    // Needs at least one character after the dot, and the dot exactly at position 32.
    if (name.size() <= kHexDigits + 1 || name[kHexDigits] != '.')
        return false;
    for (std::size_t i = 0; i < kHexDigits; ++i) {
        // Uppercase hex digits are refused, as are any other characters, so no slash or dot can
        // appear in the hex part.
        if (!std::isdigit(static_cast<unsigned char>(name[i])) && (name[i] < 'a' || name[i] > 'f'))
            return false;
    }
    // The suffix must equal an extension exactly, so "png.part" or "exe" is refused.
    return extensions.count(name.substr(kHexDigits + 1)) > 0;
}

std::optional<std::string> FileStore::read(const std::string &name) const
{
    // Any other name gives nothing, exactly as a missing file does.
    if (!isGeneratedName(name))
        return std::nullopt;
    std::ifstream in(std::filesystem::path(m_folder) / name, std::ios::binary);
    if (!in)
        return std::nullopt;
    std::ostringstream buf;
    buf << in.rdbuf();
    return buf.str();
}

} // namespace velmor::dev
