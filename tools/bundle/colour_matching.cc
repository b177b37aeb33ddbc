/*
 * Finds the palette entry that looks closest to an RGB colour, and turns whole images into palette
 * indices. Colours are compared in CIELAB by the CIEDE2000 formula in colourDifference.
 * PaletteMatcher sorts the palette by lightness once, so that nearest can stop early, and it keeps
 * each answer in `matched_` for later pixels. match asks nearest for each pixel alone, while
 * dithered also carries the error of each choice on to pixels not yet done, so it must go through
 * the image in row order.
 */
#include "bundle/colour_matching.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <vector>

namespace debundle {
namespace {

// Radians in one degree: multiplying by it turns degrees to radians, dividing turns them back.
constexpr double kDegree = std::numbers::pi / 180;

// An sRGB value, 0-255, as linear light, 0-1.
double linearOf(std::uint8_t value) {
  // Built on the first call and kept, so later calls cost a lookup instead of a power. Its 256
  // places cover every value of the argument, so no range check is needed.
  static const std::array<double, 256> linear = [] {
    std::array<double, 256> table{};
    for (std::size_t i = 0; i < table.size(); ++i) {
      const double v = static_cast<double>(i) / 255;
      table[i] = v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    }
    return table;
  }();
  return linear[value];
}

// Linear light, 0-1, as the nearest 8-bit sRGB value.
std::uint8_t srgbOf(double linear) {
  // The inverse of linearOf, with the same straight piece near black: 128 is about 0.2159 in
  // linear light, and that comes back as 128. The clamp keeps the cast within a byte.
  const double v = linear <= 0.0031308 ? 12.92 * linear : 1.055 * std::pow(linear, 1 / 2.4) - 0.055;
  return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0, 1.0) * 255));
}

// CIELAB's compression of a ratio to its white.
double labCurve(double t) {
  constexpr double kEdge = 6.0 / 29;
  // The two pieces meet at t = (6/29) cubed, where both give 6/29. At t = 0 the straight one gives
  // 4/29, which labOf turns into a lightness of 0.
  return t > kEdge * kEdge * kEdge ? std::cbrt(t) : t / (3 * kEdge * kEdge) + 4.0 / 29;
}

// The hue angle of (a, b) in degrees, 0 to 360; 0 for no colour.
double hueOf(double a, double b) {
  if (a == 0 && b == 0) return 0;
  const double hue = std::atan2(b, a) / kDegree;
  // atan2 gives -180 to 180, so a hue straight down the b axis, -90, becomes 270.
  return hue < 0 ? hue + 360 : hue;
}

// Near 0 for dull colours and near 1 for vivid ones, with the turn around a chroma of 25, where it
// is 0.71. colourDifference uses it both to stretch `a` and to scale the blue correction.
double seventhPowerRatio(double chroma) {
  const double c7 = std::pow(chroma, 7);
  return std::sqrt(c7 / (c7 + std::pow(25.0, 7)));
}

}  // namespace

// Each divisor is the sum of its row, so white gives 1 in all three and greys come out with a and
// b of almost 0.
Lab labOf(std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
  const double r = linearOf(red);
  const double g = linearOf(green);
  const double b = linearOf(blue);
  // XYZ over the D65 white's.
  const double x = (0.4124564 * r + 0.3575761 * g + 0.1804375 * b) / 0.95047;
  const double y = 0.2126729 * r + 0.7151522 * g + 0.0721750 * b;
  const double z = (0.0193339 * r + 0.1191920 * g + 0.9503041 * b) / 1.08883;
  const double fy = labCurve(y);
  return {116 * fy - 16, 500 * (labCurve(x) - fy), 200 * (fy - labCurve(z))};
}

