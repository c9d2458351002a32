// Scene files: written scenes read back exactly, spellings at the edges of
// JSON read or are rejected, and bad files are rejected with the file and the
// field named.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "scene/scene.h"
#include "scene/scene_file.h"
#include "arith/extended.h"
#include "base/fault.h"
#include "arith/random.h"

namespace orbeline {
namespace {

// Checks the scene reader from both sides: placed scenes must survive a write and a read, and
// edited JSON texts must either read as given values or be rejected with a given message. Most
// texts are made by With, which changes one spot in the valid scene below, so a failure points at
// that one change. RejectionOf turns the outcome of a read into a string that the two case tables
// compare, an empty one meaning that it read. The valid scene covers both ends of spin, 0 and 126,
// and all three textures, -1, 0 and 1.
const std::string good = R"({"spheres": [
  {"centre": [160, 100, 80], "radius": 50, "spin": 3, "texture": 1},
  {"centre": [-100.5, 0.25, 180], "radius": 30, "spin": 0, "texture": -1},
  {"centre": [539.99994, 399.99997, 280], "radius": 129.99998, "spin": 126, "texture": 0}
]})";

// good with the first occurrence of from replaced by to.
std::string With(const std::string& from, const std::string& to) {
  // Works on a copy, so each case starts from the same valid text.
  std::string text = good;
  // Only the first match is replaced, so the search text picks the sphere: "160" and "\"radius\":
  // 50" hit sphere 0, "\"spin\": 0" hits sphere 1 and "\"texture\": 0" hits sphere 2. Reordering
  // the spheres or changing their values in good moves these edits, and the field paths expected
  // in the tables with them.
  const size_t at = text.find(from);
  // Catches a search text that no longer occurs in good and prints it. The check does not stop the
  // function, so replace then gets npos as its position and throws std::out_of_range, which ends
  // the test.
  EXPECT_NE(at, std::string::npos) << from;
  return text.replace(at, from.size(), to);
}

// The message of the Rejected that reading throws, or "" when it reads.
std::string RejectionOf(const std::string& text, Scene& scene) {
  // Only Rejected counts as an answer; an exception of another type passes through and fails the
  // test that called.
  try {
    // The name given here comes back at the start of the message, and the Rejected test relies on
    // that with its "bad.json: " prefix.
    ParseSceneFile(text, "bad.json", scene);
  } catch (const Rejected& e) {
    return e.what();
  }
  return "";
}

// Compares with plain equality and no tolerance, since the written decimals must give back the
// same floats. The derived fields are compared as well, so the reader must arrive at the same
// results as PlaceSpheres. n is the round number, printed on a failure to tell which scene
// differed.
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
  // One generator serves all 500 rounds; building it inside the loop would start every round from
  // the same seed and test the same scene again.
  Random random(2.5);
  for (int n = 0; n < 500; ++n) {
    Scene placed{};
    PlaceSpheres(placed, random);
    Scene read{};
    // A marker set before the read: the parse fills the spheres of this scene and must leave the
    // light as it is, which is checked after the read.
    read.lights[1].position = {1, 2, 3};
    // A frame drawn at a pace carries it and its time, a frame its random
    // state (every bit of it), and they read back too.
    const PacedTime paced{"486dx2-66", 3.69f};
    // Cycles through three cases: no state when n % 3 is 0, the generator's state when it is 1,
    // and that state with its top four bits flipped when it is 2. The mask is 0xF000000000000000,
    // so a leading digit 0 becomes f and large 64-bit values are covered too. Both branches are
    // spelt as optionals because nullopt and a plain integer have no common type.
    const std::optional<uint64_t> state =
        n % 3 ? std::optional<uint64_t>(random.State() ^ (n % 3 == 2 ? ~0ULL << 60 : 0)) : std::nullopt;
    // The pace is passed in odd rounds and the state follows n % 3, so six rounds in a row cover
    // every pairing of the two. The parse returns the random state, and a file written without one
    // must give nullopt, not zero.
    EXPECT_EQ(ParseSceneFile(FormatSceneFile(placed, n % 2 ? &paced : nullptr, state), "placed.json", read), state);
    for (int i = 0; i < sphereCount; ++i) ExpectSameSphere(read.spheres[i], placed.spheres[i], n);
    EXPECT_EQ(read.lights[1].position.z, 3);
    // Stops at the first bad round, as up to 500 rounds of failing fields would bury the first
    // one.
    if (HasFailure()) break;
  }
}

