// The single-instance rule of the long-lived managers: the first one claims
// `instance` and survives scene loads; a copy in a later scene destroys its
// whole object at once.
#pragma once

#include "platform/engine.h"
#include "platform/handle.h"

// False for a copy, which is gone when this returns.
template <class T>
bool ClaimSingleInstance(T& self, fw::Handle<T>& instance) {
  if (instance) {
    fw::DestroyImmediate(self.gameObject());
    return false;
  }
  instance = &self;
  fw::DontDestroyOnLoad(self.gameObject());
  return true;
}
