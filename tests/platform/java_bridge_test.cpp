// The Java bridge against the real embedded JVM and the project's Java
// stand-ins: overloads chosen by Java type, static fields read back, objects
// and their methods, Java exceptions as errors naming class and member, and
// the game's signal handlers left alone.
#include "platform/java_bridge.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <csignal>
#include <cstdint>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

#include "test_support/engine_lab.h"

namespace {

// Drives the bridge from C++ into Java and checks the outcome from the far side. The fixture
// starts an engine first and then takes the current bridge, which the tests use to look up
// classes, call methods and set static fields. Results are judged by the message file left in the
// data folder, by reading fields back, by the text of the errors thrown, or by the engine's "java"
// trace lines. The signal test stands apart: it runs in a child process and reports through its
// exit code.
constexpr const char* kSdk = "com.sorbetix.vexoinit.VexoSDKInit";

class JavaBridgeTest : public fw::testing::EngineLab {
 protected:
  void SetUp() override {
    EngineLab::SetUp();
    NewEngine();
    java_ = fw::JavaBridge::Current();
    ASSERT_NE(java_, nullptr) << "the JVM did not start";
  }
  // Reads one JSON value per line. A file that does not exist gives an empty list, while a
  // malformed line makes the parse throw.
  std::vector<nlohmann::json> Messages() {
    std::vector<nlohmann::json> out;
    std::ifstream in(dir_.path() / "data" / "telemetry.jsonl");
    for (std::string line; std::getline(in, line);) out.push_back(nlohmann::json::parse(line));
    return out;
  }

  // Borrowed from the bridge's own accessor and not deleted here; a null one fails SetUp, so test
  // bodies can use it unchecked.
  fw::JavaBridge* java_ = nullptr;
};

TEST_F(JavaBridgeTest, StringIntAndLongReachTheirOwnOverloads) {
  fw::JavaClass sdk = java_->FindClass(kSdk);
  java_->CallStatic(sdk, "CreateMsg");
  java_->CallStatic(sdk, "SetMsg", {"text", "h\u00e9 \"quoted\"\n"});
  // The C++ width of the argument selects the Java overload. This call and the next send the same
  // -7, so only the recorded "type" tells which overload ran.
  java_->CallStatic(sdk, "SetMsgInt", {"int", std::int32_t{-7}});
  java_->CallStatic(sdk, "SetMsgInt", {"long", std::int64_t{-7}});
  // 2 to the power 40 needs more than 32 bits; cut down to an int it would arrive as 0.
  java_->CallStatic(sdk, "SetMsgInt", {"wide", std::int64_t{1} << 40});
  java_->CallStatic(sdk, "PostMsg", {"1", "2"});
  java_->CallStatic(sdk, "CompleteMsg");

  std::vector<nlohmann::json> messages = Messages();
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0], nlohmann::json::parse(R"({"post": ["1", "2"], "entries": [
      {"key": "text", "type": "String", "value": "h\u00e9 \"quoted\"\n"},
      {"key": "int", "type": "int", "value": -7},
      {"key": "long", "type": "long", "value": -7},
      {"key": "wide", "type": "long", "value": 1099511627776}]})"));
}

TEST_F(JavaBridgeTest, StaticFieldsReadBackWhatWasWritten) {
  fw::JavaClass sdk = java_->FindClass(kSdk);
  // The two limits catch a loss of width: narrowed to 32 bits, the minimum would read back as 0
  // and the maximum as -1.
  for (std::int64_t id : {std::int64_t{0}, std::int64_t{-1}, std::numeric_limits<int64_t>::min(),
                          std::numeric_limits<int64_t>::max()}) {
    java_->SetStaticLong(sdk, "AppId", id);
    EXPECT_EQ(java_->GetStaticLong(sdk, "AppId"), id);
  }
  // In UTF-8 the accented letter takes two bytes and the check mark three, so a byte-by-byte
  // conversion would not survive the round trip.
  for (const char* text : {"", "key-1", "caf\u00e9 \u2713"}) {
    java_->SetStaticString(sdk, "AppKey", text);
    EXPECT_EQ(java_->GetStaticString(sdk, "AppKey"), text);
  }

  fw::JavaObject app = java_->Call(java_->GetActivity(), "getApplication");
  java_->SetStaticObject(sdk, "appIn", app);
  fw::JavaObject back = java_->GetStaticObject(sdk, "appIn");
  EXPECT_EQ(back.className(), "com.sorbetix.fennwick.desktop.HostApplication");
  // An empty JavaObject stands for Java's null in both directions.
  java_->SetStaticObject(sdk, "appIn", fw::JavaObject());
  EXPECT_FALSE(java_->GetStaticObject(sdk, "appIn")) << "null reads back as empty";
}

TEST_F(JavaBridgeTest, TheActivityGivesAnApplicationWithAFixedText) {
  fw::JavaObject activity = java_->GetActivity();
  EXPECT_EQ(activity.className(), "com.sorbetix.fennwick.desktop.HostActivity");
  fw::JavaObject app = java_->Call(activity, "getApplication");
  // The text must be the same on each run, whereas Java's default toString adds an @ and a hash
  // code to the class name.
  EXPECT_EQ(java_->ToString(app), "com.sorbetix.fennwick.desktop.HostApplication");
  // A null object gives empty text here, unlike Call, which throws for a null target.
  EXPECT_EQ(java_->ToString(fw::JavaObject()), "");
}