double colourDifference(const Lab& x, const Lab& y) {
  const double meanChroma = (std::hypot(x.a, x.b) + std::hypot(y.a, y.b)) / 2;
  // Stretches the a axis by up to half for colours near grey and hardly at all for vivid ones.
  // Chroma and hue below are taken from the stretched values.
  const double g = 0.5 * (1 - seventhPowerRatio(meanChroma));
  const double ax = (1 + g) * x.a;
  const double ay = (1 + g) * y.a;
  const double cx = std::hypot(ax, x.b);
  const double cy = std::hypot(ay, y.b);
  const double hx = hueOf(ax, x.b);
  const double hy = hueOf(ay, y.b);
  // A colour without chroma has no hue. The hue step is then 0, and the sum `hx + hy` already is
  // the other colour's hue, since hueOf gives 0 for the grey one.
  const bool grey = cx * cy == 0;

  // Goes the shorter way round the circle: from 350 to 10 the plain difference is -340, which
  // becomes 20.
  double hueStep = hy - hx;
  if (grey) {
    hueStep = 0;
  } else if (hueStep > 180) {
    hueStep -= 360;
  } else if (hueStep < -180) {
    hueStep += 360;
  }
  const double deltaL = y.lightness - x.lightness;
  const double deltaC = cy - cx;
  const double deltaH = 2 * std::sqrt(cx * cy) * std::sin(hueStep / 2 * kDegree);

  const double meanL = (x.lightness + y.lightness) / 2;
  const double meanC = (cx + cy) / 2;
  double meanH = hx + hy;
  // The mean must lie on the shorter arc too. Hues 350 and 10 give (360 - 360) / 2 = 0, not 180;
  // 300 and 10 give (310 + 360) / 2 = 335.
  if (!grey)
    meanH = std::abs(hx - hy) <= 180 ? meanH / 2 : (meanH + (meanH < 360 ? 360 : -360)) / 2;

  const double t =
      1 - 0.17 * std::cos((meanH - 30) * kDegree) + 0.24 * std::cos(2 * meanH * kDegree) +
      0.32 * std::cos((3 * meanH + 6) * kDegree) - 0.20 * std::cos((4 * meanH - 63) * kDegree);
  // Matters only around blue: 30 degrees at hue 275, down to about 11 at 25 degrees to either
  // side. `rt` is therefore 0 or less, and it shrinks the distance when chroma and hue differ in
  // the same direction.
  const double rotation = 30 * std::exp(-std::pow((meanH - 275) / 25, 2));
  const double lightnessOff = (meanL - 50) * (meanL - 50);
  const double sl = 1 + 0.015 * lightnessOff / std::sqrt(20 + lightnessOff);
  const double sc = 1 + 0.045 * meanC;
  const double sh = 1 + 0.015 * meanC * t;
  const double rt = -std::sin(2 * rotation * kDegree) * 2 * seventhPowerRatio(meanC);
  const double l = deltaL / sl;
  const double c = deltaC / sc;
  const double h = deltaH / sh;
  return std::sqrt(l * l + c * c + h * h + rt * c * h);
}

// `palette` must hold three bytes for every place in `byLightness_`; its length is not checked
// here. The index is stored beside the colour because sorting loses the position.
PaletteMatcher::PaletteMatcher(const Bytes& palette) : palette_(palette) {
  for (std::size_t i = 0; i < byLightness_.size(); ++i) {
    byLightness_[i] = {labOf(palette[3 * i], palette[3 * i + 1], palette[3 * i + 2]),
                       static_cast<std::uint8_t>(i)};
  }
  std::stable_sort(byLightness_.begin(), byLightness_.end(), [](const Entry& x, const Entry& y) {
    return x.lab.lightness < y.lab.lightness;
  });
}

