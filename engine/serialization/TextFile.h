#pragma once
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace Engine {

// The whole file, or nothing when it cannot be read.
std::optional<std::string> ReadTextFile(const std::filesystem::path& path);

// Replaces the file as one step: the text goes to a temporary file in the same folder, which
// is then renamed over the target, so a reader sees the old text or the new, never a mix.
// Creates missing folders. Throws std::runtime_error on failure (the old file stays).
void WriteFileAtomically(const std::filesystem::path& path, std::string_view bytes);

}  // namespace Engine