TEST_F(JavaBridgeTest, JavaExceptionsNameClassAndMemberAndAreCleared) {
  fw::JavaClass sdk = java_->FindClass(kSdk);
  fw::JavaClass thread = java_->FindClass("java.lang.Thread");
  fw::JavaObject activity = java_->GetActivity();
  struct Case {
    const char* what;
    std::function<void()> call;
    // Only the start is compared, because the wording after the Java exception's class name comes
    // from the JVM or the Java library.
    const char* message;  // the start of the error's text
  } cases[] = {
      {"missing class", [&] { java_->FindClass("com.sorbetix.Nowhere"); },
       "Java com.sorbetix.Nowhere: java.lang.NoClassDefFoundError: com/sorbetix/Nowhere"},
      {"missing method", [&] { java_->CallStatic(sdk, "Nothing"); },
       "Java com.sorbetix.vexoinit.VexoSDKInit.Nothing: java.lang.NoSuchMethodError"},
      {"no overload for the types",
       [&] {
         // The plain 1 goes over as a Java int and is not turned into a String, so no SetMsg
         // overload fits.
         java_->CallStatic(sdk, "SetMsg", {"k", 1});
       },
       "Java com.sorbetix.vexoinit.VexoSDKInit.SetMsg: java.lang.NoSuchMethodError"},
      {"missing field", [&] { java_->GetStaticLong(sdk, "Nothing"); },
       "Java com.sorbetix.vexoinit.VexoSDKInit.Nothing: java.lang.NoSuchFieldError"},
      {"field of another type", [&] { java_->GetStaticLong(sdk, "AppKey"); },
       "Java com.sorbetix.vexoinit.VexoSDKInit.AppKey: java.lang.NoSuchFieldError"},
      {"primitive field as an object", [&] { java_->GetStaticObject(sdk, "AppId"); },
       "Java com.sorbetix.vexoinit.VexoSDKInit.AppId: not a field of an object type"},
      {"object the field cannot hold", [&] { java_->SetStaticObject(sdk, "AppKey", activity); },
       "Java com.sorbetix.vexoinit.VexoSDKInit.AppKey: cannot hold a "
       "com.sorbetix.fennwick.desktop.HostActivity"},
      {"thrown by the Java code", [&] { java_->CallStatic(thread, "sleep", {std::int64_t{-1}}); },
       "Java java.lang.Thread.sleep: java.lang.IllegalArgumentException"},
      {"missing object method", [&] { java_->Call(activity, "finish"); },
       "Java com.sorbetix.fennwick.desktop.HostActivity.finish: java.lang.NoSuchMethodException"},
      {"null target", [&] { java_->Call(fw::JavaObject(), "getApplication"); },
       "Java null.getApplication: the target object is null"},
  };
  for (const Case& c : cases) {
    try {
      c.call();
      // Reports without stopping, so the remaining cases still run.
      ADD_FAILURE() << c.what << ": no error";
    } catch (const fw::JavaError& e) {
      EXPECT_TRUE(std::string(e.what()).starts_with(c.message)) << c.what << ": " << e.what();
    }
    // Cleared: the next call works.
    java_->SetStaticLong(sdk, "AppId", 5);
    EXPECT_EQ(java_->GetStaticLong(sdk, "AppId"), 5) << c.what;
  }
}

TEST_F(JavaBridgeTest, CallsAreTracedWithTheirArgumentsButNoSecret) {
  fw::JavaClass sdk = java_->FindClass(kSdk);
  java_->SetStaticString(sdk, "AppSecret", "s3cret-42", fw::Secrecy::Secret);
  java_->CallStatic(sdk, "SetMsgInt", {"n", std::int64_t{3}});
  // Read before the last GetStaticString, so the count covers just the lookup, the field write and
  // the call.
  std::vector<nlohmann::json> lines = Trace({"java"});
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0], nlohmann::json::parse(R"({"kind": "java", "call": "FindClass", "class": ")" +
                                            std::string(kSdk) + R"(", "args": []})"));
  // The secret argument keeps its type in the trace, but a marker takes the place of its value.
  EXPECT_EQ(lines[1]["args"], nlohmann::json::parse(R"([{"type": "String", "secret": true}])"));
  EXPECT_EQ(
      lines[2]["args"],
      nlohmann::json::parse(R"([{"type": "String", "value": "n"}, {"type": "long", "value": 3}])"));
  EXPECT_EQ(java_->GetStaticString(sdk, "AppSecret"), "s3cret-42") << "the SDK still gets it";
}

// The JVM must leave the game's handlers for SIGINT and SIGTERM in place.
// In a fresh process, so that this test starts the JVM itself.
TEST(JavaBridgeSignalsTest, TheVmLeavesTheGamesSignalHandlers) {
  // This style runs the test binary anew for the child instead of only forking, so no JVM or
  // thread of earlier tests is carried over.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The handler is installed before the engine starts the JVM, so a JVM that replaced it would be
  // noticed. Exit code 7 means the handler ran, 1 that there was no JVM, and 2 that the signal was
  // raised without ending the process.
  EXPECT_EXIT(
      {
        std::signal(SIGINT, [](int) { _exit(7); });
        fw::EngineConfig config;
        fw::Engine engine(config);
        if (!fw::JavaBridge::Current()) _exit(1);
        std::raise(SIGINT);
        _exit(2);
      },
      ::testing::ExitedWithCode(7), "");
}

}  // namespace
