// Field declarations of the control rectangle and its pixel rectangle.
#include "platform/ui/rect.h"

#include "platform/ui/layout.h"

namespace fw {

void RectTransform::Describe(TypeBuilder<RectTransform>& t) {
  t.Field("anchorMin", &RectTransform::anchorMin)
      .Field("anchorMax", &RectTransform::anchorMax)
      .Field("pivot", &RectTransform::pivot)
      .Field("anchoredPosition", &RectTransform::anchoredPosition)
      .Field("sizeDelta", &RectTransform::sizeDelta);
}

ScreenRect RectTransform::screenRect() const { return ControlRect(gameObject()); }

Vec2 RectTransform::rectSize() const { return ControlUnitSize(gameObject()); }

}  // namespace fw
