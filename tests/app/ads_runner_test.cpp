// The local ad network in runs of the built `fennwick` binary: the house advert
// and banner in screenshots, a script closing the advert, input dropped while it
// is up, and runs without a network.
#include <gtest/gtest.h>
#include <stb_image.h>
#include <sys/wait.h>

#include <array>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "test_support/temp_dir.h"
#include "test_support/trace_reader.h"

namespace {

namespace fs = std::filesystem;

using Rgb = std::array<int, 3>;

std::string Quote(const std::string& s) {
  std::string q = "'";
  for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

class AdsRunnerTest : public ::testing::Test {
 protected:
  AdsRunnerTest() {
    // The test scene beside the shipped fonts, which screenshots draw with.
    fs::create_directories(assets() / "scenes");
    fs::copy_file(fs::path(FW_TEST_FIXTURES) / "assets/scenes/AdsScene.json",
                  assets() / "scenes/AdsScene.json");
    fs::create_directory_symlink(fs::path(FW_SOURCE_ASSETS) / "fonts", assets() / "fonts");
  }
  fs::path assets() const { return dir_.path() / "assets"; }
  fs::path File(const std::string& name, const std::string& text) {
    fs::path p = dir_.path() / name;
    std::ofstream(p) << text;
    return p;
  }
  // Exit status of a headless run of the ads scene with `more` flags.
  int Run(const std::string& name, std::vector<std::string> more) {
    std::string cmd = Quote(FW_BINARY) + " --headless --scene AdsScene --assets " +
                      Quote(assets().string()) + " --data-dir " +
                      Quote((dir_.path() / name).string()) + " --trace " +
                      Quote(Trace(name).string());
    for (const std::string& a : more) cmd += " " + Quote(a);
    cmd += " >/dev/null 2>" + Quote((dir_.path() / (name + ".err")).string()) + " </dev/null";
    int rc = std::system(cmd.c_str());
    return WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
  }
  fs::path Trace(const std::string& name) const { return dir_.path() / (name + ".jsonl"); }
  std::string Shot(const std::string& name) const { return (dir_.path() / name).string(); }
  Rgb Pixel(const std::string& file, int x, int yFromTop) {
    int w = 0, h = 0, n = 0;
    unsigned char* px = stbi_load(file.c_str(), &w, &h, &n, 3);
    if (!px) {
      ADD_FAILURE() << "cannot read " << file;
      return {};
    }
    const unsigned char* p = px + (static_cast<size_t>(yFromTop) * w + x) * 3;
    Rgb out{p[0], p[1], p[2]};
    stbi_image_free(px);
    return out;
  }

  fw::testing::TempDir dir_;
};

bool Near(Rgb a, Rgb b) {
  for (int i = 0; i < 3; ++i)
    if (std::abs(a[i] - b[i]) > 12) return false;
  return true;
}

TEST_F(AdsRunnerTest, TheHouseAdvertAndBannerOnScreenAndAScriptClosingIt) {
  fs::path network = File("net.json", R"({"interstitial": {"duration": 30}})");
  fs::path script = File("in.txt", "3.0 click PlayButton\n6.5 click AdCloseButton\n");
  ASSERT_EQ(Run("run", {"--seconds", "7.2", "--ad-network", network.string(), "--input",
                        script.string(), "--screenshot", "3", Shot("card.png"), "--screenshot",
                        "6.2", Shot("closable.png"), "--screenshot", "7", Shot("banner.png")}),
            0);

  std::vector<std::string> events;
  for (const auto& j : fw::testing::ReadTrace(Trace("run"))) {
    std::string kind = j["kind"];
    if (kind == "ads" && j.contains("notice") && j["unit"] == "interstitial")
      events.push_back(std::to_string(j["frame"].get<int>()) + " " +
                       j["notice"].get<std::string>());
    if (kind == "input") events.push_back("dropped " + j["dropped"].get<std::string>());
    if (kind == "error") events.push_back("error " + j["message"].get<std::string>());
  }
  // Shown at 1 s, closable from 6 s: the 6.5 s click closes it.
  EXPECT_EQ(events, (std::vector<std::string>{"61 loaded", "62 displayed", "62 revenuePaid",
                                              "dropped PlayButton", "391 hidden"}));

  const Rgb panel{250, 247, 240}, shade{19, 22, 31}, badge{255, 204, 51}, black{0, 0, 0};
  EXPECT_TRUE(Near(Pixel(Shot("card.png"), 360, 330), panel));  // the card over the game
  EXPECT_TRUE(Near(Pixel(Shot("card.png"), 644, 76), shade));   // no close button yet
  EXPECT_TRUE(Near(Pixel(Shot("closable.png"), 644, 50), panel));
  // The banner: 137 px at the bottom of a 720-px-wide screen, the game above it.
  EXPECT_TRUE(Near(Pixel(Shot("banner.png"), 30, 1211), badge));
  EXPECT_TRUE(Near(Pixel(Shot("banner.png"), 700, 1280 - 137), black));
  EXPECT_FALSE(Near(Pixel(Shot("banner.png"), 700, 1280 - 138), black));
}

TEST_F(AdsRunnerTest, TheSameSeedGivesTheSameAdvertsByteForByte) {
  fs::path network =
      File("net.json", R"({"interstitial": {"latency": 0.2, "fill": 0.5, "displayFailRate": 0.3,
                                      "duration": 0.3}})");
  auto outcomes = [&](const std::string& name, const std::string& seed) {
    EXPECT_EQ(Run(name, {"--seconds", "15", "--seed", seed, "--ad-network", network.string()}), 0);
    std::string out;
    for (const auto& j : fw::testing::ReadTrace(Trace(name), "ads"))
      if (j.contains("notice") && j["unit"] == "interstitial")
        out += j["notice"].get<std::string>() + " ";
    return out;
  };
  std::string a = outcomes("a", "1");
  EXPECT_EQ(outcomes("b", "1"), a);
  std::ifstream ta(Trace("a")), tb(Trace("b"));
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(ta), {}),
            std::string(std::istreambuf_iterator<char>(tb), {}));
  EXPECT_NE(outcomes("c", "2"), a);  // the streams follow --seed when the file names none
  for (const char* notice : {"loadFailed", "displayFailed", "hidden"})  // every outcome came
    EXPECT_NE(a.find(notice), std::string::npos) << notice;
}

TEST_F(AdsRunnerTest, WithoutSettingsAHeadlessRunHasNoNetwork) {
  ASSERT_EQ(Run("none", {"--seconds", "3"}), 0);
  EXPECT_TRUE(fw::testing::ReadTrace(Trace("none"), "ads").empty());
  // ad-network.json in the data folder switches it on.
  fs::create_directories(dir_.path() / "own");
  File("own/ad-network.json", "{}");
  ASSERT_EQ(Run("own", {"--seconds", "3"}), 0);
  EXPECT_FALSE(fw::testing::ReadTrace(Trace("own"), "ads").empty());
  EXPECT_EQ(Run("missing", {"--seconds", "3", "--ad-network", Shot("no-such.json")}), 2);
}

}  // namespace
