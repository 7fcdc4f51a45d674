// Registers the analytics and telemetry components.
#include "analytics/vexo_ga_manager.h"
#include "analytics/zubra_analytics_manager.h"
#include "platform/fields.h"

void RegisterAnalyticsComponents(fw::ComponentRegistry& r) {
  r.Add<Zubra::ZubraAnalyticsManager>();
  r.Add<Assets::Scripts::Manager::VexoGAManager>();
}
