#pragma once

#include <QList>
#include <QString>
#include <memory>

class cmSpectral;
class cmXYZ;

// Density and tone-value arithmetic of the colour-science module: ISO 5-3 Status T, Status E
// and visual densities of a 380-730 nm reflectance spectrum, the channel to report, grayness,
// Murray-Davies dot area and the ISO 20654 spot colour tone value.
namespace T7NCM {

// Status T / Status E densities of the red, green and blue filters (C, M, Y) of 36
// reflectances. Any other count, or a spectrum without a non-zero value, gives kNoValue.
void Spectral_Status_T_Density(const QList<double>& R, double& C, double& M, double& Y);
void Spectral_Status_E_Density(const QList<double>& R, double& C, double& M, double& Y);
// One filter's density of those, the same number as theirs: the red filter's is C, the green's M,
// the blue's Y.
enum class DensityFilter { Red, Green, Blue };
double Spectral_Status_Density(const QList<double>& R, bool statusE, DensityFilter filter);
// ISO visual density of 36 reflectances; kNoValue as above and for a spectrum of markers.
void Spectral_ISO_Visual_Density(const QList<double>& R, double& V);

// The channel to report: "V" for a grey (grayness >= 82), else the preferred channel when it
// is "C", "M", "Y" or "V" (case ignored), else the channel of the highest density; "-" with
// density kNoValue when all four are kNoValue. `density` receives the chosen channel's density.
QString AutoDensityFilter(double V, double C, double M, double Y, double& density, const QString& preferredChannel);

// Smallest / largest of C, M, Y in per cent; kNoValue when all three are kNoValue.
double Grayness(double C, double M, double Y);

// Murray-Davies dot area in per cent from paper, solid and tint densities of one channel.
double DotArea_MD(double Dp, double Ds, double Dt);

// ISO 20654 spot colour tone value as a fraction (0 paper, 1 solid).
double CalcSCTVfromSpectral(const std::shared_ptr<cmSpectral>& solid, const std::shared_ptr<cmSpectral>& paper,
                            const std::shared_ptr<cmSpectral>& tint, const QString& illuminant,
                            const QString& observer);
double CalcSCTVfromXYZ(const std::shared_ptr<cmXYZ>& solid, const std::shared_ptr<cmXYZ>& paper,
                       const std::shared_ptr<cmXYZ>& tint, const QString& illuminant, const QString& observer);

// List operations that leave kNoValue entries out. Average of nothing is kNoValue.
double Sum(const QList<double>& values);
double Average(const QList<double>& values);
double Log10(double x);

}  // namespace T7NCM
