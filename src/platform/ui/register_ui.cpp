// Registers the screen-control component types.
#include "platform/fields.h"
#include "platform/ui/button.h"
#include "platform/ui/text.h"

namespace fw {

void RegisterUiComponents(ComponentRegistry& r) {
  r.Add<Text>();
  r.Add<Button>();
}

}  // namespace fw
