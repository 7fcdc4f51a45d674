// Level data: the figure template a level is played with. Put on a level
// template's root; the level play controller creates the figure from it under
// the name "Player". A level without one keeps the scene's own figure.
#pragma once

#include "platform/component.h"
#include "platform/fields.h"
#include "platform/prefab.h"

class LevelFigure : public fw::Component {
  FW_COMPONENT(LevelFigure)
 public:
  static void Describe(fw::TypeBuilder<LevelFigure>& t) { t.Field("figure", &LevelFigure::figure); }

  fw::Prefab figure;
};
