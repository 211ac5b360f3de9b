// Writes the program's own CMYK output profiles from a small print model, so that the shipped
// profiles carry no third-party licence.
//
// The model: each ink's solid and the paper are given as D50 Lab; a coverage a prints with the
// dot gain of a parabolic tone value increase, and each ink multiplies the paper's X, Y and Z by
// the Murray-Davies mix (1 - a') + a' * (ink / paper). The AToB0 table samples this model
// (relative to the paper, which goes into the media white point, so that absolute colorimetric
// gives the paper back); the BToA0 table inverts it with a grey-component replacement: black
// replaces the part of the grey component above 30 %, more where the colour is darker than CMY
// alone can print, under a total area coverage limit.
//
// Usage: make-cmyk-profiles <output folder>
#include <lcms2.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <string>

namespace {

using Cmyk = std::array<double, 4>;

struct PrintingCondition {
  const char* fileName;
  const char* description;
  cmsCIELab paper;
  std::array<cmsCIELab, 4> solids;  // cyan, magenta, yellow, black
  double toneValueIncrease;        // at 50 % coverage
  double totalAreaCoverage;        // 0 to 4
};

const PrintingCondition kConditions[] = {
    {"Generic CMYK Profile.icc", "Generic CMYK Profile", {95, 0, -2},
     {{{55, -37, -50}, {48, 74, -3}, {89, -5, 93}, {16, 0, 0}}}, 0.14, 3.2},
    {"Generic Uncoated CMYK Profile.icc", "Generic Uncoated CMYK Profile", {93, 0, 3},
     {{{58, -25, -43}, {54, 58, -2}, {88, -4, 76}, {31, 1, 1}}}, 0.18, 3.0},
};

constexpr int kForwardGridPoints = 13;  // per CMYK channel
constexpr int kInverseGridPoints = 33;  // per Lab channel

struct Model {
  const PrintingCondition& condition;
  cmsCIEXYZ paper;
  std::array<cmsCIEXYZ, 4> ratio;  // ink XYZ / paper XYZ

  explicit Model(const PrintingCondition& printing) : condition(printing) {
    cmsLab2XYZ(nullptr, &paper, &printing.paper);
    for (int ink = 0; ink < 4; ++ink) {
      cmsCIEXYZ solid;
      cmsLab2XYZ(nullptr, &solid, &printing.solids[size_t(ink)]);
      ratio[size_t(ink)] = {solid.X / paper.X, solid.Y / paper.Y, solid.Z / paper.Z};
    }
  }

  // Absolute D50 XYZ of a build (coverages 0 to 1).
  cmsCIEXYZ xyz(const Cmyk& cmyk) const {
    cmsCIEXYZ result = paper;
    for (size_t ink = 0; ink < 4; ++ink) {
      const double a = std::clamp(cmyk[ink], 0.0, 1.0);
      const double printed = a + 4 * condition.toneValueIncrease * a * (1 - a);
      result.X *= (1 - printed) + printed * ratio[ink].X;
      result.Y *= (1 - printed) + printed * ratio[ink].Y;
      result.Z *= (1 - printed) + printed * ratio[ink].Z;
    }
    return result;
  }

  cmsCIELab absoluteLab(const Cmyk& cmyk) const {
    const cmsCIEXYZ value = xyz(cmyk);
    cmsCIELab lab;
    cmsXYZ2Lab(nullptr, &lab, &value);
    return lab;
  }

  // Lab relative to the paper: the paper becomes the D50 white.
  cmsCIELab relativeLab(const Cmyk& cmyk) const {
    const cmsCIEXYZ* d50 = cmsD50_XYZ();
    const cmsCIEXYZ value = xyz(cmyk);
    const cmsCIEXYZ relative{value.X * d50->X / paper.X, value.Y * d50->Y / paper.Y, value.Z * d50->Z / paper.Z};
    cmsCIELab lab;
    cmsXYZ2Lab(nullptr, &lab, &relative);
    return lab;
  }

