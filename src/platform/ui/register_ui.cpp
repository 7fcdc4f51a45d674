// Registers the screen-control component types.
#include "platform/fields.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/image.h"
#include "platform/ui/rect.h"
#include "platform/ui/text.h"

namespace fw {

// A type's name resolves through the registry's Find, as watch requests use it, only after it is
// added to that registry.
void RegisterUiComponents(ComponentRegistry& r) {
  r.Add<Canvas>();
  r.Add<RectTransform>();
  r.Add<Image>();
  r.Add<Text>();
  r.Add<Button>();
}

}  // namespace fw
