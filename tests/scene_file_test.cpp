// Scene files: written scenes read back exactly, and bad files are rejected
// with the file and the field named.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "scene/scene.h"
#include "scene/scene_file.h"
#include "arith/extended.h"
#include "base/fault.h"
#include "arith/random.h"

namespace orbeline {
namespace {

const std::string good = R"({"spheres": [
  {"centre": [160, 100, 80], "radius": 50, "spin": 3, "texture": 1},
  {"centre": [-100.5, 0.25, 180], "radius": 30, "spin": 0, "texture": -1},
  {"centre": [539.99994, 399.99997, 280], "radius": 129.99998, "spin": 126, "texture": 0}
]})";

// good with the first occurrence of from replaced by to.
std::string With(const std::string& from, const std::string& to) {
  std::string text = good;
  const size_t at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  return text.replace(at, from.size(), to);
}

// The message of the Rejected that reading throws, or "" when it reads.
std::string RejectionOf(const std::string& text, Scene& scene) {
  try {
    ParseSceneFile(text, "bad.json", scene);
  } catch (const Rejected& e) {
    return e.what();
  }
  return "";
}

void ExpectSameSphere(const Sphere& a, const Sphere& b, int n) {
  EXPECT_EQ(a.centre.x, b.centre.x) << n;
  EXPECT_EQ(a.centre.y, b.centre.y) << n;
  EXPECT_EQ(a.centre.z, b.centre.z) << n;
  EXPECT_EQ(a.radius, b.radius) << n;
  EXPECT_EQ(a.radiusSq, b.radiusSq) << n;
  EXPECT_EQ(a.toEye.x, b.toEye.x) << n;
  EXPECT_EQ(a.toEye.y, b.toEye.y) << n;
  EXPECT_EQ(a.toEye.z, b.toEye.z) << n;
  EXPECT_EQ(a.eyeTerm, b.eyeTerm) << n;
  EXPECT_EQ(a.spin, b.spin) << n;
  EXPECT_EQ(a.texture, b.texture) << n;
}

// Placed scenes, written and read back: every field, the derived ones
// included, is the same float; lights and floor are not the file's business.
TEST(SceneFile, PlacedScenesReadBackExactly) {
  Random random(2.5);
  for (int n = 0; n < 500; ++n) {
    Scene placed{};
    PlaceSpheres(placed, random);
    Scene read{};
    read.lights[1].position = {1, 2, 3};
    // A frame drawn at a pace carries it and its time, and reads back too.
    const PacedTime paced{"486dx2-66", 3.69f};
    ParseSceneFile(FormatSceneFile(placed, n % 2 ? &paced : nullptr), "placed.json", read);
    for (int i = 0; i < sphereCount; ++i) ExpectSameSphere(read.spheres[i], placed.spheres[i], n);
    EXPECT_EQ(read.lights[1].position.z, 3);
    if (HasFailure()) break;
  }
}

TEST(SceneFile, DerivedFieldsAndValues) {
  Scene scene{};
  ParseSceneFile(good, "good.json", scene);
  const Sphere& s = scene.spheres[0];
  EXPECT_EQ(s.radiusSq, 2500);
  EXPECT_EQ(s.toEye.x, 0);
  EXPECT_EQ(s.toEye.y, 0);
  EXPECT_EQ(s.toEye.z, -240);
  EXPECT_EQ(s.eyeTerm, 240 * 240 - 2500);
  EXPECT_EQ(s.spin, 3);
  EXPECT_EQ(s.texture, 1);
  EXPECT_EQ(scene.spheres[1].centre.x, -100.5f);
  EXPECT_EQ(scene.spheres[1].texture, -1);
  EXPECT_EQ(scene.spheres[2].radius, 129.99998f);
  EXPECT_EQ(scene.spheres[2].spin, 126);
}

// A decimal is rounded to the nearest float once, not through a double: just
// above the midpoint of 1 and the next float it rounds up, exactly at it to
// the even 1.
TEST(SceneFile, DecimalsRoundOnceToFloat) {
  Scene scene{};
  ParseSceneFile(With("\"radius\": 50", "\"radius\": 1.000000059604644775390625000000000001"), "f.json", scene);
  EXPECT_EQ(scene.spheres[0].radius, std::nextafter(1.0f, 2.0f));
  ParseSceneFile(With("\"radius\": 50", "\"radius\": 1.000000059604644775390625"), "f.json", scene);
  EXPECT_EQ(scene.spheres[0].radius, 1.0f);
  ParseSceneFile(With("\"radius\": 50", "\"radius\": 5e1"), "f.json", scene);
  EXPECT_EQ(scene.spheres[0].radius, 50);
}

