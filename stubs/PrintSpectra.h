#pragma once

// Print colours as the simulated instruments see them: coated paper and the process inks,
// solid and as tints, as smooth reflectance factors over the visible range. Shared by the
// simulated instrument libraries so that every one of them measures the same print.
#include <cmath>
#include <string>
#include <vector>

namespace PrintSpectra {

inline double rising(double nm, double edge, double width) { return 1.0 / (1.0 + std::exp(-(nm - edge) / width)); }
inline double bump(double nm, double centre, double width) { return std::exp(-0.5 * std::pow((nm - centre) / width, 2)); }

// Coated paper with optical brighteners: their blue glow is strongest under M1 (more UV),
// weaker under M0 and gone under M2 (UV cut off), where the short-wave end also falls.
inline double paper(double nm, const std::string& condition) {
  const double base = 0.88 * (0.9 + 0.1 * rising(nm, 415, 10));
  if (condition == "M2") return base * (0.55 + 0.45 * rising(nm, 405, 8));
  const double glow = condition == "M1" ? 0.11 : 0.06;
  return base + glow * bump(nm, 445, 16);
}

// Transmittance of one ink film; light passes the film twice.
inline double cyan(double nm) { return 0.12 + 0.86 * rising(nm, 405, 14) * (1 - rising(nm, 578, 13)); }
inline double magenta(double nm) { return 0.1 + 0.88 * (1 - rising(nm, 478, 11) * (1 - rising(nm, 598, 10))); }
inline double yellow(double nm) { return 0.08 + 0.9 * rising(nm, 497, 11); }
inline double black(double) { return 0.12; }
inline double orange(double nm) { return 0.09 + 0.89 * rising(nm, 565, 13); }

struct Ink {
  double (*film)(double nm);
  double coverage = 1.0;  // share of the area the ink covers: 1 solid, less for a tint
};

struct PrintColour {
  std::vector<Ink> inks;
  double L, a, b;  // what a colorimeter shows for it
};

// Paper, the solids, their overprints and tints, in the order the simulators measure them.
inline const std::vector<PrintColour>& colours() {
  static const std::vector<PrintColour> all{
      {{}, 95.2, 0.8, -3.9},
      {{{cyan}}, 55.1, -37.4, -50.2},
      {{{magenta}}, 48.3, 74.9, -3.6},
      {{{yellow}}, 89.0, -4.8, 92.7},
      {{{black}}, 16.2, 0.1, 0.4},
      {{{magenta}, {yellow}}, 47.6, 68.2, 48.1},
      {{{cyan}, {yellow}}, 50.4, -65.3, 27.2},
      {{{cyan}, {magenta}}, 24.3, 22.1, -46.0},
      {{{orange}}, 64.5, 55.8, 70.1},
      {{{cyan, 0.5}}, 74.8, -20.1, -27.5},
      {{{magenta, 0.5}}, 71.9, 36.2, -5.1},
      {{{yellow, 0.5}}, 92.1, -3.2, 46.0},
      {{{black, 0.5}}, 58.4, 0.6, -1.8},
      {{{black, 0.25}}, 77.3, 0.7, -2.6},
  };
  return all;
}

// The reflectance factor of a colour at one wavelength under one measurement condition
// ("M0", "M1" or "M2"): each ink filters the light on the share of the area it covers.
inline double reflectance(const PrintColour& colour, double nm, const std::string& condition) {
  double r = paper(nm, condition);
  for (const Ink& ink : colour.inks) {
    const double film = ink.film(nm);
    r *= 1 - ink.coverage + ink.coverage * film * film;
  }
  return r;
}

}  // namespace PrintSpectra
