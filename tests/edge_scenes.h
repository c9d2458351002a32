// Scenes at the edges of the arithmetic, made from a seed: tiny spheres beside
// big ones, shadow and silhouette lines that graze a sphere, mirror rays that
// graze a neighbour, spheres that touch or overlap by 1e-7, spheres resting
// on the floor, huge far spheres. The geometry is placed in double and
// stored as floats, so each grazing line misses or meets by whatever the
// rounding leaves: the cases where a host's arithmetic would show.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>

namespace orbeline::test {

struct EdgeScenes {
  struct V {
    double x, y, z;
    V operator+(V o) const { return {x + o.x, y + o.y, z + o.z}; }
    V operator-(V o) const { return {x - o.x, y - o.y, z - o.z}; }
    V operator*(double k) const { return {x * k, y * k, z * k}; }
    double Dot(V o) const { return x * o.x + y * o.y + z * o.z; }
    V Unit() const { return *this * (1 / std::sqrt(Dot(*this))); }
  };
  struct Ball {
    V centre;
    double radius;
  };

  static constexpr V eye{160, 100, -160};
  static constexpr V lamps[2] = {{140, 110, -160}, {300, -80, -160}};
  static constexpr V floorNormal{0.8, 1, 0};  // 0.8 x + y + 150 = 0
  static constexpr int kinds = 7;
  static constexpr const char* kindNames[kinds] = {"tiny beside big", "grazing shadow", "grazing silhouette",
                                                   "grazing mirror",  "touching",       "on the floor",
                                                   "huge and far"};

  explicit EdgeScenes(uint64_t seed) : state_(seed) {}
  // (Each random draw is a statement of its own: the order in which an
  // expression's operands are evaluated may differ between compilers.)

  // Scene n's JSON (its kind is n % kinds).
  std::string Scene(int n) {
    Ball b[3];
    switch (n % kinds) {
      case 0: TinyBesideBig(b); break;
      case 1: GrazingShadow(b); break;
      case 2: GrazingSilhouette(b); break;
      case 3: GrazingMirror(b); break;
      case 4: Touching(b); break;
      case 5: OnTheFloor(b); break;
      default: HugeAndFar(b); break;
    }
    std::string json = "{\"spheres\": [";
    for (int i = 0; i < 3; ++i) {
      // Every sphere in front of the eye's depth, as a scene file requires.
      const float z = float(b[i].centre.z), r = float(b[i].radius);
      const float safeZ = double(z) - r > -150 ? z : float(-150 + double(r));
      const int spin = int(Below(127)), texture = int(Below(3)) - 1;
      char item[256];
      std::snprintf(item, sizeof item, "%s{\"centre\": [%.9g, %.9g, %.9g], \"radius\": %.9g, \"spin\": %d, \"texture\": %d}",
                    i ? ", " : "", double(float(b[i].centre.x)), double(float(b[i].centre.y)), double(safeZ),
                    double(r), spin, texture);
      json += item;
    }
    return json + "]}\n";
  }

