// The one way the engine reads JSON: every file the game reads (scenes,
// templates, resources, preferences, remote configuration) goes through here,
// so nesting is bounded, a number a double cannot hold is the file's error, and
// what an error echoes stays short. Any thread.
#pragma once

#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

namespace fw {

using Json = nlohmann::json;

// Arrays and objects nest at most this deep; deeper text is rejected before it
// is built, so no reader or writer of a value ever recurses further.
constexpr int kMaxJsonDepth = 128;
// Values, names and paths echoed in an error message are cut to this many bytes.
constexpr size_t kEchoLimit = 200;

// `text` cut to `limit` bytes (at a character boundary, marked with "...").
std::string Clip(std::string_view text, size_t limit = kEchoLimit);

// Parses `text`; a DataError naming `name` when it is not JSON, nests too deep,
// or holds a number out of a double's range (1e999).
Json ParseJson(std::string_view text, const std::string& name);

// A file's bytes; a DataError naming `name` when it cannot be read (missing, a
// folder, no permission).
std::string ReadTextFile(const std::filesystem::path& file, const std::string& name);

// The same for a file: a DataError naming `name` also when it cannot be read
// (missing, a folder, no permission).
Json ReadJsonFile(const std::filesystem::path& file, const std::string& name);

}  // namespace fw
