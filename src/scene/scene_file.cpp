/*
 * Turns the JSON text of a scene into three checked spheres, and writes spheres back as such text.
 * FloatDocument receives the parser's events and builds a tree, stopping at the first fault of
 * syntax, size, depth or repeated key. Reader then checks the fields of that tree and names the
 * one at fault. ParseSceneFile gathers the spheres in a local array and copies them to the scene
 * after the last check, so a rejected file leaves the scene as it was.
 */
#include "scene/scene_file.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <vector>

#include "arith/extended.h"
#include "base/fault.h"

namespace orbeline {

namespace {

using nlohmann::json;
// A scene needs four levels: the root object, the list of spheres, a sphere and its centre.
constexpr int maxDepth = 8;
// A scene holds some forty values; a document of many more is no scene, and
// refusing it keeps the parsed tree within a small multiple of the file.
constexpr int maxValues = 1000;
const char* const outOfRange = "must be a finite number within the float range";

// Builds the document with every number already rounded to a float, from
// its decimal text (not through a double, which could round twice).
class FloatDocument : public nlohmann::json_sax<json> {
 public:
  json root;
  std::string error;

  bool null() override { return Put(nullptr); }
  bool boolean(bool v) override { return Put(v); }
  // Stored as a double but already rounded to float: 16777217 becomes 16777216.
  bool number_integer(number_integer_t v) override { return Put(double(float(v))); }
  bool number_unsigned(number_unsigned_t v) override { return Put(double(float(v))); }
  // Takes the number's text, not the double the parser offers. A value such as 1e39 fits a double
  // but turns into infinity here, which Reader::Real refuses later.
  bool number_float(number_float_t, const string_t& text) override {
    return Put(double(std::strtof(text.c_str(), nullptr)));
  }
  bool string(string_t& v) override { return Put(v); }
  bool binary(binary_t&) override { return Fail("binary data"); }
  bool start_object(std::size_t) override { return Open(json::object()); }
  bool key(string_t& k) override {
    // Without this check the second value would silently replace the first in Slot.
    if (stack_.back()->contains(k)) return Fail("duplicate key \"" + k + "\"");
    key_ = k;
    return true;
  }
  bool end_object() override { return Close(); }
  bool start_array(std::size_t) override { return Open(json::array()); }
  bool end_array() override { return Close(); }
  bool parse_error(std::size_t position, const std::string&,
                   const nlohmann::detail::exception& e) override {
    // 406: a number beyond the range of a double (valid JSON, but no float),
    // named by the field it was to fill.
    if (e.id == 406) {
      // The failed number has not been stored yet, so SlotPath still names its place: 1e999 as the
      // second number of the first centre is reported as spheres[0].centre[1].
      const std::string field = SlotPath();
      if (!field.empty()) return Fail(field + ": " + outOfRange);
      return Fail("a number is out of range (at byte " + std::to_string(position) + ")");
    }
    return Fail("not valid JSON (at byte " + std::to_string(position) + ")");
  }