TEST(SceneFile, DerivedFieldsAndValues) {
  Scene scene{};
  ParseSceneFile(good, "good.json", scene);
  // This is the sphere with centre (160, 100, 80) and radius 50, whose derived values are easy to
  // work out by hand.
  const Sphere& s = scene.spheres[0];
  EXPECT_EQ(s.radiusSq, 2500);
  EXPECT_EQ(s.toEye.x, 0);
  EXPECT_EQ(s.toEye.y, 0);
  // toEye runs from the centre to the eye: the eye lies at depth -160, and -160 - 80 is -240. The
  // zeros in x and y show that the eye is level with this centre at (160, 100).
  EXPECT_EQ(s.toEye.z, -240);
  // Squared distance to the eye less the squared radius: 57600 - 2500 = 55100. Whole numbers of
  // this size are exact in a float, so plain equality holds.
  EXPECT_EQ(s.eyeTerm, 240 * 240 - 2500);
  EXPECT_EQ(s.spin, 3);
  EXPECT_EQ(s.texture, 1);
  EXPECT_EQ(scene.spheres[1].centre.x, -100.5f);
  EXPECT_EQ(scene.spheres[1].texture, -1);
  // The f suffix matters: 129.99998 has no exact binary form, so the double literal would differ
  // from the float that was read.
  EXPECT_EQ(scene.spheres[2].radius, 129.99998f);
  EXPECT_EQ(scene.spheres[2].spin, 126);
}

// A decimal is rounded to the nearest float once, not through a double: just
// above the midpoint of 1 and the next float it rounds up, exactly at it to
// the even 1.
TEST(SceneFile, DecimalsRoundOnceToFloat) {
  Scene scene{};
  // The midpoint is 1 + 2^-24, and this text is 1e-36 above it. A double cannot hold so small an
  // excess, so going through one would land on the midpoint and then round to 1; the expected
  // value is 1 + 2^-23.
  ParseSceneFile(With("\"radius\": 50", "\"radius\": 1.000000059604644775390625000000000001"), "f.json", scene);
  EXPECT_EQ(scene.spheres[0].radius, std::nextafter(1.0f, 2.0f));
  // The same digits without the tail are the exact midpoint, a tie that goes to the float with the
  // even last bit.
  ParseSceneFile(With("\"radius\": 50", "\"radius\": 1.000000059604644775390625"), "f.json", scene);
  EXPECT_EQ(scene.spheres[0].radius, 1.0f);
  ParseSceneFile(With("\"radius\": 50", "\"radius\": 5e1"), "f.json", scene);
  EXPECT_EQ(scene.spheres[0].radius, 50);
}

