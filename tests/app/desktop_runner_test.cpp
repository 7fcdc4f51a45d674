// The desktop runner with no display: one clear message that suggests
// --headless, and nothing started.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "app/run_loop.h"
#include "app/sdl_backend.h"
#include "boot/register_components.h"
#include "platform/fields.h"
#include "test_support/temp_dir.h"

namespace {

// Unsets an environment variable for the test's length, and puts back what was there.
class UnsetEnv {
 public:
  explicit UnsetEnv(const char* name) : name_(name) {
    // The value is copied into a string before the variable is unset, because the pointer from
    // getenv may not stay valid after the environment changes.
    if (const char* v = getenv(name)) old_ = v;
    unsetenv(name);
  }
  // A variable that was absent is unset again, which also removes a value the test itself set in
  // the meantime, such as the "offscreen" driver below.
  ~UnsetEnv() {
    if (old_)
      setenv(name_, old_->c_str(), 1);
    else
      unsetenv(name_);
  }

 private:
  // Only the pointer is kept, so the name must outlive the object; the string literals passed here
  // do.
  const char* name_;
  // Empty means the variable was not set, which differs from being set to an empty string.
  std::optional<std::string> old_;
};

TEST(DesktopRunnerTest, WithNoDisplayItSaysSoAndSuggestsHeadless) {
  // The driver variable goes too, since it could pick an SDL driver that needs no display.
  UnsetEnv display("DISPLAY"), wayland("WAYLAND_DISPLAY"), driver("SDL_VIDEODRIVER");
  fw::testing::TempDir dir;
  fw::app::Options o;
  o.assets = FW_SOURCE_ASSETS;
  o.dataDir = dir.path();
  ::testing::internal::CaptureStderr();
  // Built after the capture begins, so messages from its constructor are caught as well.
  fw::app::SdlBackend desktop(o);
  int status = fw::app::Run(o, desktop);
  std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(status, 1);
  EXPECT_NE(err.find("no display"), std::string::npos) << err;
  EXPECT_NE(err.find("--headless"), std::string::npos) << err;
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "prefs.json"));
}

TEST(DesktopRunnerTest, AMissingFontIsNamedWithoutBlamingTheDisplay) {
  // The off-screen driver stands in for a display here.
  UnsetEnv display("DISPLAY"), wayland("WAYLAND_DISPLAY"), driver("SDL_VIDEODRIVER");
  // Set after the guards have saved the old values, so their destructors undo it.
  setenv("SDL_VIDEODRIVER", "offscreen", 1);
  fw::testing::TempDir dir;
  // A private copy of the assets, so that removing a font leaves the source folder as it was.
  std::filesystem::copy(FW_SOURCE_ASSETS, dir.path() / "assets",
                        std::filesystem::copy_options::recursive);
  std::filesystem::remove(dir.path() / "assets/fonts/DejaVuSans-Bold.ttf");
  fw::app::Options o;
  o.assets = dir.path() / "assets";
  o.dataDir = dir.path() / "data";
  ::testing::internal::CaptureStderr();
  fw::app::SdlBackend desktop(o);
  int status = fw::app::Run(o, desktop);
  std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(status, 1);
  EXPECT_NE(err.find("DejaVuSans-Bold.ttf"), std::string::npos) << err;
  // The display works in this run, so advice to go without one would mislead.
  EXPECT_EQ(err.find("--headless"), std::string::npos) << err;
}

// The window's loop end to end on the off-screen driver: frames drawn, a
// screenshot taken from the drawn frame, one frame-times row a frame.
TEST(DesktopRunnerTest, AWindowRunDrawsItsFramesAndTimesThem) {
  UnsetEnv display("DISPLAY"), wayland("WAYLAND_DISPLAY"), driver("SDL_VIDEODRIVER"),
      audio("SDL_AUDIODRIVER");
  setenv("SDL_VIDEODRIVER", "offscreen", 1);
  // The dummy driver lets the run go without a sound device.
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  fw::testing::TempDir dir;
  fw::app::Options o;
  o.assets = FW_SOURCE_ASSETS;
  o.dataDir = dir.path() / "data";
  o.scene = "Menu";
  o.frames = 6;
  o.frameTimesFile = dir.path() / "times.csv";
  o.screenshots = {{0.0, dir.path() / "first.png"}};
  // The run loads the Menu scene, so the component types have to be in the global registry before
  // it starts.
  fw::RegisterPlatformComponents(fw::ComponentRegistry::Global());
  RegisterGameComponents(fw::ComponentRegistry::Global());
  fw::app::SdlBackend desktop(o);
  ::testing::internal::CaptureStdout();
  int status = fw::app::Run(o, desktop);
  ::testing::internal::GetCapturedStdout();
  EXPECT_EQ(status, 0);
  EXPECT_GT(std::filesystem::file_size(dir.path() / "first.png"), 0u);
  std::ifstream in(o.frameTimesFile);
  std::string header, row;
  std::getline(in, header);
  EXPECT_EQ(header, "frame,total_ms,sim_ms,ui_ms,draw_ms");
  ASSERT_TRUE(std::getline(in, row));
  // `rfind` with position 0 tests for a prefix: the first row belongs to frame 1, not 0.
  EXPECT_EQ(row.rfind("1,", 0), 0u) << row;
}

}  // namespace
