// The analytics ad events of the ad manager: action, ad type, the SDK's name and
// the placement, sent through the analytics SDK.
#pragma once

#include <string_view>

#include "platform/analytics/analytics.h"

inline void SendAdEvent(fw::AdAction action, fw::AdType type, std::string_view sdkName,
                        std::string_view placement) {
  fw::AnalyticsSdk::Current().AddAdEvent(action, type, sdkName, placement);
}
