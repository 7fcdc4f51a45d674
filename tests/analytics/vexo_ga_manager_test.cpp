// The session telemetry through a scripted bridge: the calls and their order,
// the device category, the seconds online, one instance per launch, and what a
// Java error does to initialisation.
#include "analytics/vexo_ga_manager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "test_support/engine_lab.h"
#include "test_support/scoped_time_zone.h"
#include "test_support/scripted_java.h"

namespace {

using Assets::Scripts::Manager::VexoGAManager;
using fw::testing::ScriptedJava;

// Loads a scene holding the telemetry manager over a scripted Java bridge and compares the
// recorded calls with the expected list, arguments and Java types included. Launch() builds the
// engine, installs the bridge and loads Boot, and the start message is sent during that load;
// Quit() brings the second message. The tests read the bridge's record for the calls and the
// engine's trace for logs and errors. A test that launches several times gives each launch a new
// bridge, so that records do not mix.
constexpr const char* kSdk = "com.sorbetix.vexoinit.VexoSDKInit";
// 2026-01-01T12:00:00 in UTC, the headless clock's default start.
constexpr std::int64_t kStart = 1767268800;

// Each setting has its own recognisable value, so a swapped key and secret would show in the
// recorded calls.
const char* kManager = R"({"name": "Vexo", "components": [{"type": "VexoGAManager",
    "appId": 100017, "appKey": "key-1", "appSecret": "s3cret-9"}]})";

class VexoGAManagerTest : public fw::testing::EngineLab {
 protected:
  void SetUp() override {
    EngineLab::SetUp();
    // Scenes name components by type, so the type has to be registered before Boot is loaded.
    fw::ComponentRegistry::Global().Add<VexoGAManager>();
    WriteScene("Boot", kManager);
    WriteScene("Menu", "");
  }
  // A launch on `model`, the scripted bridge installed before the first scene.
  void Launch(const std::string& model = "Desktop") {
    fw::EngineConfig c = Config();
    c.deviceModel = model;
    NewEngine(c);
    // The manager makes its Java calls in Awake, which runs inside LoadSceneNow, so the bridge has
    // to be in place by then.
    fw::JavaBridge::Install(java_);
    engine_->LoadSceneNow("Boot");
  }
  std::vector<std::string> SdkCalls() const { return java_->CallsOn(kSdk); }
  std::vector<std::string> Logs() {
    std::vector<std::string> out;
    for (const auto& l : Trace({"log"})) out.push_back(l["message"]);
    return out;
  }
  // Builds the text under which the bridge records a string entry, quotes included.
  static std::string Entry(const char* key, const std::string& value) {
    return "SetMsg(\"" + std::string(key) + "\", \"" + value + "\")";
  }

  // Client times count local time. Fixing the zone to UTC makes kStart right on a machine in any
  // zone.
  fw::testing::ScopedTimeZone utc_{"UTC"};
  // Shared with the installed bridge, so a test can script failures before a launch and read the
  // calls after it. Replacing it takes effect at the next Launch().
  std::shared_ptr<ScriptedJava> java_ = std::make_shared<ScriptedJava>();
};

