// The mediation SDK key, a build setting (CMake cache variable FW_ADS_SDK_KEY):
// 86 letters, digits or underscores. Pass it to the SDK only; never log, trace,
// show or store it. Any thread (a constant).
#pragma once

#include <string_view>

namespace fw {

std::string_view BuildAdSdkKey();

}  // namespace fw
