// The game's stored preferences: named ints and floats that survive restarts,
// on the current engine's store (see prefs_store.h for when they reach disk). Main thread.
#pragma once

#include <string>

namespace fw {

class Prefs {
 public:
  static int GetInt(const std::string& key, int def = 0);
  static float GetFloat(const std::string& key, float def = 0);
  static void SetInt(const std::string& key, int value, bool saveNow = false);
  static void SetFloat(const std::string& key, float value, bool saveNow = false);
  static bool HasKey(const std::string& key);
  static void DeleteKey(const std::string& key);
  static void DeleteAll();
  static void Save();
};

}  // namespace fw
