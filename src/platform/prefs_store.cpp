// The preferences store, its file format and the game-facing facade.
//
// The file is one JSON object: an int is a JSON integer, a float a JSON number
// with a point or exponent, or "NaN" / "Infinity" / "-Infinity".
#include "platform/prefs_store.h"

#include <fcntl.h>
#include <fmt/format.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <chrono>
#include <cmath>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <system_error>

#include "platform/engine.h"
#include "platform/errors.h"
#include "platform/json_reader.h"
#include "platform/log.h"
#include "platform/prefs.h"
#include "platform/text_format.h"
#include "platform/trace.h"

namespace fw {
namespace {

using PrefsJson = nlohmann::ordered_json;

// The double that prints as the float's shortest text (12.5, not
// 12.5000000001...), when it converts back to the very same float.
PrefsJson FloatToJson(float f) {
  // JSON has no number for NaN or the infinities, so they are stored as text, which ValueFromJson
  // turns back into floats.
  if (!std::isfinite(f)) return FormatFloat(f);
  std::string text = FormatFloat(f);
  double d = 0;
  std::from_chars(text.data(), text.data() + text.size(), d);
  // 0.1f is written as 0.1 and not as 0.10000000149011612. If parsing fails, d stays 0 and the
  // comparison falls back to the exact widened value.
  return static_cast<float>(d) == f ? d : static_cast<double>(f);
}

PrefsJson ValueToJson(const std::variant<int, float>& value) {
  // The held type decides the JSON form: int 3 is written as 3 and float 3 as 3.0, so the type
  // survives a reload.
  if (const int* i = std::get_if<int>(&value)) return *i;
  return FloatToJson(std::get<float>(value));
}

std::variant<int, float> ValueFromJson(const std::string& key, const Json& v) {
  // is_number_integer() is true for unsigned values as well, so this test must come first;
  // otherwise a value above the int64 range would wrap before it is compared.
  if (v.is_number_unsigned()) {
    if (v.get<uint64_t>() <= uint64_t{std::numeric_limits<int>::max()}) return v.get<int>();
  } else if (v.is_number_integer()) {
    int64_t i = v.get<int64_t>();
    if (i >= std::numeric_limits<int>::min() && i <= std::numeric_limits<int>::max())
      return static_cast<int>(i);
  } else if (v.is_number_float()) {
    double d = v.get<double>();
    // Below the midpoint between the largest float and 2^128: rounds to a finite float.
    if (std::fabs(d) < 0x1.ffffffp+127) return static_cast<float>(d);
  } else if (v.is_string()) {
    const auto& s = v.get_ref<const std::string&>();
    if (s == "NaN") return std::numeric_limits<float>::quiet_NaN();
    if (s == "Infinity") return std::numeric_limits<float>::infinity();
    if (s == "-Infinity") return -std::numeric_limits<float>::infinity();
  }
  // Values that fit no branch end here: 3000000000, a boolean, null, an array or some other
  // string. Load() then rejects the whole file, not just this entry.
  throw std::runtime_error(
      fmt::format("\"{}\" holds a {} that is not an int or a float", Clip(key), v.type_name()));
}

// Empty when the file does not exist; throws when it exists but cannot be read.
std::optional<std::string> ReadFile(const std::filesystem::path& file) {
  int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0 && errno == ENOENT) return std::nullopt;
  if (fd < 0) throw std::system_error(errno, std::generic_category(), "cannot open it");
  std::string text;
  char buffer[4096];
  ssize_t n;
  while ((n = ::read(fd, buffer, sizeof buffer)) != 0) {
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      // close() may overwrite errno, so the read error is kept first.
      int error = errno;
      ::close(fd);
      throw std::system_error(error, std::generic_category(), "cannot read it");
    }
    text.append(buffer, static_cast<size_t>(n));
  }
  ::close(fd);
  return text;
}