TEST(SceneFile, NearestPointJustInFrontOfTheEyeIsAccepted) {
  Scene scene{};
  ParseSceneFile(With("[160, 100, 80], \"radius\": 50", "[160, 100, 0], \"radius\": 159.99"), "f.json", scene);
  EXPECT_EQ(scene.spheres[0].radius, 159.99f);
}

TEST(SceneFile, BadFilesNameTheFileAndTheField) {
  const std::string nested(10000, '[');
  const std::string spheres = good.substr(good.find('['), good.rfind(']') - good.find('[') + 1);
  const std::string sphere = R"({"centre": [1, 2, 300], "radius": 5, "spin": 1, "texture": 0})";
  struct Case {
    const char* what;
    std::string text;
    const char* field;
  };
  const Case cases[] = {
      {"not JSON", "{spheres", "JSON"},
      {"empty", "", "JSON"},
      {"NaN", With("160", "NaN"), "JSON"},
      {"Infinity", With("160", "Infinity"), "JSON"},
      {"-Infinity", With("160", "-Infinity"), "JSON"},
      {"deep nesting", nested + std::string(10000, ']'), ""},
      {"deep nesting, unclosed", nested, ""},
      {"deep nesting in a sphere", With("[160, 100, 80]", nested + std::string(10000, ']')), ""},
      {"not an object", "[]", ""},
      {"no spheres", "{}", "spheres"},
      {"spheres not a list", R"({"spheres": 3})", "spheres"},
      {"two spheres", R"({"spheres": [)" + sphere + "," + sphere + "]}", "spheres"},
      {"four spheres", With("\n]}", ", " + sphere + "]}"), "spheres"},
      {"extra top-level field", R"({"seed": 1, "spheres": )" + spheres + "}", "seed"},
      {"duplicate field", With("\"radius\": 50", "\"radius\": 50, \"radius\": 51"), "radius"},
      {"missing field", With(", \"spin\": 0", ""), "spheres[1].spin"},
      {"extra sphere field", With("\"texture\": 0", "\"texture\": 0, \"colour\": 2"), "spheres[2].colour"},
      {"string for a number", With("\"radius\": 50", "\"radius\": \"50\""), "spheres[0].radius"},
      {"null for a number", With("\"radius\": 50", "\"radius\": null"), "spheres[0].radius"},
      {"radius 0", With("\"radius\": 50", "\"radius\": 0"), "spheres[0].radius"},
      {"radius -1", With("\"radius\": 50", "\"radius\": -1"), "spheres[0].radius"},
      {"radius 1e39", With("\"radius\": 50", "\"radius\": 1e39"), "spheres[0].radius"},
      {"spin 127", With("\"spin\": 3", "\"spin\": 127"), "spheres[0].spin"},
      {"spin -1", With("\"spin\": 3", "\"spin\": -1"), "spheres[0].spin"},
      {"spin 1.5", With("\"spin\": 3", "\"spin\": 1.5"), "spheres[0].spin"},
      {"texture 2", With("\"texture\": 1", "\"texture\": 2"), "spheres[0].texture"},
      {"texture -2", With("\"texture\": 1", "\"texture\": -2"), "spheres[0].texture"},
      {"texture 0.5", With("\"texture\": 1", "\"texture\": 0.5"), "spheres[0].texture"},
      {"centre of 2 numbers", With("[160, 100, 80]", "[160, 100]"), "spheres[0].centre"},
      {"centre of 4 numbers", With("[160, 100, 80]", "[160, 100, 80, 1]"), "spheres[0].centre"},
      {"centre not a list", With("[160, 100, 80]", "160"), "spheres[0].centre"},
      {"centre 1e39", With("160", "1e39"), "spheres[0].centre[0]"},
      {"centre -1e39", With("100", "-1e39"), "spheres[0].centre[1]"},
      {"centre beyond the integers", With("160", "1000000000000000000000000000000000000000"), "spheres[0].centre[0]"},
      {"reaches the eye's depth", With("[160, 100, 80], \"radius\": 50", "[160, 100, -100], \"radius\": 60"), "spheres[0]"},
      {"behind the eye", With("[160, 100, 80]", "[160, 100, -500]"), "spheres[0]"},
      {"too far to square", With("[160, 100, 80]", "[1e30, 100, 80]"), "spheres[0]"},
  };
  for (const Case& k : cases) {
    Scene scene{};
    const std::string message = RejectionOf(k.text, scene);
    EXPECT_EQ(message.rfind("bad.json: ", 0), 0u) << k.what << ": " << message;
    EXPECT_NE(message.find(k.field), std::string::npos) << k.what << ": " << message;
  }
}

}  // namespace
}  // namespace orbeline
