// Resources by path: files under assets/resources/, and paths that would leave it.
#include "platform/resources.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>

#include "platform/engine.h"
#include "platform/errors.h"
#include "test_support/engine_lab.h"

namespace {

using ::testing::HasSubstr;

// The fixture puts one JSON file under assets/resources and another beside the assets folder, so a
// path that escaped would reach a real file.
class ResourcesTest : public fw::testing::EngineLab {
 protected:
  void SetUp() override {
    EngineLab::SetUp();
    WriteAsset("resources/a/b.json", R"({"x": [1, 2]})");
    std::ofstream(dir_.path() / "secret.json") << R"({"key": "s3cret"})";
    NewEngine();
  }
  // Only DataError is caught, so another exception type fails the test; the fallback text matches
  // no expected message.
  std::string ErrorOf(std::string_view path) {
    try {
      fw::Resources::LoadJson(path);
    } catch (const fw::DataError& e) {
      return e.what();
    }
    return "no error";
  }
};

TEST_F(ResourcesTest, LoadsTheJsonOfAPath) {
  EXPECT_EQ(fw::Resources::LoadJson("a/b"), fw::Json::parse(R"({"x": [1, 2]})"));
}

TEST_F(ResourcesTest, PathsMustStayInsideTheAssetsFolder) {
  EXPECT_THAT(ErrorOf("../../secret"), HasSubstr("leaves the assets folder"));
  // Cancelling a/.. leaves two steps up from resources, the same target as the line before.
  EXPECT_THAT(ErrorOf("a/../../../secret"), HasSubstr("leaves the assets folder"));
  EXPECT_THAT(ErrorOf((dir_.path() / "secret").string()), HasSubstr("must be relative"));
  EXPECT_THAT(ErrorOf(""), HasSubstr("empty asset path"));
  // The caller's path has no extension, yet the message shows the prefix and .json that were
  // added.
  EXPECT_EQ(ErrorOf("a/c"),
            "resources/a/c.json: not found in " + (dir_.path() / "assets").string());
}

}  // namespace