 private:
  // The false goes back through the event method to the parser, which stops there. The first
  // reason is the one kept.
  bool Fail(const std::string& why) {
    if (error.empty()) error = why;
    return false;
  }
  // The name of the place the next value goes: spheres[1].centre[0].
  std::string SlotPath() const {
    if (stack_.empty()) return "";
    const std::string& parent = paths_.back();
    // The size of the array before the value is added is the index the value will get.
    if (stack_.back()->is_array()) return parent + "[" + std::to_string(stack_.back()->size()) + "]";
    return parent.empty() ? key_ : parent + "." + key_;
  }
  // Stores the value in the innermost open container, or as the root, and returns where it now
  // lives. The pointer stays good while that container is open, because its parent gains no
  // element until it is closed.
  json* Slot(json&& v) {
    if (stack_.empty()) return &(root = std::move(v));
    json& parent = *stack_.back();
    if (parent.is_array()) {
      parent.push_back(std::move(v));
      return &parent.back();
    }
    return &(parent[key_] = std::move(v));
  }
  bool Count() {
    // Containers count as values too, keys do not. The 1000th value is accepted and the next one
    // refused.
    return ++values_ <= maxValues || Fail("more than " + std::to_string(maxValues) + " values, not a scene");
  }
  bool Put(json v) {
    if (!Count()) return false;
    Slot(std::move(v));
    return true;
  }
  bool Open(json v) {
    // With eight containers open, a ninth is refused.
    if (int(stack_.size()) >= maxDepth) return Fail("nested too deeply");
    if (!Count()) return false;
    // The path must be taken before Slot adds the container, since that changes the array's size
    // and spheres[0] would be named spheres[1].
    paths_.push_back(SlotPath());
    stack_.push_back(Slot(std::move(v)));
    return true;
  }
  bool Close() {
    stack_.pop_back();
    paths_.pop_back();
    return true;
  }
  // The open containers, outermost first. They point into root and own nothing; paths_ grows and
  // shrinks in step with them.
  std::vector<json*> stack_;
  std::vector<std::string> paths_;  // of each open container
  std::string key_;
  int values_ = 0;
};

struct Reader {
  // A reference, so the name must outlive the Reader.
  const std::string& file;
  [[noreturn]] void Fail(const std::string& field, const std::string& why) const {
    throw Rejected(file, field.empty() ? why : field + ": " + why);
  }
  // optional: fields that may be left out.
  void OnlyKeys(const json& object, const std::string& field,
                std::initializer_list<const char*> keys,
                std::initializer_list<const char*> optional = {}) const {
    if (!object.is_object()) Fail(field, "must be an object");
    // An unknown field first: a misspelt one would otherwise be reported
    // only as the right one missing.
    for (const auto& item : object.items()) {
      // The names are gathered during the search so that the message can list the fields allowed
      // here.
      bool known = false;
      std::string list;
      for (const std::initializer_list<const char*>& set : {keys, optional}) {
        for (const char* k : set) {
          known |= item.key() == k;
          list += std::string(list.empty() ? "" : ", ") + k;
        }
      }
      if (!known) {
        Fail(field.empty() ? item.key() : field + "." + item.key(),
             "is not a known field (" +
                 std::string(keys.size() + optional.size() == 1 ? "the only field here is " : "the fields here are ") +
                 list + ")");
      }
    }
    for (const char* k : keys) {
      if (!object.contains(k)) Fail(field.empty() ? k : field + "." + k, "is missing");
    }
  }
  float Real(const json& v, const std::string& field) const {
    if (!v.is_number()) Fail(field, "must be a number");
    // The tree holds float values already, so this conversion does not round again.
    const float f = float(v.get<double>());
    if (!std::isfinite(f)) Fail(field, outOfRange);
    return f;
  }
  int16_t Whole(const json& v, const std::string& field, int low, int high) const {
    const float f = Real(v, field);
    if (f != std::floor(f) || f < float(low) || f > float(high)) {  // exact: |low|, |high| < 2^24
      Fail(field, "must be a whole number from " + std::to_string(low) + " to " + std::to_string(high));
    }
    // The limits the callers pass, 0 to 126 and -1 to 1, fit an int16_t.
    return int16_t(f);
  }
};

std::string Number(float v) {
  char text[32];
  std::snprintf(text, sizeof text, "%.9g", double(v));
  return text;
}

// 16 hexadecimal digits, either case.
std::optional<uint64_t> RandomState(const json& v) {
  if (!v.is_string()) return std::nullopt;
  const std::string& digits = v.get_ref<const std::string&>();
  if (digits.size() != 16) return std::nullopt;
  uint64_t state = 0;
  for (const char c : digits) {
    // Setting bit 0x20 turns A to F into a to f. Digits are tested on c itself.
    const char lower = char(c | 0x20);
    const int d = c >= '0' && c <= '9' ? c - '0' : lower >= 'a' && lower <= 'f' ? lower - 'a' + 10 : -1;
    if (d < 0) return std::nullopt;
    // The first digit ends up highest; sixteen shifts of four bits fill the 64 exactly.
    state = state << 4 | uint64_t(d);
  }
  return state;
}

}  // namespace

std::optional<uint64_t> ParseSceneFile(std::string_view text, const std::string& fileName, Scene& scene) {
  FloatDocument document;
  if (!json::sax_parse(text.begin(), text.end(), &document)) {
    throw Rejected(fileName, document.error.empty() ? "not valid JSON" : document.error);
  }
  const Reader read{fileName};
  const json& root = document.root;
  // A frame drawn at a period pace also names the pace and its time.
  read.OnlyKeys(root, "", {"spheres"}, {"pace", "time", "random"});
  if (root.contains("pace") && !root["pace"].is_string()) read.Fail("pace", "must be a text");
  // The value is checked and then dropped.
  if (root.contains("time")) read.Real(root["time"], "time");
  std::optional<uint64_t> random;
  if (root.contains("random")) {
    random = RandomState(root["random"]);
    if (!random) read.Fail("random", "must be a text of 16 hexadecimal digits");
  }
  // OnlyKeys has made sure the key is there, which operator[] on a const json object requires.
  const json& list = root["spheres"];
  if (!list.is_array() || list.size() != sphereCount) read.Fail("spheres", "must be a list of exactly 3 spheres");

  Sphere spheres[sphereCount] = {};
  for (int i = 0; i < sphereCount; ++i) {
    const std::string at = "spheres[" + std::to_string(i) + "]";
    const json& item = list[i];
    read.OnlyKeys(item, at, {"centre", "radius", "spin", "texture"});
    const json& centre = item["centre"];
    if (!centre.is_array() || centre.size() != 3) read.Fail(at + ".centre", "must be a list of 3 numbers");
    Sphere& s = spheres[i];
    s.centre = {read.Real(centre[0], at + ".centre[0]"), read.Real(centre[1], at + ".centre[1]"),
                read.Real(centre[2], at + ".centre[2]")};
    s.radius = read.Real(item["radius"], at + ".radius");
    if (!(s.radius > 0)) read.Fail(at + ".radius", "must be greater than 0");
    s.spin = read.Whole(item["spin"], at + ".spin", 0, 126);
    s.texture = read.Whole(item["texture"], at + ".texture", -1, 1);
    // The sphere's nearest depth must lie beyond the eye's, which keeps the eye outside it. Centre
    // z 80 with radius 130 gives -50 and passes; -100 with 60 gives -160 and is refused.
    if (!(X(s.centre.z) - s.radius > -160)) {
      read.Fail(at, "reaches the eye's depth (centre z - radius must be above -160)");
    }
    DeriveSphere(s);
    // Finite fields can still overflow when squared: a centre at 1e20 gives 1e40, past the float
    // range.
    if (!std::isfinite(s.eyeTerm) || !std::isfinite(s.radiusSq)) {
      read.Fail(at, "lies too far away (its distance from the eye overflows)");
    }
  }
  // Copies the spheres alone; lights and floor stay as they are.
  for (int i = 0; i < sphereCount; ++i) scene.spheres[i] = spheres[i];
  return random;
}

std::string FormatSceneFile(const Scene& scene, const PacedTime* paced, std::optional<uint64_t> random) {
  std::string out = "{";
  if (paced) {
    char time[32];
    std::snprintf(time, sizeof time, "%.2f", double(paced->seconds));
    // With a random state to follow, the line goes on; otherwise it ends before the spheres.
    out += "\"pace\": \"" + paced->pace + "\", \"time\": " + time + (random ? ", " : ",\n ");
  }
  if (random) {
    char state[24];
    // Zeros pad the state to the 16 digits RandomState insists on: 255 is written
    // 00000000000000ff.
    std::snprintf(state, sizeof state, "%016llx", static_cast<unsigned long long>(*random));
    out += "\"random\": \"" + std::string(state) + "\",\n ";
  }
  out += "\"spheres\": [\n";
  for (int i = 0; i < sphereCount; ++i) {
    const Sphere& s = scene.spheres[i];
    out += "  {\"centre\": [" + Number(s.centre.x) + ", " + Number(s.centre.y) + ", " +
           Number(s.centre.z) + "], \"radius\": " + Number(s.radius) +
           ", \"spin\": " + std::to_string(s.spin) + ", \"texture\": " + std::to_string(s.texture) +
           (i + 1 < sphereCount ? "},\n" : "}\n");
  }
  return out + "]}\n";
}

}  // namespace orbeline
