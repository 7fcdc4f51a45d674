// The one source file that holds the SDK key; CMake defines FW_ADS_SDK_KEY here only.
#include "platform/ads/sdk_key.h"

namespace fw {

std::string_view BuildAdSdkKey() { return FW_ADS_SDK_KEY; }

}  // namespace fw