// Spellings at the edges of JSON and of the reader's fields, and values out of
// their ranges: rejected with the file named, then the field or the problem.
TEST(SceneFile, Rejected) {
  // The document's own object counts as a level: deep7 inside it makes 8 levels, which pass the
  // depth limit and fail later on the unknown key x, while deep8 makes 9. The 10000 brackets are
  // also tried unclosed, where the depth must be reported before the missing ends are noticed.
  const std::string nested(10000, '['), deep7 = "[[[[[[[0]]]]]]]", deep8 = "[[[[[[[[0]]]]]]]]";
  std::string emptyLists = "[]";  // with the document's own values, over a thousand
  for (int i = 0; i < 1000; ++i) emptyLists += ",[]";
  // Cuts the whole list out of good, from its first opening bracket to its last closing one; the +
  // 1 keeps that last bracket.
  const std::string spheres = good.substr(good.find('['), good.rfind(']') - good.find('[') + 1);
  // A sphere that is valid by itself, so lists of two or four can fail only by their length.
  const std::string sphere = R"({"centre": [1, 2, 300], "radius": 5, "spin": 1, "texture": 0})";
  const std::string float32 = "must be a finite number within the float range";
  // Each row breaks one rule, and the expected message also fixes which check speaks first. Spin
  // 1e300 fails as a float, while 2^64 fits a float and fails the whole-number range. 3.4028236e38
  // rounds past the largest float, but 3.4028234e38 rounds to it and is refused for its distance.
  // Centre depth -100 with radius 60 reaches exactly -160, the eye's depth, and touching it is
  // enough.
  const struct {
    // Messages may be cut short, since only their beginning is compared. A text with a NUL byte
    // needs an explicit length, as in the row with 5, or the string would end before that byte.
    // The signed random state is 16 characters long, so its length alone does not give it away.
    std::string what, text, message;  // message: how the text after "bad.json: " begins
  } cases[] = {
      // Not JSON.
      {"not JSON", "{spheres", "not valid JSON"},
      {"empty", "", "not valid JSON"},
      {"whitespace only", " \n\t ", "not valid JSON"},
      {"NaN", With("160", "NaN"), "not valid JSON"},
      {"nan", With("160", "nan"), "not valid JSON"},
      {"-NaN", With("160", "-NaN"), "not valid JSON"},
      {"Infinity", With("160", "Infinity"), "not valid JSON"},
      {"-Infinity", With("\"radius\": 50", "\"radius\": -Infinity"), "not valid JSON"},
      {"inf", With("160", "inf"), "not valid JSON"},
      {"infinity", With("160", "infinity"), "not valid JSON"},
      {"a plus sign", With("160", "+160"), "not valid JSON"},
      {"a leading zero", With("160", "0160"), "not valid JSON"},
      {"no digit before the point", With("0.25", ".25"), "not valid JSON"},
      {"no digit after the point", With("160", "160."), "not valid JSON"},
      {"hexadecimal", With("160", "0xA0"), "not valid JSON"},
      {"no exponent digits", With("160", "16e"), "not valid JSON"},
      {"text after the document", good + " x", "not valid JSON"},
      {"two documents", good + good, "not valid JSON"},
      {"a trailing comma", With("\n]}", ",\n]}"), "not valid JSON"},
      {"a comment", "// scene\n" + good, "not valid JSON"},
      {"single quotes", With("\"spheres\"", "'spheres'"), "not valid JSON"},
      {"a NUL byte", With("160,", std::string("160,\0", 5)), "not valid JSON"},
      {"bytes that are not UTF-8 in a key", With("\"spin\"", "\"sp\xFFin\""), "not valid JSON"},
      {"a control character in a key", With("\"spin\"", "\"sp\tin\""), "not valid JSON"},
      {"1e999 as the whole text", "1e999", "a number is out of range (at byte 5)"},
      // Nesting.
      {"nested 8 deep, the limit", With("{\"spheres\"", "{\"x\": " + deep7 + ", \"spheres\""), "x: is not a known field"},
      {"nested 9 deep", With("{\"spheres\"", "{\"x\": " + deep8 + ", \"spheres\""), "nested too deeply"},
      {"nested 10000 deep", nested + std::string(10000, ']'), "nested too deeply"},
      {"nested 10000 deep, unclosed", nested, "nested too deeply"},
      {"nested 10000 deep in a sphere", With("[160, 100, 80]", nested + std::string(10000, ']')), "nested too deeply"},
      {"a thousand and one values", With("[160, 100, 80]", "[" + emptyLists + "]"), "more than 1000 values, not a scene"},
      // The document's shape.
      {"a list", "[]", "must be an object"},
      {"a number", "3", "must be an object"},
      {"null", "null", "must be an object"},
      {"no spheres", "{}", "spheres: is missing"},
      {"spheres not a list", R"({"spheres": 3})", "spheres: must be a list of exactly 3 spheres"},
      {"two spheres", R"({"spheres": [)" + sphere + "," + sphere + "]}", "spheres: must be a list of exactly 3"},
      {"four spheres", With("\n]}", ", " + sphere + "]}"), "spheres: must be a list of exactly 3"},
      {"a sphere that is a list", With(R"({"centre": [160, 100, 80], "radius": 50, "spin": 3, "texture": 1})", "[1]"),
       "spheres[0]: must be an object"},
      {"an extra top-level field", R"({"seed": 1, "spheres": )" + spheres + "}",
       "seed: is not a known field (the fields here are spheres, pace, time, random)"},
      {"a misspelt top-level key", With("\"spheres\"", "\"sphere\""),
       "sphere: is not a known field (the fields here are spheres, pace, time, random)"},
      {"a pace that is a number", With("{\"spheres\"", "{\"pace\": 486, \"spheres\""), "pace: must be a text"},
      {"a time that is text", With("{\"spheres\"", "{\"time\": \"1.5\", \"spheres\""), "time: must be a number"},
      {"a random state that is a number", With("{\"spheres\"", "{\"random\": 12, \"spheres\""),
       "random: must be a text of 16 hexadecimal digits"},
      {"a random state of 15 digits", With("{\"spheres\"", "{\"random\": \"0123456789abcde\", \"spheres\""),
       "random: must be a text of 16"},
      {"a random state of 17 digits", With("{\"spheres\"", "{\"random\": \"0123456789abcdef0\", \"spheres\""),
       "random: must be a text of 16"},
      {"a random state with a non-digit", With("{\"spheres\"", "{\"random\": \"0123456789abcdeg\", \"spheres\""),
       "random: must be a text of 16"},
      {"a random state with a sign", With("{\"spheres\"", "{\"random\": \"-123456789abcdef\", \"spheres\""),
       "random: must be a text of 16"},
      {"a duplicate field", With("\"radius\": 50", "\"radius\": 50, \"radius\": 51"), "duplicate key \"radius\""},
      {"a missing field", With(", \"spin\": 0", ""), "spheres[1].spin: is missing"},
      {"an extra sphere field", With("\"texture\": 0", "\"texture\": 0, \"colour\": 2"),
       "spheres[2].colour: is not a known field (the fields here are centre, radius, spin, texture)"},
      {"a misspelt key", With("\"centre\"", "\"center\""),
       "spheres[0].center: is not a known field (the fields here are centre, radius, spin, texture)"},
      {"a key that differs in case", With("\"radius\": 50", "\"Radius\": 50"), "spheres[0].Radius: is not a known field"},
      // Values.
      {"a string for a number", With("\"radius\": 50", "\"radius\": \"50\""), "spheres[0].radius: must be a number"},
      {"null for a number", With("\"radius\": 50", "\"radius\": null"), "spheres[0].radius: must be a number"},
      {"texture true", With("\"texture\": 1", "\"texture\": true"), "spheres[0].texture: must be a number"},
      {"radius 0", With("\"radius\": 50", "\"radius\": 0"), "spheres[0].radius: must be greater than 0"},
      {"radius -0", With("\"radius\": 50", "\"radius\": -0"), "spheres[0].radius: must be greater than 0"},
      {"radius 1e-999 (0 as a float)", With("\"radius\": 50", "\"radius\": 1e-999"),
       "spheres[0].radius: must be greater than 0"},
      {"radius -1", With("\"radius\": 50", "\"radius\": -1"), "spheres[0].radius: must be greater than 0"},
      {"radius 1e39", With("\"radius\": 50", "\"radius\": 1e39"), "spheres[0].radius: " + float32},
      {"1e999 in the last sphere", With("\"radius\": 129.99998", "\"radius\": 1e999"), "spheres[2].radius: " + float32},
      {"spin 127", With("\"spin\": 3", "\"spin\": 127"), "spheres[0].spin: must be a whole number from 0 to 126"},
      {"spin -1", With("\"spin\": 3", "\"spin\": -1"), "spheres[0].spin: must be a whole number from 0 to 126"},
      {"spin 126.5", With("\"spin\": 3", "\"spin\": 126.5"), "spheres[0].spin: must be a whole number from 0 to 126"},
      {"spin beyond 64 bits", With("\"spin\": 3", "\"spin\": 18446744073709551616"), "spheres[0].spin: must be a whole"},
      {"spin 1e300", With("\"spin\": 3", "\"spin\": 1e300"), "spheres[0].spin: must be a finite"},
      {"texture 2", With("\"texture\": 1", "\"texture\": 2"), "spheres[0].texture: must be a whole number from -1 to 1"},
      {"texture -2", With("\"texture\": 1", "\"texture\": -2"), "spheres[0].texture: must be a whole number from -1 to 1"},
      {"texture -0.5", With("\"texture\": 1", "\"texture\": -0.5"), "spheres[0].texture: must be a whole number"},
      {"a centre of 2 numbers", With("[160, 100, 80]", "[160, 100]"), "spheres[0].centre: must be a list of 3 numbers"},
      {"a centre of 4 numbers", With("[160, 100, 80]", "[160, 100, 80, 1]"), "spheres[0].centre: must be a list of 3"},
      {"a centre not a list", With("[160, 100, 80]", "160"), "spheres[0].centre: must be a list of 3 numbers"},
      {"1e999, beyond the double range", With("160", "1e999"), "spheres[0].centre[0]: " + float32},
      {"-1e999", With("100", "-1e999"), "spheres[0].centre[1]: " + float32},
      {"-1e39, beyond the float range", With("100", "-1e39"), "spheres[0].centre[1]: " + float32},
      {"just above the float range", With("160", "3.4028236e38"), "spheres[0].centre[0]: " + float32},
      {"beyond the float range in digits", With("160", std::string("1").append(39, '0')), "spheres[0].centre[0]: " + float32},
      // Where the sphere lies.
      {"reaches the eye's depth", With("[160, 100, 80], \"radius\": 50", "[160, 100, -100], \"radius\": 60"),
       "spheres[0]: reaches the eye's depth"},
      {"behind the eye", With("[160, 100, 80]", "[160, 100, -500]"), "spheres[0]: reaches the eye's depth"},
      {"the largest float as a centre", With("160", "3.4028234e38"), "spheres[0]: lies too far away"},
  };
  for (const auto& c : cases) {
    // A new scene for each case, so nothing read by an earlier one carries over.
    Scene scene{};
    const std::string message = RejectionOf(c.text, scene);
    // Searching backwards from position 0 can match only at the start, so this is a prefix test. A
    // text that reads without complaint gives an empty message, which yields npos and fails as
    // well.
    EXPECT_EQ(message.rfind("bad.json: " + c.message, 0), 0u) << c.what << ": " << message;
  }
}