bool WriteAll(int fd, const std::string& text) {
  size_t done = 0;
  while (done < text.size()) {
    // write() may take fewer bytes than asked. If it takes 4096 of 10000, the next call starts at
    // offset 4096 with 5904 left.
    ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

// Flushes the folder entry itself, so that a rename inside it survives a power loss. On failure
// errno holds the cause for ThrowErrno, hence the save and restore around close().
bool SyncFolder(const std::filesystem::path& folder) {
  int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  bool ok = ::fsync(fd) == 0;
  int error = errno;
  ::close(fd);
  errno = error;
  return ok;
}

// Call it straight after the failing call, before anything else can change errno.
[[noreturn]] void ThrowErrno(const char* what) {
  throw std::system_error(errno, std::generic_category(), what);
}

std::filesystem::path FolderOf(const std::filesystem::path& file) {
  // A bare file name has an empty parent path, which could not be opened as a folder.
  return file.has_parent_path() ? file.parent_path() : std::filesystem::path(".");
}

// Shared by WriteFile, which makes these files, and RemoveStaleTempFiles, which finds them by this
// prefix. "prefs.json" gives "prefs.json.tmp-".
std::string TempPrefix(const std::filesystem::path& file) {
  return file.filename().string() + ".tmp-";
}

// `<file>.corrupt-N` with the first N not taken; empty when that cannot be told.
std::filesystem::path FreeAsideName(const std::filesystem::path& file) {
  for (int n = 1;; ++n) {
    std::filesystem::path aside = file;
    aside += ".corrupt-" + std::to_string(n);
    std::error_code ec;
    // symlink_status does not follow links, so a dangling link counts as a taken name and is not
    // replaced by the rename.
    auto type = std::filesystem::symlink_status(aside, ec).type();
    if (type == std::filesystem::file_type::not_found) return aside;
    if (type == std::filesystem::file_type::none) return {};
  }
}

// dump() throws on invalid UTF-8. Refusing the key here keeps it out of values_, where it would
// make every later Serialise() throw.
void CheckKey(const std::string& key) {
  try {
    (void)PrefsJson(key).dump();
  } catch (const nlohmann::json::exception&) {
    throw std::invalid_argument("preference key is not valid UTF-8");
  }
}

}  // namespace

PrefsStore::PrefsStore(std::filesystem::path file, bool background)
    : file_(std::move(file)), background_(background) {
  if (file_.empty()) {
    inMemory_ = true;
    return;
  }
  std::error_code ec;
  std::filesystem::create_directories(FolderOf(file_), ec);
  if (ec) {
    Log::EngineError(fmt::format("Cannot make the data folder {}: {}; preferences stay in memory",
                                 FolderOf(file_).string(), ec.message()));
    inMemory_ = true;
    return;
  }
  // Cleaning up and loading happen only with a usable folder; the in-memory cases above return
  // before touching the file.
  RemoveStaleTempFiles();
  Load();
}

int PrefsStore::GetInt(const std::string& key, int def) const {
  auto it = values_.find(key);
  if (it == values_.end()) return def;
  if (const int* i = std::get_if<int>(&it->second)) return *i;
  // A whole number stored as a float (hand-edited, or written by another
  // build) is still that number: reading it as the default would lose it.
  float f = std::get<float>(it->second);
  // The bounds are exact floats: -2^31 fits an int and is allowed, 2^31 does not and is excluded.
  // 3.0 reads as 3, while 3.5 and NaN give the default.
  bool whole = std::isfinite(f) && f == std::floor(f) && f >= -2147483648.0f && f < 2147483648.0f;
  return whole ? static_cast<int>(f) : def;
}

float PrefsStore::GetFloat(const std::string& key, float def) const {
  auto it = values_.find(key);
  if (it == values_.end()) return def;
  const float* f = std::get_if<float>(&it->second);
  return f ? *f : def;
}

void PrefsStore::SetInt(const std::string& key, int value, bool saveNow) {
  Set(key, value, saveNow);
}

void PrefsStore::SetFloat(const std::string& key, float value, bool saveNow) {
  Set(key, value, saveNow);
}

bool PrefsStore::HasKey(const std::string& key) const { return values_.contains(key); }

void PrefsStore::DeleteKey(const std::string& key) {
  // Erasing a key that is not held changes nothing, so it causes no write.
  if (values_.erase(key) > 0) dirty_ = true;
}

void PrefsStore::DeleteAll() {
  if (values_.empty()) return;
  values_.clear();
  dirty_ = true;
}

bool PrefsStore::Save() {
  // get() blocks until the background write ends. If that write failed, Finish() marks the store
  // dirty again and the code below retries at once.
  if (pending_.valid()) Finish(pending_.get());  // in file order: the older write first
  // Save() is given no time, so the last tick's stands in; the next automatic save waits a full
  // interval from there.
  lastSave_ = lastTick_;
  if (inMemory_) return false;
  if (!dirty_) return true;
  // Cleared before the write; Finish() sets it again if the write fails.
  dirty_ = false;
  return Finish(Write(Serialise()));
}

void PrefsStore::Tick(double realTime) {
  lastTick_ = realTime;
  using namespace std::chrono_literals;
  // A zero wait only polls, so a slow disk does not hold up the tick.
  if (pending_.valid() && pending_.wait_for(0s) == std::future_status::ready)
    Finish(pending_.get());
  // One background write at a time: changes made meanwhile stay dirty and go out in a later tick.
  if (!dirty_ || pending_.valid() || realTime - lastSave_ < kSaveInterval) return;
  if (!background_ || inMemory_) {
    Save();
    return;
  }
  // Stamped at the start of the write, so a failed one is retried after the interval and not on
  // the next tick.
  lastSave_ = lastTick_;
  dirty_ = false;
  // The capture runs Serialise() on the calling thread, so the task works on a snapshot and never
  // reads values_ while the game changes it. The task still uses the store through `this`, so the
  // store must outlive it.
  pending_ = std::async(std::launch::async, [this, text = Serialise()] { return Write(text); });
}

std::string PrefsStore::Serialise() const {
  PrefsJson doc = PrefsJson::object();
  for (const auto& [key, value] : values_) doc[key] = ValueToJson(value);
  return doc.dump(2) + "\n";
}

// Returns the error as text, empty on success, so that a background failure reaches Finish() on
// the thread that calls Tick() or Save().
std::string PrefsStore::Write(const std::string& text) const {
  try {
    WriteFile(text);
  } catch (const std::system_error& e) {
    return e.what();
  }
  return {};
}

bool PrefsStore::Finish(const std::string& error) {
  if (error.empty()) {
    failing_ = false;
    return true;
  }
  // Only the first failure of a run is logged. A success resets the flag, so fail, fail, succeed,
  // fail logs twice.
  if (!failing_)
    Log::EngineError(fmt::format("Cannot save preferences to {}: {}", file_.string(), error));
  failing_ = true;
  dirty_ = true;  // tried again within a second
  return false;
}

void PrefsStore::Set(const std::string& key, Value value, bool saveNow) {
  // A key already held was checked when it came in.
  if (auto it = values_.find(key); it != values_.end()) {
    // Replaces the type along with the value: SetFloat on a key that held an int leaves a float.
    it->second = value;
  } else {
    // Checked before the insert, so a refused key leaves the store unchanged.
    CheckKey(key);
    values_.emplace(key, value);
  }
  // Must be set before Save(), which otherwise returns true without writing.
  dirty_ = true;
  // Traced after the save, with what it did.
  bool saved = saveNow && Save();
  if (Engine* engine = Engine::CurrentOrNull(); engine && engine->trace().enabled()) {
    engine->trace().Write("pref", {{"key", key},
                                   {"type", std::holds_alternative<int>(value) ? "int" : "float"},
                                   {"value", ValueToJson(value)},
                                   {"saved", saved}});
  }
}

void PrefsStore::Load() {
  std::optional<std::string> text;
  try {
    text = ReadFile(file_);
  } catch (const std::system_error& e) {
    // The file may be fine (a permission or disk fault): moving it aside or
    // saving over it could lose the player's progress.
    Log::EngineError(fmt::format(
        "Cannot read preferences file {}: {}; this run keeps preferences in memory and saves "
        "nothing",
        file_.string(), e.what()));
    inMemory_ = true;
    return;
  }
  // No file yet: the store starts empty and saves as usual, unlike the unreadable case above.
  if (!text) return;
  try {
    Json doc = ParseJson(*text, file_.string());
    if (!doc.is_object()) throw std::runtime_error("it does not hold a JSON object");
    for (const auto& [key, value] : doc.items())
      values_.insert_or_assign(key, ValueFromJson(key, value));
  } catch (const DataError& e) {
    // Drops the entries read before the bad one as well, so a file is taken whole or not at all.
    values_.clear();
    MoveAside(e.message());
  } catch (const std::exception& e) {
    values_.clear();
    MoveAside(e.what());
  }
}

void PrefsStore::MoveAside(const std::string& reason) {
  std::error_code ec;
  std::filesystem::path aside = FreeAsideName(file_);
  if (!aside.empty()) std::filesystem::rename(file_, aside, ec);
  if (aside.empty() || ec) {
    Log::EngineError(
        fmt::format("Preferences file {} is unusable ({}) and cannot be moved aside; "
                    "started from the defaults",
                    file_.string(), reason));
    return;
  }
  Log::EngineError(fmt::format(
      "Preferences file {} is unusable ({}); moved it to {} and started from the defaults",
      file_.string(), reason, aside.string()));
}

// A temp file left behind is a save that was cut short; the file it was meant
// to replace is still whole, so the leftover carries nothing worth keeping.
void PrefsStore::RemoveStaleTempFiles() const {
  std::error_code ec;
  std::string prefix = TempPrefix(file_);
  for (std::filesystem::directory_iterator it(FolderOf(file_), ec), end; !ec && it != end;
       it.increment(ec)) {
    // A failed removal does not end the loop, because a successful increment clears ec before it
    // is tested again.
    if (it->path().filename().string().starts_with(prefix)) std::filesystem::remove(it->path(), ec);
  }
}

void PrefsStore::WriteFile(const std::string& text) const {
  // Lets fault_ make a chosen step fail. The real call is then skipped by the || below, and errno
  // is set as a system call would leave it.
  auto injected = [this](SaveStep step) {
    if (!fault_ || !fault_(step)) return false;
    errno = EIO;
    return true;
  };
  // The temporary file sits in the target's folder because rename() cannot cross file systems.
  // mkstemp needs the six X's at the end and writes the chosen name back into temp.
  std::string temp = (FolderOf(file_) / TempPrefix(file_)).string() + "XXXXXX";
  int fd = ::mkstemp(temp.data());
  if (fd < 0) ThrowErrno("cannot make a temporary file");
  bool renamed = false;
  try {
    if (injected(SaveStep::Write) || !WriteAll(fd, text)) ThrowErrno("cannot write");
    // Flushed before the rename; otherwise a power loss could leave the real name on a file whose
    // data never reached the disk.
    if (injected(SaveStep::Sync) || ::fsync(fd) != 0) ThrowErrno("cannot flush");
    int closed = ::close(fd);
    // Cleared before the result is tested, so the handler below does not close the descriptor a
    // second time.
    fd = -1;
    if (closed != 0) ThrowErrno("cannot close");
    if (injected(SaveStep::Rename) || ::rename(temp.c_str(), file_.c_str()) != 0)
      ThrowErrno("cannot replace the old file");
    // From here the temporary name is gone and the new file is in place. A folder flush that fails
    // still counts as a failed save, so the write is repeated later.
    renamed = true;
    if (injected(SaveStep::SyncFolder) || !SyncFolder(FolderOf(file_)))
      ThrowErrno("cannot flush the folder");
  } catch (...) {
    if (fd >= 0) ::close(fd);
    if (!renamed) ::unlink(temp.c_str());
    throw;
  }
}

// These calls look up the current engine each time and keep nothing themselves, so they need a
// current engine.
int Prefs::GetInt(const std::string& key, int def) {
  return Engine::Current().prefs().GetInt(key, def);
}
float Prefs::GetFloat(const std::string& key, float def) {
  return Engine::Current().prefs().GetFloat(key, def);
}
void Prefs::SetInt(const std::string& key, int value, bool saveNow) {
  Engine::Current().prefs().SetInt(key, value, saveNow);
}
void Prefs::SetFloat(const std::string& key, float value, bool saveNow) {
  Engine::Current().prefs().SetFloat(key, value, saveNow);
}
bool Prefs::HasKey(const std::string& key) { return Engine::Current().prefs().HasKey(key); }
void Prefs::DeleteKey(const std::string& key) { Engine::Current().prefs().DeleteKey(key); }
void Prefs::DeleteAll() { Engine::Current().prefs().DeleteAll(); }
// The result is dropped here; a failed write is still logged and retried by the store.
void Prefs::Save() { Engine::Current().prefs().Save(); }

}  // namespace fw
