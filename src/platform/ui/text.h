// A screen text label: the string it shows, its size and colour. Game code
// writes `text`; drawing belongs to the UI renderer.
#pragma once

#include <string>

#include "platform/component.h"
#include "platform/fields.h"
#include "platform/math.h"

namespace fw {

class Text : public Component {
  FW_COMPONENT(Text)
 public:
  static void Describe(TypeBuilder<Text>& t);

  std::string text;
  int fontSize = 14;
  Color color = Color::black();
};

}  // namespace fw