// Good JSON for good values, at the edges of what reads: those values.
TEST(SceneFile, AcceptedSpellingsAndValues) {
  // The accepted side of the same limits. Centre depth 0 with radius 159.99 stops at -159.99, just
  // short of the eye at -160. 1e-999 becomes 0, which is fine for a centre though not for a
  // radius. 1e-45 rounds to the smallest float above 0, so it passes as a radius even though its
  // square underflows to 0.
  const struct {
    std::string what, text;
    // Each check sees sphere 0 only, so a new row must make its edit there. std::function gives
    // the lambdas, each of its own type, one common field type.
    std::function<bool(const Sphere&)> check;
  } cases[] = {
      {"a UTF-8 byte-order mark", "\xEF\xBB\xBF" + good, [](const Sphere& s) { return s.radius == 50; }},
      {"an escaped key", With("\"spheres\"", "\"\\u0073pheres\""), [](const Sphere& s) { return s.radius == 50; }},
      {"spin 1.26e2", With("\"spin\": 3", "\"spin\": 1.26e2"), [](const Sphere& s) { return s.spin == 126; }},
      {"spin 126.0", With("\"spin\": 3", "\"spin\": 126.0"), [](const Sphere& s) { return s.spin == 126; }},
      {"texture -0", With("\"texture\": 1", "\"texture\": -0"), [](const Sphere& s) { return s.texture == 0; }},
      {"a centre of 1e-999, 0 as a float", With("160", "1e-999"), [](const Sphere& s) { return s.centre.x == 0; }},
      {"the smallest float radius", With("\"radius\": 50", "\"radius\": 1e-45"),
       [](const Sphere& s) { return s.radius > 0 && s.radiusSq == 0; }},
      {"a long run of digits", With("160", "160." + std::string(5000, '0') + "1"),
       [](const Sphere& s) { return s.centre.x == 160; }},
      {"the nearest point just in front of the eye",
       With("[160, 100, 80], \"radius\": 50", "[160, 100, 0], \"radius\": 159.99"),
       [](const Sphere& s) { return s.radius == 159.99f; }},
  };
  for (const auto& c : cases) {
    Scene scene{};
    const std::string message = RejectionOf(c.text, scene);
    EXPECT_EQ(message, "") << c.what;
    // EXPECT_EQ lets the loop go on after a failure, so this guard keeps the check away from a
    // scene whose read was rejected.
    if (message.empty()) {
      EXPECT_TRUE(c.check(scene.spheres[0])) << c.what;
    }
  }
}

}  // namespace
}  // namespace orbeline
