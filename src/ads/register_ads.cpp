// Registers the advertising layer's component types.
#include "ads/base_ads_manager.h"
#include "platform/fields.h"

void RegisterAdsComponents(fw::ComponentRegistry& r) { r.Add<BaseAdsManager>(); }
