/*
 * Converts between XYZ, Lab and the chroma and hue view of Lab. The conversions to Lab, whether
 * their white is given as numbers, by illuminant name or by function name, all end in the one
 * numeric XYZ2Lab, and the header's white list feeds both the lookup table and the named
 * functions. A second table serves callers that want the white itself. Results go out through
 * reference parameters, which an unknown illuminant leaves partly or wholly as they were.
 */
#include "colour/T7NCMColorimetry.h"

#include <cmath>

#include "colour/CMLab.h"
#include "platform/Errors.h"

namespace T7NCM {

namespace {

struct ReferenceWhite {
  const char* illuminant;
  double Xn2, Zn2, Xn10, Zn10;
};

// Turns each row of the header's list into a table entry, the illuminant's token becoming its
// text, so that table and named functions cannot drift apart.
#define T7NCM_WHITE_ROW(ill, x2, z2, x10, z10) {#ill, x2, z2, x10, z10},
constexpr ReferenceWhite kReferenceWhites[] = {T7NCM_REFERENCE_WHITES(T7NCM_WHITE_ROW)};
#undef T7NCM_WHITE_ROW

// The whites handed to other formulas (tone value): the reference whites with three values
// as ISO tabulates them, plus the equal-energy illuminant E, without ID50 and ID65.
constexpr ReferenceWhite kIlluminantTristimulus[] = {
    {"A", 109.85, 35.585, 111.144, 35.2},      {"B", 99.0927, 85.313, 99.178, 84.3493},
    {"C", 98.074, 118.232, 97.285, 116.145},   {"D50", 96.422, 82.521, 96.72, 81.427},
    {"D55", 95.682, 92.149, 95.799, 90.926},   {"D65", 95.047, 108.883, 94.811, 107.304},
    {"D75", 94.972, 122.638, 94.416, 120.641}, {"E", 100, 100, 100, 100},
    {"F1", 92.834, 103.665, 94.791, 103.191},  {"F2", 99.187, 67.395, 103.28, 69.026},
    {"F3", 103.754, 49.861, 108.968, 51.965},  {"F4", 109.147, 38.813, 114.961, 40.963},
    {"F5", 90.872, 98.723, 93.369, 98.636},    {"F6", 97.309, 60.191, 102.148, 62.074},
    {"F7", 95.044, 108.755, 95.792, 107.687},  {"F8", 96.413, 82.333, 97.115, 81.135},
    {"F9", 100.365, 67.868, 102.116, 67.826},  {"F10", 96.174, 81.712, 99.001, 83.134},
    {"F11", 100.966, 64.37, 103.866, 65.627},  {"F12", 108.046, 39.228, 111.428, 40.353},
};

// Takes the table by reference to its array, so the length comes from the type. The row returned
// lies in a constant table and stays valid; null means the name is not in that table.
template <std::size_t N>
const ReferenceWhite* findWhite(const ReferenceWhite (&table)[N], const QString& illuminant) {
  for (const ReferenceWhite& row : table)
    if (illuminant.compare(QLatin1String(row.illuminant), Qt::CaseInsensitive) == 0) return &row;
  return nullptr;
}

// CIE 1976 f(t) with the rounded constants of CIE 15:1986 (0.008856, 903.3).
double fRounded(double t) { return t > 0.008856 ? std::pow(t, 1.0 / 3.0) : (903.3 * t + 16.0) / 116.0; }

const CMLab& requiredLab(const std::shared_ptr<CMLab>& lab) {
  if (!lab) throw NilObjectException(QStringLiteral("No Lab value was given."));
  return *lab;
}

}  // namespace

void XYZ2Lab(double X, double Y, double Z, double& L, double& a, double& b, double Xn, double Yn, double Zn) {
  if (X == kNoValue || Y == kNoValue || Z == kNoValue) {
    L = a = b = kNoValue;
    return;
  }
  // For a grey of Y = 18 against Yn = 100, fy is about 0.5646 and L about 49.5. At Y = 0.5 the
  // linear branch applies and L is 903.3 * 0.005, about 4.52. X, Y and Z at the white itself give
  // 100, 0, 0.
  const double fx = fRounded(X / Xn), fy = fRounded(Y / Yn), fz = fRounded(Z / Zn);
  L = 116.0 * fy - 16.0;
  a = 500.0 * (fx - fy);
  b = 200.0 * (fy - fz);
}

void XYZ2Lab(double X, double Y, double Z, double& L, double& a, double& b, const QString& illuminant,
             const QString& observer) {
  const ReferenceWhite* white = findWhite(kReferenceWhites, illuminant);
  if (!white) return;
  if (observer == QLatin1String("10"))
    XYZ2Lab(X, Y, Z, L, a, b, white->Xn10, 100.0, white->Zn10);
  else
    XYZ2Lab(X, Y, Z, L, a, b, white->Xn2, 100.0, white->Zn2);
}

// Each row yields two functions with their white built in, which saves the search by name and
// cannot meet an unknown illuminant.
#define T7NCM_DEFINE_NAMED_XYZ2LAB(ill, x2, z2, x10, z10)                                    \
  void XYZ2Lab_##ill##_2(double X, double Y, double Z, double& L, double& a, double& b) {  \
    XYZ2Lab(X, Y, Z, L, a, b, x2, 100.0, z2);                                             \
  }                                                                                       \
  void XYZ2Lab_##ill##_10(double X, double Y, double Z, double& L, double& a, double& b) { \
    XYZ2Lab(X, Y, Z, L, a, b, x10, 100.0, z10);                                           \
  }