  cmsCIELab absoluteFromRelative(const cmsCIELab& relative) const {
    const cmsCIEXYZ* d50 = cmsD50_XYZ();
    cmsCIEXYZ value;
    cmsLab2XYZ(nullptr, &value, &relative);
    const cmsCIEXYZ absolute{value.X * paper.X / d50->X, value.Y * paper.Y / d50->Y, value.Z * paper.Z / d50->Z};
    cmsCIELab lab;
    cmsXYZ2Lab(nullptr, &lab, &absolute);
    return lab;
  }
};

struct Solution {
  Cmyk cmyk;
  double error;
};

// Keeps cyan, magenta and yellow within 0 to 1 and the total within the coverage limit.
void constrain(const PrintingCondition& condition, Cmyk& cmyk) {
  for (size_t ink = 0; ink < 3; ++ink) cmyk[ink] = std::clamp(cmyk[ink], 0.0, 1.0);
  const double room = condition.totalAreaCoverage - cmyk[3];
  const double used = cmyk[0] + cmyk[1] + cmyk[2];
  if (used > room && used > 0)
    for (size_t ink = 0; ink < 3; ++ink) cmyk[ink] *= std::max(0.0, room) / used;
}

std::array<double, 3> residual(const Model& model, const Cmyk& cmyk, const cmsCIELab& target) {
  const cmsCIELab lab = model.absoluteLab(cmyk);
  return {lab.L - target.L, lab.a - target.a, lab.b - target.b};
}

double norm(const std::array<double, 3>& r) { return std::sqrt(r[0] * r[0] + r[1] * r[1] + r[2] * r[2]); }

// Cyan, magenta and yellow for a fixed black, by projected Levenberg-Marquardt on the Lab error.
Solution solveCmy(const Model& model, const cmsCIELab& target, Cmyk start) {
  Cmyk current = start;
  constrain(model.condition, current);
  std::array<double, 3> r = residual(model, current, target);
  double error = norm(r);
  double damping = 1e-3;
  for (int iteration = 0; iteration < 40 && error > 1e-4; ++iteration) {
    double jacobian[3][3];
    for (size_t ink = 0; ink < 3; ++ink) {
      Cmyk moved = current;
      const double step = current[ink] > 0.5 ? -1e-5 : 1e-5;
      moved[ink] += step;
      const auto shifted = residual(model, moved, target);
      for (size_t row = 0; row < 3; ++row) jacobian[row][ink] = (shifted[row] - r[row]) / step;
    }
    // Normal equations (J^T J + damping * diag) delta = -J^T r, solved by Cramer's rule.
    double a[3][3];
    double g[3];
    for (size_t i = 0; i < 3; ++i) {
      g[i] = 0;
      for (size_t row = 0; row < 3; ++row) g[i] -= jacobian[row][i] * r[row];
      for (size_t j = 0; j < 3; ++j) {
        a[i][j] = 0;
        for (size_t row = 0; row < 3; ++row) a[i][j] += jacobian[row][i] * jacobian[row][j];
      }
      a[i][i] *= 1 + damping;
      a[i][i] += 1e-12;
    }
    auto determinant = [](const double m[3][3]) {
      return m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) - m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
             m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
    };
    const double det = determinant(a);
    if (std::abs(det) < 1e-30) break;
    Cmyk trial = current;
    for (size_t column = 0; column < 3; ++column) {
      double replaced[3][3];
      for (size_t i = 0; i < 3; ++i)
        for (size_t j = 0; j < 3; ++j) replaced[i][j] = j == column ? g[i] : a[i][j];
      trial[column] += determinant(replaced) / det;
    }
    constrain(model.condition, trial);
    const auto trialResidual = residual(model, trial, target);
    const double trialError = norm(trialResidual);
    if (trialError < error) {
      current = trial;
      r = trialResidual;
      error = trialError;
      damping = std::max(1e-6, damping / 3);
    } else {
      damping *= 4;
      if (damping > 1e6) break;
    }
  }
  return {current, error};
}

// The best starting point on a coarse grid of cyan, magenta and yellow for a given black.
Cmyk coarseStart(const Model& model, const cmsCIELab& target, double black) {
  Cmyk best{0, 0, 0, black};
  double bestError = 1e300;
  for (int c = 0; c <= 5; ++c)
    for (int m = 0; m <= 5; ++m)
      for (int y = 0; y <= 5; ++y) {
        Cmyk trial{c / 5.0, m / 5.0, y / 5.0, black};
        constrain(model.condition, trial);
        const double error = norm(residual(model, trial, target));
        if (error < bestError) {
          bestError = error;
          best = trial;
        }
      }
  return best;
}

Cmyk separate(const Model& model, const cmsCIELab& target) {
  const Solution withoutBlack = solveCmy(model, target, coarseStart(model, target, 0));
  const double grey = std::min({withoutBlack.cmyk[0], withoutBlack.cmyk[1], withoutBlack.cmyk[2]});
  double black = grey <= 0.3 ? 0 : (grey - 0.3) / 0.7;
  Solution best = solveCmy(model, target, coarseStart(model, target, black));
  // Colours darker than cyan, magenta and yellow can print take black until the error stops falling.
  for (black += 0.05; best.error > 0.5 && black <= 1.0001; black += 0.05) {
    Cmyk start = best.cmyk;
    start[3] = std::min(black, 1.0);
    const Solution trial = solveCmy(model, target, start);
    if (trial.error < best.error - 1e-3) best = trial;
  }
  return best.cmyk;
}