TEST_F(VexoGAManagerTest, PassesTheConfigurationThenSendsTheStartMessage) {
  Launch();
  EXPECT_EQ(java_->calls.front(), "GetActivity()") << "the application object comes first";
  // The order is part of the check: the settings come before InitVexoSDK(), and the entries lie
  // between CreateMsg() and PostMsg(). AppId(get) reads the id back after it was set.
  EXPECT_EQ(SdkCalls(), (std::vector<std::string>{
                            "appIn(object Application)",
                            "SetDefaultRegion()",
                            "AppId(long 100017)",
                            "AppId(get)",
                            "AppKey(\"key-1\")",
                            "AppSecret(\"s3cret-9\")",
                            "InitVexoSDK()",
                            "CreateMsg()",
                            Entry("game_id", ""),
                            Entry("pack_name", "com.sorbetix.fennwickflip"),
                            Entry("gaid", ""),
                            Entry("device_category", "pc"),
                            Entry("enter_id", ""),
                            "SetMsgInt(\"client_time\", int " + std::to_string(kStart) + ")",
                            "PostMsg(\"10001\", \"101\")",
                            "CompleteMsg()",
                        }));
  EXPECT_EQ(Logs(), (std::vector<std::string>{
                        "Game Start Time: " + std::to_string(kStart),
                        "Vexo ApplicationTestApplication",
                        "Vexo App Id: 100017",
                        "========== Game Start Vexo",
                        "Vexo GA Init Success!",
                    }));
  EXPECT_TRUE(VexoGAManager::Instance()->isInit());

  // The bridge traces each call; the secret only as such.
  std::vector<nlohmann::json> lines = Trace({"java"});
  // Gives the first traced call of a member, or a null value if there was none; a null has no
  // matching "args", so the comparison fails.
  auto line = [&](const char* member) {
    for (const auto& l : lines)
      if (l.value("member", "") == member) return l;
    return nlohmann::json();
  };
  EXPECT_EQ(line("AppSecret")["args"],
            nlohmann::json::parse(R"([{"type": "String", "secret": true}])"));
  EXPECT_EQ(line("SetMsgInt")["args"],
            nlohmann::json::parse(R"([{"type": "String", "value": "client_time"},
                                                                 {"type": "int", "value": 1767268800}])"));
  // Searches each traced line as a whole, so the secret would be found in any field, log messages
  // included.
  for (const auto& l : Trace({"java", "log"}))
    EXPECT_EQ(l.dump().find("s3cret-9"), std::string::npos) << l;

  engine_->LoadScene("Menu");
  RunFrames(2);
  EXPECT_TRUE(VexoGAManager::Instance()) << "it survives scene changes";
}

TEST_F(VexoGAManagerTest, QuitMessageCarriesTheSecondsOnlineAsALong) {
  Launch();
  // Leaves only the calls made from here on, which makes the quit message the whole list.
  java_->calls.clear();
  // One frame with a step of 600 s stands for ten minutes online. Both numbers in the message
  // follow from it: 600 as the duration, and kStart + 600 as the client time.
  engine_->RunFrame(600.0);  // the wall clock runs with real time
  engine_->Quit();
  EXPECT_EQ(SdkCalls(), (std::vector<std::string>{
                            "CreateMsg()",
                            Entry("game_id", ""),
                            Entry("pack_name", "com.sorbetix.fennwickflip"),
                            Entry("gaid", ""),
                            Entry("device_category", "pc"),
                            Entry("uin", ""),
                            Entry("role_name", ""),
                            Entry("role_id", ""),
                            "SetMsgInt(\"allonline_time\", long 600)",
                            "SetMsgInt(\"client_time\", int " + std::to_string(kStart + 600) + ")",
                            "PostMsg(\"60001\", \"601\")",
                            "CompleteMsg()",
                        }));
  EXPECT_EQ(Logs().back(), "========== Game Quit Vexo");
}

TEST_F(VexoGAManagerTest, DeviceCategoryFollowsTypeAndModel) {
  struct Case {
    const char* model;
    const char* category;
  } cases[] = {
      {"Desktop", "pc"},         // the desktop
      {"iPad8,1", "tablet"},     // a handheld named iPad...
      {"Pixel 7", "phone"},      // ...any other handheld
      {"ipad", "phone"},         // case-sensitive
      {"Galaxy iPad", "phone"},  // only a leading "iPad" counts
  };
  for (const Case& c : cases) {
    // A new bridge for each model keeps the count at this launch's two messages, one at start and
    // one at quit.
    java_ = std::make_shared<ScriptedJava>();
    Launch(c.model);
    engine_->Quit();
    std::vector<std::string> calls = SdkCalls();
    EXPECT_EQ(std::count(calls.begin(), calls.end(), Entry("device_category", c.category)), 2)
        << c.model << ": in both messages";
  }
}

