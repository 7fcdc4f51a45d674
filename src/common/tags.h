// Object tags that the common helpers compare (exact, case-sensitive).
#pragma once

#include <string_view>

namespace Assets::Scripts::Common {

class Tags {
 public:
  // The object carrying the camera that the camera and picking helpers use.
  static constexpr std::string_view MainCamera = "MainCamera";
};

}  // namespace Assets::Scripts::Common
