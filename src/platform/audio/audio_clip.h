// An audio clip asset: a WAV or OGG file inside the assets folder, loaded once
// per engine and shared by every field and source that names it. Main thread.
#pragma once

#include <memory>
#include <string>

#include "platform/fields.h"

struct Mix_Chunk;

namespace fw {

class AudioClip {
 public:
  const std::string& name() const { return name_; }  // the asset path, "audio/button.wav"
  float length() const { return length_; }           // seconds

 private:
  friend class AudioSystem;
  AudioClip(std::string name, float length, std::shared_ptr<Mix_Chunk> chunk)
      : name_(std::move(name)), length_(length), chunk_(std::move(chunk)) {}

  std::string name_;
  float length_;
  std::shared_ptr<Mix_Chunk> chunk_;  // null when nothing can be rendered
};

using AudioClipRef = std::shared_ptr<const AudioClip>;

// A clip field: {"asset": "audio/button.wav"}, or null for none. The file is
// decoded while the scene is built. A clip that is missing or cannot be decoded
// is one engine error naming file, object path and field, and the field stays
// empty (the sound is silent); a path that leaves the assets folder fails the load.
template <>
struct FieldTraits<AudioClipRef> {
  static void Read(const Json& v, AudioClipRef& out, const LoadContext& ctx);
  static Json Show(const AudioClipRef& clip);
};

}  // namespace fw
