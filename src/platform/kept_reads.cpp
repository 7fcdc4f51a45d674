// The process's kept readings, checked byte for byte against their files.
#include "platform/kept_reads.h"

#include <map>
#include <mutex>

#include "platform/errors.h"
#include "platform/json_reader.h"

namespace fw {
namespace {

struct Kept {
  std::shared_ptr<const void> data;
  FileBytes files;
};

std::mutex gMutex;
std::map<std::string, Kept>& KeptReads() {
  // Never destroyed: engines may outlive static destruction's order, and a kept
  // clip must not be freed after the mixer has gone.
  static auto& kept = *new std::map<std::string, Kept>;
  return kept;
}

bool Unchanged(const std::filesystem::path& file, const std::string& bytes) {
  try {
    return ReadTextFile(file, file.string()) == bytes;
  } catch (const DataError&) {
    return false;
  }
}

}  // namespace

std::shared_ptr<const void> FindKeptRead(const std::string& key) {
  std::lock_guard lock(gMutex);
  auto it = KeptReads().find(key);
  if (it == KeptReads().end()) return nullptr;
  for (const auto& [file, bytes] : it->second.files)
    if (!Unchanged(file, bytes)) {
      KeptReads().erase(it);
      return nullptr;
    }
  return it->second.data;
}

void KeepRead(const std::string& key, std::shared_ptr<const void> data, FileBytes files) {
  std::lock_guard lock(gMutex);
  KeptReads()[key] = {std::move(data), std::move(files)};
}

}  // namespace fw
