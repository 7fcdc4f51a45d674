// Registers the analytics components.
#include "analytics/zubra_analytics_manager.h"
#include "platform/fields.h"

void RegisterAnalyticsComponents(fw::ComponentRegistry& r) {
  r.Add<Zubra::ZubraAnalyticsManager>();
}