int forwardSampler(const cmsUInt16Number in[], cmsUInt16Number out[], void* cargo) {
  const Model& model = *static_cast<const Model*>(cargo);
  const Cmyk cmyk{in[0] / 65535.0, in[1] / 65535.0, in[2] / 65535.0, in[3] / 65535.0};
  const cmsCIELab lab = model.relativeLab(cmyk);
  cmsFloat2LabEncoded(out, &lab);
  return TRUE;
}

int inverseSampler(const cmsUInt16Number in[], cmsUInt16Number out[], void* cargo) {
  const Model& model = *static_cast<const Model*>(cargo);
  cmsCIELab relative;
  cmsLabEncoded2Float(&relative, in);
  const Cmyk cmyk = separate(model, model.absoluteFromRelative(relative));
  for (size_t ink = 0; ink < 4; ++ink)
    out[ink] = cmsUInt16Number(std::lround(std::clamp(cmyk[ink], 0.0, 1.0) * 65535));
  return TRUE;
}

// Curves, grid table, curves: the shape Little CMS writes as a version 4 lutAtoB or lutBtoA.
cmsPipeline* sampledPipeline(int inputs, int outputs, int gridPoints, cmsSAMPLER16 sampler, const Model& model) {
  cmsPipeline* pipeline = cmsPipelineAlloc(nullptr, cmsUInt32Number(inputs), cmsUInt32Number(outputs));
  cmsStage* table = cmsStageAllocCLut16bit(nullptr, cmsUInt32Number(gridPoints), cmsUInt32Number(inputs),
                                           cmsUInt32Number(outputs), nullptr);
  if (!pipeline || !table || !cmsStageSampleCLut16bit(table, sampler, const_cast<Model*>(&model), 0)) return nullptr;
  cmsPipelineInsertStage(pipeline, cmsAT_END, cmsStageAllocToneCurves(nullptr, cmsUInt32Number(inputs), nullptr));
  cmsPipelineInsertStage(pipeline, cmsAT_END, table);
  cmsPipelineInsertStage(pipeline, cmsAT_END, cmsStageAllocToneCurves(nullptr, cmsUInt32Number(outputs), nullptr));
  return pipeline;
}

bool writeText(cmsHPROFILE profile, cmsTagSignature tag, const char* text) {
  cmsMLU* mlu = cmsMLUalloc(nullptr, 1);
  const bool written = mlu && cmsMLUsetASCII(mlu, "en", "US", text) && cmsWriteTag(profile, tag, mlu);
  cmsMLUfree(mlu);
  return written;
}

bool writeProfile(const PrintingCondition& condition, const std::string& folder) {
  const Model model(condition);
  cmsHPROFILE profile = cmsCreateProfilePlaceholder(nullptr);
  cmsSetProfileVersion(profile, 4.3);
  cmsSetDeviceClass(profile, cmsSigOutputClass);
  cmsSetColorSpace(profile, cmsSigCmykData);
  cmsSetPCS(profile, cmsSigLabData);
  cmsSetHeaderRenderingIntent(profile, INTENT_RELATIVE_COLORIMETRIC);

  cmsPipeline* forward = sampledPipeline(4, 3, kForwardGridPoints, forwardSampler, model);
  cmsPipeline* inverse = sampledPipeline(3, 4, kInverseGridPoints, inverseSampler, model);
  const std::string path = folder + "/" + condition.fileName;
  const bool written =
      forward && inverse && writeText(profile, cmsSigProfileDescriptionTag, condition.description) &&
      writeText(profile, cmsSigCopyrightTag, "No copyright, use freely (CC0 1.0). Made for Vexo Orvel 2.") &&
      cmsWriteTag(profile, cmsSigMediaWhitePointTag, &model.paper) && cmsWriteTag(profile, cmsSigAToB0Tag, forward) &&
      cmsWriteTag(profile, cmsSigBToA0Tag, inverse) && cmsMD5computeID(profile) &&
      cmsSaveProfileToFile(profile, path.c_str());
  if (forward) cmsPipelineFree(forward);
  if (inverse) cmsPipelineFree(inverse);
  cmsCloseProfile(profile);
  std::printf("%s %s\n", written ? "wrote" : "FAILED", path.c_str());
  return written;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <output folder>\n", argv[0]);
    return 2;
  }
  bool ok = true;
  for (const PrintingCondition& condition : kConditions) ok = writeProfile(condition, argv[1]) && ok;
  return ok ? 0 : 1;
}
