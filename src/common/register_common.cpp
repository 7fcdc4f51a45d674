// Registers the component types of the common helpers.
#include "common/delay_processor.h"
#include "platform/fields.h"

void RegisterCommonComponents(fw::ComponentRegistry& r) {
  r.Add<Assets::Scripts::Common::DelayProcessor>();
}
