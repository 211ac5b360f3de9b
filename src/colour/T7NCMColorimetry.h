#pragma once

#include <QString>
#include <memory>

class CMLab;

// Colorimetry of the colour-science module: CIE XYZ to CIELAB under a named illuminant and
// observer, the reference whites behind it, the way back to XYZ for D50, and the cylindrical
// view of Lab. Transforms through Little CMS live with the profiles, not here.
namespace T7NCM {

// The "no value" marker of colour science, tested by exact equality.
inline constexpr double kNoValue = 1.7e308;

// Reference whites of the conversion to Lab, Yn = 100 in every row:
// ROW(illuminant, Xn 2°, Zn 2°, Xn 10°, Zn 10°).
#define T7NCM_REFERENCE_WHITES(ROW)          \
  ROW(A, 109.85, 35.585, 111.144, 35.2)      \
  ROW(B, 99.093, 85.313, 99.178, 84.349)     \
  ROW(C, 98.074, 118.232, 97.285, 116.145)   \
  ROW(D50, 96.422, 82.521, 96.72, 81.427)    \
  ROW(D55, 95.682, 92.149, 95.799, 90.926)   \
  ROW(D65, 95.047, 108.883, 94.811, 107.304) \
  ROW(D75, 94.972, 122.638, 94.416, 120.641) \
  ROW(F1, 92.834, 103.665, 94.791, 103.191)  \
  ROW(F2, 99.187, 67.395, 103.28, 69.026)    \
  ROW(F3, 103.753, 49.861, 108.968, 51.965)  \
  ROW(F4, 109.147, 38.813, 114.961, 40.963)  \
  ROW(F5, 90.872, 98.723, 93.369, 98.636)    \
  ROW(F6, 97.309, 60.191, 102.148, 62.074)   \
  ROW(F7, 95.044, 108.755, 95.792, 107.687)  \
  ROW(F8, 96.413, 82.333, 97.115, 81.135)    \
  ROW(F9, 100.365, 67.868, 102.116, 67.826)  \
  ROW(F10, 96.174, 81.712, 99.001, 83.134)   \
  ROW(F11, 100.966, 64.37, 103.866, 65.627)  \
  ROW(F12, 108.046, 39.228, 111.428, 40.353) \
  ROW(ID50, 95.28, 82.33, 95.68, 81.16)      \
  ROW(ID65, 93.95, 108.46, 93.81, 106.8)

// XYZ (Y = 100 for the perfect diffuser) to L*, a*, b* against the white Xn, Yn, Zn, with the
// rounded CIE constants 0.008856 and 903.3. Any input of kNoValue gives kNoValue in all three.
void XYZ2Lab(double X, double Y, double Z, double& L, double& a, double& b, double Xn, double Yn, double Zn);

// The same against the tabulated white of an illuminant ("D50", case ignored) and observer
// ("10" for 10°, any other text 2°). An illuminant without a white leaves L, a, b unchanged.
void XYZ2Lab(double X, double Y, double Z, double& L, double& a, double& b, const QString& illuminant,
             const QString& observer);

// One function per tabulated white and observer: XYZ2Lab_A_2, XYZ2Lab_A_10, ... XYZ2Lab_ID65_10.
#define T7NCM_DECLARE_NAMED_XYZ2LAB(ill, x2, z2, x10, z10)                                  \
  void XYZ2Lab_##ill##_2(double X, double Y, double Z, double& L, double& a, double& b); \
  void XYZ2Lab_##ill##_10(double X, double Y, double Z, double& L, double& a, double& b);
T7NCM_REFERENCE_WHITES(T7NCM_DECLARE_NAMED_XYZ2LAB)
#undef T7NCM_DECLARE_NAMED_XYZ2LAB

// Inverse CIELAB for the D50 2° white (96.422, 100, 82.521), with the exact constants
// 24389/27 and 216/24389. Any input of kNoValue gives kNoValue in all three.
void Lab2XYZ_D50(double L, double a, double b, double& X, double& Y, double& Z);

// The white of an illuminant ("A" ... "D75", "E", "F1" ... "F12") on the scale Y = 100.
// Y is always set to 100; an illuminant without a row leaves X and Z unchanged.
void XYZTristimulus100Value2Degrees(const QString& illuminant, double& X, double& Y, double& Z);
void XYZTristimulus100Value10Degrees(const QString& illuminant, double& X, double& Y, double& Z);

// The white of an illuminant and observer ("2" or "10") scaled to Y = 1. Whatever X, Y, Z hold
// afterwards is divided by 100, also when the observer or illuminant has no white.
void GetIlluminantTristimulusValues(const QString& illuminant, const QString& observer, double& X, double& Y,
                                    double& Z);

// Lab from lightness, chroma and hue angle in degrees, always labelled "D50" and "2".
std::shared_ptr<CMLab> LCH2Lab(double L, double C, double h);

// C*ab and the hue angle hab in degrees (0 to 360) of a Lab value. No value: NilObjectException.
double Chroma(const std::shared_ptr<CMLab>& lab);
double Hue(const std::shared_ptr<CMLab>& lab);

// Angle conversion with the program's fixed factors (180 / 3.14159265358979 and its inverse);
// every angle in colour science goes through these two.
double Degrees(double radians);
double Radians(double degrees);

// The CIELAB function f with the exact constants: cube root above 216/24389, else linear.
double FuncU(double x);

}  // namespace T7NCM
