#pragma once

#include <QByteArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <cmath>

// Spectra and helpers shared by the colour value tests.
namespace ColourValueSamples {

// 36 bands, 380 to 730 nm.
template <class F>
QList<double> spectrumOf(F reflectanceAt) {
  QList<double> values;
  for (int nm = 380; nm <= 730; nm += 10) values << reflectanceAt(nm);
  return values;
}

// A slightly warm paper white.
inline QList<double> paper() {
  return spectrumOf([](int nm) { return 0.86 + 0.04 * (nm - 380) / 350.0; });
}

// A cyan ink film on that paper, `strength` 1 for a typical solid (Beer-Lambert in the film).
inline QList<double> cyanFilm(double strength) {
  const QList<double> white = paper();
  QList<double> values;
  for (int i = 0; i < 36; ++i) {
    const double nm = 380 + 10 * i;
    const double absorbance = 0.05 + 1.6 * std::exp(-std::pow((nm - 630) / 70.0, 2));
    values << white[i] * std::pow(10.0, -strength * absorbance);
  }
  return values;
}

// A JSON object written as text and parsed again, as it travels through files and databases.
inline QJsonObject throughText(const QJsonObject& json) {
  return QJsonDocument::fromJson(QJsonDocument(json).toJson(QJsonDocument::Compact)).object();
}

inline QByteArray bytes(std::initializer_list<unsigned char> values) {
  QByteArray block;
  for (unsigned char value : values) block.append(char(value));
  return block;
}

}  // namespace ColourValueSamples