T7NCM_REFERENCE_WHITES(T7NCM_DEFINE_NAMED_XYZ2LAB)
#undef T7NCM_DEFINE_NAMED_XYZ2LAB

void Lab2XYZ_D50(double L, double a, double b, double& X, double& Y, double& Z) {
  if (L == kNoValue || a == kNoValue || b == kNoValue) {
    X = Y = Z = kNoValue;
    return;
  }
  // These are the exact fractions, while XYZ2Lab uses rounded ones, so a round trip through both
  // can differ in the last digits for very dark colours.
  constexpr double kappa = 24389.0 / 27.0;
  constexpr double epsilon = 216.0 / 24389.0;
  const double fy = (L + 16.0) / 116.0;
  const double fx = a / 500.0 + fy;
  const double fz = fy - b / 200.0;
  // The limit of 8 is kappa times epsilon, the lightness at which both branches meet. L = 50 gives
  // fy of about 0.569 and Y of about 18.4; L = 4 takes the linear branch and gives about 0.443.
  const double yr = L > 8.0 ? std::pow(fy, 3) : L / kappa;
  const double xr = std::pow(fx, 3) > epsilon ? std::pow(fx, 3) : (116.0 * fx - 16.0) / kappa;
  const double zr = std::pow(fz, 3) > epsilon ? std::pow(fz, 3) : (116.0 * fz - 16.0) / kappa;
  X = 96.422 * xr;
  Y = 100.0 * yr;
  Z = 82.521 * zr;
}

void XYZTristimulus100Value2Degrees(const QString& illuminant, double& X, double& Y, double& Z) {
  Y = 100.0;
  if (const ReferenceWhite* white = findWhite(kIlluminantTristimulus, illuminant)) {
    X = white->Xn2;
    Z = white->Zn2;
  }
}

void XYZTristimulus100Value10Degrees(const QString& illuminant, double& X, double& Y, double& Z) {
  Y = 100.0;
  if (const ReferenceWhite* white = findWhite(kIlluminantTristimulus, illuminant)) {
    X = white->Xn10;
    Z = white->Zn10;
  }
}

void GetIlluminantTristimulusValues(const QString& illuminant, const QString& observer, double& X, double& Y,
                                    double& Z) {
  // The observer must be exactly "2" or "10" here, whereas XYZ2Lab takes any text but "10" as 2°.
  // D65 with "2" ends as 0.95047, 1, 1.08883.
  if (observer == QLatin1String("2"))
    XYZTristimulus100Value2Degrees(illuminant, X, Y, Z);
  else if (observer == QLatin1String("10"))
    XYZTristimulus100Value10Degrees(illuminant, X, Y, Z);
  X /= 100.0;
  Y /= 100.0;
  Z /= 100.0;
}

std::shared_ptr<CMLab> LCH2Lab(double L, double C, double h) {
  // A chroma of 20 at 90° becomes a of practically 0 and b of 20; L passes through unchanged.
  const double hr = Radians(h);
  return std::make_shared<CMLab>(L, C * std::cos(hr), C * std::sin(hr), QStringLiteral("D50"),
                                 QStringLiteral("2"));
}

double Chroma(const std::shared_ptr<CMLab>& lab) {
  const CMLab& colour = requiredLab(lab);
  return std::sqrt(std::pow(colour.a(), 2) + std::pow(colour.b(), 2));
}

double Hue(const std::shared_ptr<CMLab>& lab) {
  const CMLab& colour = requiredLab(lab);
  const double h = Degrees(std::atan2(colour.b(), colour.a()));
  // atan2 answers from -180 to 180, so the lower half plane is moved up: a = 0, b = -10 gives -90,
  // then 270.
  return h < 0.0 ? h + 360.0 : h;
}

double Degrees(double radians) { return radians * 57.29577951308238; }

double Radians(double degrees) { return degrees * 0.017453292519943278; }

double FuncU(double x) {
  // Both branches give 6/29 at the limit, since 2/29 + 4/29 is what the line yields there, so the
  // function has no jump.
  return x > 216.0 / 24389.0 ? std::pow(x, 1.0 / 3.0) : 841.0 / 108.0 * x + 4.0 / 29.0;
}

}  // namespace T7NCM