TEST_F(VexoGAManagerTest, ACopyRemovesItselfAndSendsNothing) {
  Launch();
  VexoGAManager* first = VexoGAManager::Instance().get();
  // The same manager again in a second scene. The first one survives the change, so two exist for
  // a moment.
  WriteScene("Again", kManager);
  engine_->LoadScene("Again");
  RunFrames(2);
  std::vector<std::string> calls = SdkCalls();
  // A single CreateMsg() means that the copy stopped before sending a start message of its own.
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "CreateMsg()"), 1);
  EXPECT_EQ(VexoGAManager::Instance().get(), first);
  EXPECT_EQ(engine_->FindObjectOfType<VexoGAManager>(), first) << "the copy is gone";
}

TEST_F(VexoGAManagerTest, EmptyKeyAndSecretAreStillSet) {
  // Without the three settings the component keeps its defaults, 0 and two empty strings, and each
  // setter must still be called with them.
  WriteScene("Boot", R"({"name": "Vexo", "components": [{"type": "VexoGAManager"}]})");
  Launch();
  std::vector<std::string> calls = SdkCalls();
  for (const char* set : {"AppId(long 0)", "AppKey(\"\")", "AppSecret(\"\")"})
    EXPECT_NE(std::find(calls.begin(), calls.end(), set), calls.end()) << set;
}

// A missing class, field or method ends initialisation where it happens.
TEST_F(VexoGAManagerTest, AJavaErrorStopsInitialisation) {
  struct Case {
    const char* what;
    std::function<void(ScriptedJava&)> script;
    const char* named;
  } cases[] = {
      {"missing SDK class", [](ScriptedJava& j) { j.missingClasses.insert(kSdk); },
       "Java com.sorbetix.vexoinit.VexoSDKInit: java.lang.NoClassDefFoundError"},
      {"missing method",
       [](ScriptedJava& j) { j.failingMembers.insert(std::string(kSdk) + ".InitVexoSDK"); },
       "Java com.sorbetix.vexoinit.VexoSDKInit.InitVexoSDK: java.lang.NoSuchMethodError"},
  };
  for (const Case& c : cases) {
    java_ = std::make_shared<ScriptedJava>();
    // Has to come before Launch(), since the failing call is made during it.
    c.script(*java_);
    Launch();
    std::vector<nlohmann::json> errors = Trace({"error"});
    ASSERT_EQ(errors.size(), 1u) << c.what;
    EXPECT_EQ(errors[0]["component"], "VexoGAManager");
    EXPECT_EQ(errors[0]["callback"], "Awake");
    EXPECT_TRUE(errors[0]["message"].get<std::string>().starts_with(c.named)) << errors[0];
    std::vector<std::string> calls = SdkCalls();
    EXPECT_EQ(std::find(calls.begin(), calls.end(), "CreateMsg()"), calls.end()) << c.what;
    // The instance is already registered when the Java error strikes, so it can be asked, and it
    // reports that it is not initialised.
    EXPECT_FALSE(VexoGAManager::Instance()->isInit());
    std::vector<std::string> logs = Logs();
    EXPECT_EQ(std::find(logs.begin(), logs.end(), "Vexo GA Init Success!"), logs.end());

    engine_->LoadScene("Menu");
    RunFrames(2);
    // The step that keeps the manager across scenes is not reached after an error, so the change
    // to Menu removes it and clears the instance.
    EXPECT_FALSE(VexoGAManager::Instance()) << c.what << ": not kept across scenes";
    engine_->Quit();
    // Compares with the record taken before the scene change; one more SDK call from the removal
    // or the quit would make the lists differ.
    EXPECT_EQ(java_->CallsOn(kSdk), calls) << c.what << ": no quit message";
  }
}

}  // namespace
