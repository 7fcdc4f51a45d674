// The preferences store: values and types, when changes reach the file, broken
// files, failed saves, and saves cut short by a killed process.
#include "platform/prefs.h"

#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <limits>
#include <sstream>

#include "platform/engine.h"
#include "platform/prefs_store.h"
#include "test_support/engine_lab.h"
#include "test_support/trace_reader.h"

namespace {

using fw::PrefsStore;
using SaveStep = fw::PrefsStore::SaveStep;
using ::testing::HasSubstr;
using ::testing::Not;

std::string ReadText(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

void WriteText(const std::filesystem::path& p, const std::string& text) {
  std::ofstream(p, std::ios::binary) << text;
}

bool SameBits(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }

int CountOf(const std::string& text, const std::string& part) {
  int n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

class PrefsTest : public fw::testing::EngineLab {
 protected:
  // What a fresh launch would read from the file now.
  int StoredInt(const std::string& key, int def = -1) { return PrefsStore(file_).GetInt(key, def); }
  std::vector<std::string> FolderEntries() {
    std::vector<std::string> names;
    for (auto& e : std::filesystem::directory_iterator(file_.parent_path()))
      names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

  std::filesystem::path file_ = dir_.path() / "data" / "prefs.json";  // the folder is made
};

TEST_F(PrefsTest, ValuesSurviveARestartBitForBit) {
  constexpr float kInf = std::numeric_limits<float>::infinity();
  const std::vector<std::pair<std::string, float>> floats = {
      {"tenth", 0.1f},
      {"half", 12.5f},
      {"negativeZero", -0.0f},
      {"smallestSubnormal", std::numeric_limits<float>::denorm_min()},
      {"largest", std::numeric_limits<float>::max()},
      {"nan", std::numeric_limits<float>::quiet_NaN()},
      {"inf", kInf},
      {"negInf", -kInf},
  };
  {
    PrefsStore store(file_);
    store.SetInt("min", std::numeric_limits<int>::min());
    store.SetInt("max", std::numeric_limits<int>::max());
    for (auto& [key, value] : floats) store.SetFloat(key, value);
    ASSERT_TRUE(store.Save());
  }
  PrefsStore reread(file_);
  EXPECT_EQ(reread.GetInt("min"), std::numeric_limits<int>::min());
  EXPECT_EQ(reread.GetInt("max"), std::numeric_limits<int>::max());
  for (auto& [key, value] : floats) {
    float back = reread.GetFloat(key, 42);
    EXPECT_TRUE(SameBits(back, value) || (std::isnan(back) && std::isnan(value))) << key;
  }
  std::string text = ReadText(file_);
  EXPECT_THAT(text, HasSubstr("\"half\": 12.5,"));  // shortest text, not 12.500000001
  EXPECT_THAT(text, HasSubstr("\"tenth\": 0.1\n"));
  EXPECT_THAT(text, HasSubstr("\"negInf\": \"-Infinity\""));
  EXPECT_THAT(text, Not(HasSubstr("null")));
}

TEST_F(PrefsTest, MissingKeysAndKeysOfTheOtherTypeReadAsTheDefault) {
  PrefsStore store(file_);
  EXPECT_EQ(store.GetInt("Level", 7), 7);
  store.SetFloat("PlaytimeGA", 3.5f);
  store.SetInt("Level", 4);
  EXPECT_EQ(store.GetInt("PlaytimeGA", 7), 7);
  EXPECT_EQ(store.GetFloat("Level", 0.25f), 0.25f);
  store.SetInt("PlaytimeGA", 9);  // a write takes the new type
  EXPECT_EQ(store.GetInt("PlaytimeGA"), 9);
  EXPECT_EQ(store.GetFloat("PlaytimeGA", 1.5f), 1.5f);

  store.DeleteKey("Level");
  EXPECT_FALSE(store.HasKey("Level"));
  EXPECT_TRUE(store.HasKey("PlaytimeGA"));
  ASSERT_TRUE(store.Save());
  EXPECT_FALSE(PrefsStore(file_).HasKey("Level"));
  store.DeleteAll();
  ASSERT_TRUE(store.Save());
  EXPECT_FALSE(PrefsStore(file_).HasKey("PlaytimeGA"));
}

// A hand-edited file, or another build, may write 3.0 for an int: reading it as
// the default would let the next write of the game overwrite the progress.
TEST_F(PrefsTest, WholeNumberFloatReadsAsTheInt) {
  std::filesystem::create_directories(file_.parent_path());
  WriteText(file_, R"({"Level": 3.0, "Stars": 2.5, "Big": 3e9})");
  PrefsStore store(file_);
  EXPECT_EQ(store.GetInt("Level", -1), 3);
  EXPECT_EQ(store.GetFloat("Level", -1), 3.0f);  // still the float it was stored as
  EXPECT_EQ(store.GetInt("Stars", -1), -1);
  EXPECT_EQ(store.GetInt("Big", -1), -1);
}

TEST_F(PrefsTest, TickSavesEveryChangeWithinOneSecond) {
  PrefsStore store(file_);
  store.SetInt("Stars", 1);
  EXPECT_FALSE(std::filesystem::exists(file_));
  store.Tick(0.0);  // nothing saved for a second: at once
  EXPECT_EQ(StoredInt("Stars"), 1);

  store.SetInt("Stars", 2);
  store.Tick(0.5);
  store.Tick(0.99);
  EXPECT_EQ(StoredInt("Stars"), 1);  // changes are gathered...
  store.Tick(1.0);
  EXPECT_EQ(StoredInt("Stars"), 2);  // ...one second after the last save at most

  store.SetInt("Stars", 3);
  store.Tick(7.0);
  EXPECT_EQ(StoredInt("Stars"), 3);
}

// The window's store: Tick hands its save to a worker; the next Save waits for
// it first, so the newer state is the one left on disk, and a failed background
// write is reported once on the main thread and tried again.
TEST_F(PrefsTest, BackgroundSavesAreCollectedInOrder) {
  PrefsStore store(file_, true);
  store.SetInt("Stars", 1);
  store.Tick(0.0);
  store.SetInt("Stars", 2);
  EXPECT_TRUE(store.Save());
  EXPECT_EQ(StoredInt("Stars"), 2);

  store.SetSaveFaultForTests([](SaveStep s) { return s == SaveStep::Rename; });
  store.SetInt("Stars", 3);
  ::testing::internal::CaptureStderr();
  store.Tick(5.0);
  EXPECT_FALSE(store.Save());  // collects the failed write, and fails again quietly
  std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(CountOf(err, "Cannot save preferences"), 1) << err;
  EXPECT_EQ(StoredInt("Stars"), 2);

  store.SetSaveFaultForTests(nullptr);
  store.Tick(7.0);
  EXPECT_TRUE(store.Save());
  EXPECT_EQ(StoredInt("Stars"), 3);
}

TEST_F(PrefsTest, SaveNowWritesBeforeAnyTick) {
  PrefsStore store(file_);
  store.SetInt("CURRENT_CHARACTER", 2, true);
  EXPECT_EQ(StoredInt("CURRENT_CHARACTER"), 2);
}

TEST_F(PrefsTest, BrokenFileIsMovedAsideAndTheStoreStartsFromDefaults) {
  struct Case {
    const char* name;
    std::string text;
  };
  const std::vector<Case> cases = {
      {"not JSON", "{\"Level\": 3"},
      {"empty file", ""},
      {"not an object", "[1, 2]"},
      {"text value", R"({"Level": "three"})"},
      {"null value", R"({"Level": null})"},
      {"nested value", R"({"Level": {"v": 1}})"},
      {"int out of range", R"({"Level": 3000000000})"},
      {"float out of range", R"({"PlaytimeGA": 1e39})"},
      {"number no double holds", R"({"PlaytimeGA": 1e999})"},
      {"nested too deep",
       "{\"Level\": " + std::string(200000, '[') + std::string(200000, ']') + "}"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove_all(file_.parent_path());
    std::filesystem::create_directories(file_.parent_path());
    WriteText(file_, c.text);
    WriteText(file_.string() + ".corrupt-1", "an earlier one");

    ::testing::internal::CaptureStderr();
    PrefsStore store(file_);
    std::string err = ::testing::internal::GetCapturedStderr();

    EXPECT_THAT(err, HasSubstr(file_.string()));
    EXPECT_THAT(err, HasSubstr("corrupt-2"));
    EXPECT_EQ(store.GetInt("Level", -1), -1);
    EXPECT_EQ(ReadText(file_.string() + ".corrupt-2"), c.text);  // kept for a look
    EXPECT_EQ(ReadText(file_.string() + ".corrupt-1"), "an earlier one");
    store.SetInt("Level", 1, true);
    EXPECT_EQ(StoredInt("Level"), 1);
  }
}

// A file that cannot be read may be whole (permissions, a disk fault): it is
// neither moved aside as corrupt nor saved over. A folder in its place fails the
// read as a permission fault would, also for root.
TEST_F(PrefsTest, UnreadableFileIsLeftAloneAndNothingIsSaved) {
  std::filesystem::create_directories(file_);
  ::testing::internal::CaptureStderr();
  PrefsStore store(file_);
  store.SetInt("Level", 5, true);
  store.Tick(10);
  std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(CountOf(err, "Cannot read preferences file"), 1) << err;
  EXPECT_THAT(err, HasSubstr("saves nothing"));
  EXPECT_THAT(err, ::testing::Not(HasSubstr("Cannot save")));
  EXPECT_THAT(FolderEntries(), ::testing::ElementsAre("prefs.json"));
  EXPECT_TRUE(std::filesystem::is_directory(file_));
  EXPECT_EQ(store.GetInt("Level"), 5);  // kept in memory for the run
}

TEST_F(PrefsTest, FailedSaveKeepsTheOldFileAndTriesAgain) {
  for (SaveStep step : {SaveStep::Write, SaveStep::Sync, SaveStep::Rename}) {
    SCOPED_TRACE(static_cast<int>(step));
    std::filesystem::remove_all(file_.parent_path());
    PrefsStore store(file_);
    store.SetInt("Fennwick_COINS", 100, true);
    std::string before = ReadText(file_);

    store.SetSaveFaultForTests([step](SaveStep s) { return s == step; });
    store.SetInt("Fennwick_COINS", 40);
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(store.Save());
    store.Tick(5.0);  // fails again, quietly
    std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(CountOf(err, "Cannot save preferences"), 1) << err;
    EXPECT_EQ(ReadText(file_), before);
    EXPECT_THAT(FolderEntries(), ::testing::ElementsAre("prefs.json"));  // no temp file left

    store.SetSaveFaultForTests(nullptr);
    store.Tick(6.0);
    EXPECT_EQ(StoredInt("Fennwick_COINS"), 40);
  }
}

TEST_F(PrefsTest, FailedFolderSyncIsReportedAndRetried) {
  PrefsStore store(file_);
  store.SetSaveFaultForTests([](SaveStep s) { return s == SaveStep::SyncFolder; });
  store.SetInt("Level", 2);
  ::testing::internal::CaptureStderr();
  EXPECT_FALSE(store.Save());
  EXPECT_THAT(::testing::internal::GetCapturedStderr(), HasSubstr("Cannot save preferences"));
  EXPECT_EQ(StoredInt("Level"), 2);  // in place, but not known to be durable
  int syncs = 0;
  store.SetSaveFaultForTests([&](SaveStep s) {
    syncs += s == SaveStep::SyncFolder;
    return false;
  });
  EXPECT_TRUE(store.Save());
  EXPECT_EQ(syncs, 1);
}

TEST_F(PrefsTest, DataFolderThatCannotBeMadeKeepsTheStoreInMemory) {
  WriteText(dir_.path() / "blocker", "a file, not a folder");
  std::filesystem::path file = dir_.path() / "blocker" / "data" / "prefs.json";
  ::testing::internal::CaptureStderr();
  PrefsStore store(file);
  EXPECT_THAT(::testing::internal::GetCapturedStderr(), HasSubstr("in memory"));
  store.SetInt("Level", 3, true);
  EXPECT_EQ(store.GetInt("Level"), 3);
  EXPECT_FALSE(store.Save());
}

TEST_F(PrefsTest, KeyThatIsNotUtf8IsRefused) {
  PrefsStore store(file_);
  EXPECT_THROW(store.SetInt("\xff\xfe", 1), std::invalid_argument);
  EXPECT_FALSE(store.HasKey("\xff\xfe"));
}

// A child process saves; the parent kills it. The file must then hold one
// whole saved state, and the next launch must clean up after the cut save.
class KilledSaveTest : public PrefsTest {
 protected:
  // Saves states n = 1, 2, ... with half = n / 2. `stopAt`: n of the save that
  // tells the parent and then waits to be killed when it reaches `step`;
  // 0: save forever, telling the parent after each save.
  [[noreturn]] void RunChild(int toParent, int stopAt, SaveStep step) {
    try {
      PrefsStore store(file_);
      for (int n = 1;; ++n) {
        if (n == stopAt) {
          store.SetSaveFaultForTests([&](SaveStep s) {
            if (s == step && ::write(toParent, "k", 1) == 1) ::pause();
            return false;
          });
        }
        store.SetInt("n", n);
        store.SetFloat("half", n / 2.0f);
        store.Save();
        if (stopAt == 0 && ::write(toParent, "s", 1) != 1) break;
      }
    } catch (...) {
    }
    ::_exit(1);
  }

  // Forks the child, waits for `signals` bytes from it, kills it.
  void KillChildAfter(int signals, int stopAt, SaveStep step = SaveStep::Write) {
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      ::close(fds[0]);
      RunChild(fds[1], stopAt, step);
    }
    ::close(fds[1]);
    char c;
    int got = 0;
    while (got < signals && ::read(fds[0], &c, 1) == 1) ++got;
    ::kill(pid, SIGKILL);
    int status = 0;
    ::waitpid(pid, &status, 0);
    ::close(fds[0]);
    ASSERT_EQ(got, signals) << "the child stopped early";
    ASSERT_TRUE(WIFSIGNALED(status));
  }

  // The stored n, after checking that the file holds one whole state.
  int StoredState() {
    PrefsStore store(file_);
    int n = store.GetInt("n", -1);
    EXPECT_EQ(store.GetFloat("half", -1), n / 2.0f);
    EXPECT_THAT(FolderEntries(), ::testing::ElementsAre("prefs.json"));  // no temp, no corrupt-N
    return n;
  }
};

TEST_F(KilledSaveTest, KillAtEachStepLeavesTheStateBeforeOrAfter) {
  struct Case {
    SaveStep step;
    int expected;  // states 1 and 2 were saved; 3 was being saved
  };
  for (Case c : {Case{SaveStep::Write, 2}, Case{SaveStep::Sync, 2}, Case{SaveStep::Rename, 2},
                 Case{SaveStep::SyncFolder, 3}}) {
    SCOPED_TRACE(static_cast<int>(c.step));
    std::filesystem::remove_all(file_.parent_path());
    KillChildAfter(1, 3, c.step);
    EXPECT_EQ(StoredState(), c.expected);
  }
}

TEST_F(KilledSaveTest, KillAtAnArbitraryMomentLeavesAWholeState) {
  KillChildAfter(50, 0);
  EXPECT_GE(StoredState(), 50);
}

// Through an engine: the game-facing facade and the trace's `pref` lines.
TEST_F(PrefsTest, WritesAreTracedAndTheFacadeUsesTheCurrentEngine) {
  {
    fw::Engine& engine = NewEngine();
    fw::Prefs::SetInt("Level", 3);
    fw::Prefs::SetFloat("PlaytimeGA", -std::numeric_limits<float>::infinity(), true);
    EXPECT_EQ(fw::Prefs::GetInt("Level"), 3);
    EXPECT_EQ(engine.prefs().GetInt("Level"), 3);
    EXPECT_EQ(StoredInt("Level"), 3);  // the immediate save wrote everything pending
  }
  engine_.reset();
  std::string trace = ReadText(TracePath());
  EXPECT_THAT(trace, HasSubstr(R"("kind":"pref","key":"Level","type":"int","value":3,)"
                               R"("saved":false})"));
  EXPECT_THAT(trace, HasSubstr(R"("kind":"pref","key":"PlaytimeGA","type":"float",)"
                               R"("value":"-Infinity","saved":true})"));
}

// The `pref` line comes after the save and says what it did: a failed save is
// `"saved": false` after its error line.
TEST_F(PrefsTest, TracedSaveResultIsTheSaveThatRan) {
  {
    fw::Engine& engine = NewEngine();
    engine.prefs().SetSaveFaultForTests([](SaveStep s) { return s == SaveStep::Rename; });
    ::testing::internal::CaptureStderr();
    fw::Prefs::SetInt("CURRENT_CHARACTER", 2, true);
    ::testing::internal::GetCapturedStderr();
    engine.prefs().SetSaveFaultForTests(nullptr);
  }
  auto lines = Trace({"pref", "log"});
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(lines[0]["kind"], "log");
  EXPECT_THAT(lines[0]["message"].get<std::string>(), HasSubstr("Cannot save preferences"));
  EXPECT_EQ(lines[1]["kind"], "pref");
  EXPECT_EQ(lines[1]["saved"], false);
}

}  // namespace
