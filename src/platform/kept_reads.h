// Scenes, templates and decoded clips read before in this process, for the next
// engine that opens them (the tests and the level lab open the same files many times): a
// reading is reused only while every file it came from holds the same bytes, so
// an edited file is always read anew. Any thread.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace fw {

// The files a reading came from, with the bytes it parsed.
using FileBytes = std::vector<std::pair<std::filesystem::path, std::string>>;

// The reading kept under `key` while its files are unchanged, else null.
std::shared_ptr<const void> FindKeptRead(const std::string& key);
void KeepRead(const std::string& key, std::shared_ptr<const void> data, FileBytes files);

}  // namespace fw