std::uint8_t PaletteMatcher::nearest(std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
  const std::uint32_t key = (std::uint32_t{red} << 16) | (std::uint32_t{green} << 8) | blue;
  // One lookup both finds an earlier answer and reserves the place for a new one. The 0 is
  // provisional: the first entry examined beats the infinite `best` and overwrites it.
  const auto [found, added] = matched_.try_emplace(key, 0);
  if (!added) return found->second;
  const Lab colour = labOf(red, green, blue);
  // The palette is searched outwards from the colour's lightness: CIEDE2000
  // is at least the lightness difference over its largest weight (1.747,
  // at lightness 0 or 100), so past where that exceeds the best so far no
  // colour can be nearer.
  constexpr double kLargestLightnessWeight = 1.75;
  double best = std::numeric_limits<double>::infinity();
  const auto nearer = [&](const Entry& entry) {
    // With a best of 2, the search in this direction ends at an entry more than 3.5 away in
    // lightness. Entries beyond it are further still, because the list is sorted.
    if (std::abs(entry.lab.lightness - colour.lightness) / kLargestLightnessWeight > best) {
      return false;
    }
    const double difference = colourDifference(colour, entry.lab);
    // Entries are met in order of lightness, not index, so equal differences are settled here: the
    // lowest index wins, as when a palette holds the same colour twice.
    if (difference < best || (difference == best && entry.index < found->second)) {
      best = difference;
      found->second = entry.index;
    }
    return true;
  };
  const auto middle = std::lower_bound(
      byLightness_.begin(), byLightness_.end(), colour.lightness,
      [](const Entry& entry, double lightness) { return entry.lab.lightness < lightness; });
  // Upwards first, from the first entry no darker than the colour. `best` carries over, so the
  // downward search often ends sooner.
  for (auto up = middle; up != byLightness_.end() && nearer(*up); ++up) {
  }
  for (auto down = middle; down != byLightness_.begin() && nearer(*(down - 1)); --down) {
  }
  return found->second;
}

// `rgb` holds three bytes per pixel. `width` matters only for dithering, where it must be above 0
// if there are pixels.
Bytes PaletteMatcher::match(const Bytes& rgb, int width, bool dither) {
  if (dither) return dithered(rgb, width);
  Bytes indices(rgb.size() / 3);
  for (std::size_t i = 0; i < indices.size(); ++i) {
    indices[i] = nearest(rgb[3 * i], rgb[3 * i + 1], rgb[3 * i + 2]);
  }
  return indices;
}

// Floyd-Steinberg: each pixel's error, in linear light, goes 7/16 to the
// pixel after it and 3/16, 5/16 and 1/16 to the three below.
Bytes PaletteMatcher::dithered(const Bytes& rgb, int width) {
  const auto columns = static_cast<std::size_t>(width);
  Bytes indices(rgb.size() / 3);
  // The errors owed to this row and to the next, with a column spare at
  // either end.
  std::vector<double> errors(3 * (columns + 2)), next(errors.size());
  for (std::size_t i = 0; i < indices.size(); ++i) {
    const std::size_t x = i % columns;
    // At a new row the errors collected for it become current, and the old row's are cleared to
    // collect for the row after.
    if (x == 0 && i > 0) {
      errors.swap(next);
      std::fill(next.begin(), next.end(), 0.0);
    }
    std::array<double, 3> wanted{};
    std::array<std::uint8_t, 3> shown{};
    for (std::size_t c = 0; c < 3; ++c) {
      // Column x sits at place x + 1, so the edge pixels can write to either side without a test;
      // what lands in the spare columns is not read. The clamp stops errors from building up
      // beyond what can be shown.
      wanted[c] = std::clamp(linearOf(rgb[3 * i + c]) + errors[3 * (x + 1) + c], 0.0, 1.0);
      shown[c] = srgbOf(wanted[c]);
    }
    indices[i] = nearest(shown[0], shown[1], shown[2]);
    for (std::size_t c = 0; c < 3; ++c) {
      // Measured from `wanted`, not from the rounded `shown`, so the rounding to 8 bits is passed
      // on as well. An error of 0.16 gives 0.07 to the right and 0.03, 0.05 and 0.01 below, the
      // whole of it.
      const double error = wanted[c] - linearOf(palette_[3 * indices[i] + c]);
      errors[3 * (x + 2) + c] += error * 7 / 16;
      next[3 * x + c] += error * 3 / 16;
      next[3 * (x + 1) + c] += error * 5 / 16;
      next[3 * (x + 2) + c] += error / 16;
    }
  }
  return indices;
}

}  // namespace debundle
