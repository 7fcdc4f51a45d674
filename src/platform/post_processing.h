// Post-processing settings shared by several scenes: an asset (JSON under
// assets/) loaded once per engine, whose colorize colour game code writes at run
// time and the renderer blends over the frame. Main thread.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/fields.h"

namespace fw {

struct Color32 {
  uint8_t r = 255, g = 255, b = 255, a = 0;
  bool operator==(const Color32&) const = default;
};

struct PostProcessSettings {
  std::string path;
  Color32 colorize;
};

// A field naming the settings asset: {"asset": "postfx/Default.json"}.
using PostProcessProfile = std::shared_ptr<PostProcessSettings>;

template <>
struct FieldTraits<PostProcessProfile> {
  static void Read(const Json& v, PostProcessProfile& out, const LoadContext& ctx);
  static Json Show(const PostProcessProfile& p);
};

}  // namespace fw
