// What the fuzz targets share: a scratch folder for the files they read, and
// the component registry the game runs with.
#pragma once

#include <stdlib.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

#include "boot/register_components.h"
#include "platform/engine.h"
#include "platform/fields.h"
#include "platform/log.h"

namespace fw::fuzz {

inline std::string_view Bytes(const uint8_t* data, size_t size) {
  return {reinterpret_cast<const char*>(data), size};
}

// One folder per fuzzing process, under $TMPDIR, removed at exit.
inline const std::filesystem::path& Scratch() {
  struct Folder {
    Folder() {
      std::string tmpl = (std::filesystem::temp_directory_path() / "fennwick-fuzz-XXXXXX").string();
      if (!mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp failed");
      path = tmpl;
    }
    ~Folder() {
      std::error_code ec;
      std::filesystem::remove_all(path, ec);
    }
    std::filesystem::path path;
  };
  static const Folder folder;
  return folder.path;
}

inline void WriteFile(const std::filesystem::path& file, std::string_view text) {
  std::filesystem::create_directories(file.parent_path());
  std::ofstream(file, std::ios::binary | std::ios::trunc)
      .write(text.data(), static_cast<std::streamsize>(text.size()));
}

// Every component type, quiet logs: the targets look for crashes, not messages.
inline void Setup() {
  static bool done = [] {
    RegisterPlatformComponents(ComponentRegistry::Global());
    RegisterGameComponents(ComponentRegistry::Global());
    Log::SetEcho(false);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    return true;
  }();
  (void)done;
}

// An engine kept across runs, as making one costs more than most inputs; made
// anew every 1000 runs so what runs leave behind (error counts) stays small.
inline Engine& ReusedEngine(const EngineConfig& config) {
  static std::unique_ptr<Engine> engine;
  static int runs = 0;
  if (!engine || ++runs % 1000 == 0) {
    engine.reset();
    engine = std::make_unique<Engine>(config);
  }
  return *engine;
}

// The next frame of `engine`, at 1/60 s a frame.
inline void NextFrame(Engine& engine) { engine.RunFrame((engine.frameCount() + 1) / 60.0); }

}  // namespace fw::fuzz