 private:
  uint64_t Next() {  // splitmix64: the same numbers on every machine
    uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  double Uniform(double low, double high) { return low + (high - low) * double(Next() >> 11) * 0x1p-53; }
  uint64_t Below(uint64_t n) { return Next() % n; }
  // Spread evenly over the binades from low to high (by exact steps only,
  // no library function, so that every machine makes the same scenes).
  double LogUniform(double low, double high) {
    int binades;
    std::frexp(high / low, &binades);
    for (;;) {
      const double m = Uniform(1, 2);
      const double v = std::ldexp(low * m, int(Below(uint64_t(binades))));
      if (v <= high) return v;
    }
  }
  V UnitVector() {
    for (;;) {
      const V v{Uniform(-1, 1), Uniform(-1, 1), Uniform(-1, 1)};  // a braced list: in order
      const double d = v.Dot(v);
      if (d > 1e-4 && d <= 1) return v.Unit();
    }
  }
  // A unit vector square to the unit vector d.
  V Across(V d) {
    const V u = UnitVector();
    const V p = u - d * u.Dot(d);
    return p.Dot(p) > 1e-6 ? p.Unit() : Across(d);
  }
  // A miss or a meet by a hair: 1 plus or minus 1e-7 .. 1e-3, or exactly 1.
  double Hair() {
    if (Below(4) == 0) return 1;
    const double sign = Below(2) ? 1 : -1;
    return 1 + sign * LogUniform(1e-7, 1e-3);
  }
  // The unit ray from the eye through pixel (x, row r) of the image plane.
  V PixelRay() { return (V{double(Below(320)), double(20 + Below(160)), 0} - eye).Unit(); }
  Ball InView(double rLow, double rHigh) {
    const double r = Uniform(rLow, rHigh);
    const V ray = PixelRay();
    const double distance = Uniform(170, 900);
    return {eye + ray * (r + distance), r};
  }
  Ball Ordinary() { return InView(30, 130); }

  void TinyBesideBig(Ball (&b)[3]) {
    if (Below(2)) {
      // Or, near a scene whose mirror ray between two tiny spheres
      // overflows: its spheres moved by up to 1e-3 of their place.
      const Ball known[3] = {{{431.73931884765625, 210.93984985351562, 113.21629333496094}, 0.01622730679810047},
                             {{437.3798828125, 201.50634765625, 121.85844421386719}, 6.491600513458252},
                             {{435.1875, 202.96182250976562, 120.33445739746094}, 0.015673303976655006}};
      for (int i = 0; i < 3; ++i) {
        const V u = UnitVector();
        const double move = LogUniform(1e-7, 1e-3) * 400, scale = Hair();
        b[i] = {known[i].centre + u * move, known[i].radius * scale};
      }
      return;
    }
    b[1] = Below(2) ? InView(2, 20) : Ordinary();
    // Two tiny ones near it and near each other: mirror rays bounce between
    // them, and their normals, from roots that rounding dominates, lie far
    // from unit length.
    const double r0 = LogUniform(3e-3, 0.1), r2 = LogUniform(3e-3, 0.1);
    const V u0 = UnitVector();
    const double gap = LogUniform(1e-6, 1) * 10;
    b[0] = {b[1].centre + u0 * (b[1].radius + gap), r0};
    const V u2 = UnitVector();
    const double apart = Uniform(0.5, 15);
    b[2] = {b[0].centre + u2 * apart, r2};
    if (Below(4) == 0) b[2] = InView(0.01, 130);
  }

  // A sphere whose edge the line from a lamp to a point on another sphere
  // or on the floor grazes.
  void GrazingShadow(Ball (&b)[3]) {
    b[0] = Ordinary();
    const V lamp = lamps[Below(2)];
    V point;
    if (Below(2)) {  // on b[0]'s side towards the lamp
      const V towards = (lamp - b[0].centre).Unit(), aside = Across(towards);
      const double off = Uniform(-0.8, 0.8);
      point = b[0].centre + (towards + aside * off).Unit() * b[0].radius;
    } else {
      point = FloorPoint();
    }
    const V toLamp = (lamp - point).Unit();
    const double length = std::sqrt((lamp - point).Dot(lamp - point));
    const double r = LogUniform(0.5, 60), along = Uniform(0.1, 0.9);
    const V aside = Across(toLamp);
    const double hair = Hair();
    b[1] = {point + toLamp * (length * along) + aside * (r * hair), r};
    b[2] = Below(2) ? Ordinary() : InView(0.01, 5);
  }

  // A sphere whose edge a pixel's primary ray grazes.
  void GrazingSilhouette(Ball (&b)[3]) {
    for (Ball& ball : b) {
      const V ray = PixelRay();
      const double r = LogUniform(0.05, 130), distance = Uniform(170, 900);
      const V aside = Across(ray);
      const double hair = Hair();
      ball = {eye + ray * (r + distance) + aside * (r * hair), r};
    }
  }

  // A sphere that the mirror ray from another sphere's point grazes.
  void GrazingMirror(Ball (&b)[3]) {
    b[0] = Ordinary();
    // A point of b[0] that the eye sees, and the ray mirrored there.
    const V toEye = (eye - b[0].centre).Unit();
    const V aside = Across(toEye);
    const double off = Uniform(-2.5, 2.5);
    const V normal = (toEye + aside * off).Unit();
    const V point = b[0].centre + normal * b[0].radius;
    const V in = (point - eye).Unit();
    const V mirror = in - normal * (2 * in.Dot(normal));
    const double r = LogUniform(0.05, 100), along = Uniform(1, 400);
    const V across = Across(mirror);
    const double hair = Hair();
    b[1] = {point + mirror * (r + along) + across * (r * hair), r};
    if (Below(2)) {
      b[2] = Ordinary();
    } else {  // on the mirror ray
      const double at = Uniform(5, 600), r2 = LogUniform(0.01, 60);
      b[2] = {point + mirror * at, r2};
    }
  }

  // Spheres touching or overlapping by about 1e-7, in a chain.
  void Touching(Ball (&b)[3]) {
    b[0] = InView(0.5, 130);
    for (int i = 1; i < 3; ++i) {
      const Ball& on = b[Below(uint64_t(i))];
      const double r = LogUniform(0.5, 130);
      const double side = double(int(Below(3)) - 1);
      const double gap = side * 1e-7 * LogUniform(1, 1000);
      const V u = UnitVector();
      b[i] = {on.centre + u * (on.radius + r + gap), r};
    }
  }

  V FloorPoint() {
    for (;;) {
      const V ray = PixelRay();
      const double d = floorNormal.Dot(ray);
      if (d >= 0) continue;
      const double t = -(floorNormal.Dot(eye) + 150) / d;
      if (t < 4000) return eye + ray * t;
    }
  }
  // Spheres resting on the floor, some just above it, some just in it.
  void OnTheFloor(Ball (&b)[3]) {
    const V up = floorNormal.Unit();
    for (Ball& ball : b) {
      const double r = LogUniform(0.5, 130);
      const V foot = FloorPoint();
      const double hair = Hair();
      ball = {foot + up * (r * hair), r};
    }
    if (Below(2)) b[2] = Ordinary();
  }

  void HugeAndFar(Ball (&b)[3]) {
    const double r = LogUniform(1e3, 1e7);
    const V ray = PixelRay();
    const double distance = r * LogUniform(1.01, 100);
    b[0] = {eye + ray * distance, r};
    if (Below(2)) {
      b[1] = Ordinary();
    } else {
      const V ray1 = PixelRay();
      const double distance1 = LogUniform(1e4, 1e8), r1 = LogUniform(1, 1e5);
      b[1] = {eye + ray1 * distance1, r1};
    }
    b[2] = Below(2) ? Ordinary() : InView(0.01, 5);
  }

  uint64_t state_;
};

}  // namespace orbeline::test
