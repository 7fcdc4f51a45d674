// The stored-preferences store: named ints and floats in memory, saved to one
// JSON file atomically (temp file, fsync, rename, fsync of the folder) so that an
// interrupted save leaves the previous file whole. Main thread only (its
// background saves run on a worker of their own).
#pragma once

#include <filesystem>
#include <functional>
#include <future>
#include <limits>
#include <map>
#include <string>
#include <variant>

namespace fw {

class PrefsStore {
 public:
  // Reads `file` if it exists. A file that is not JSON or holds a value that is
  // not an int or a float is moved aside to `<file>.corrupt-N` (the first free
  // N) with an error, and the store starts empty. A file that cannot be read
  // (permissions, a disk fault) is left as it is: one error, and the store
  // stays in memory for the run, saving nothing. So does a folder that cannot
  // be made. An empty path keeps the store in memory.
  // `background`: Tick's saves write on a worker thread, so that no frame waits
  // for the disk; the next Tick or Save collects the result. Explicit saves
  // (Save, `saveNow`) always write before they return.
  explicit PrefsStore(std::filesystem::path file, bool background = false);

  // `def` for a missing key and for a key that holds the other type, except
  // that a whole-number float reads as that int.
  int GetInt(const std::string& key, int def = 0) const;
  float GetFloat(const std::string& key, float def = 0) const;
  // A write replaces the key's value and type. `saveNow` saves at once; other
  // writes are saved by Tick within one second of real time.
  void SetInt(const std::string& key, int value, bool saveNow = false);
  void SetFloat(const std::string& key, float value, bool saveNow = false);
  bool HasKey(const std::string& key) const;
  void DeleteKey(const std::string& key);
  void DeleteAll();

  // Writes the file when anything changed since the last save; false when that
  // failed (reported once until a save succeeds) or the store is in memory.
  bool Save();
  // Once a frame with the real time since launch: saves pending changes, at most
  // once a second, so no change waits longer than that.
  void Tick(double realTime);

  const std::filesystem::path& file() const { return file_; }

  // Tests: called before each step of a save; returning true fails that step as
  // an I/O error would.
  enum class SaveStep { Write, Sync, Rename, SyncFolder };
  void SetSaveFaultForTests(std::function<bool(SaveStep)> fault) { fault_ = std::move(fault); }

  static constexpr double kSaveInterval = 1.0;

 private:
  using Value = std::variant<int, float>;

  void Load();
  void MoveAside(const std::string& reason);
  void RemoveStaleTempFiles() const;
  void WriteFile(const std::string& text) const;  // throws std::system_error
  std::string Serialise() const;
  std::string Write(const std::string& text) const;  // the error, empty when saved
  // Takes a write's outcome: a failure is reported once until a save succeeds,
  // and the store stays dirty. True when it saved.
  bool Finish(const std::string& error);
  void Set(const std::string& key, Value value, bool saveNow);

  std::filesystem::path file_;
  std::map<std::string, Value, std::less<>> values_;
  bool inMemory_ = false;
  bool dirty_ = false;
  bool failing_ = false;
  double lastTick_ = 0;
  double lastSave_ = -std::numeric_limits<double>::infinity();
  std::function<bool(SaveStep)> fault_;
  bool background_;
  std::future<std::string> pending_;  // last: a write in flight ends before the rest goes
};

}  // namespace fw
