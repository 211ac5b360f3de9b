#include "platform/Fonts.h"

#include <QGuiApplication>
#include <QHash>

namespace {

// Metric-compatible families of the faces that the layouts name.
const QHash<QString, QString>& familyOfFace() {
  static const QHash<QString, QString> families{
      {QStringLiteral("arial"), QStringLiteral("Liberation Sans")},
      {QStringLiteral("arial narrow"), QStringLiteral("Liberation Sans Narrow")},
      {QStringLiteral("courier new"), QStringLiteral("Liberation Mono")},
  };
  return families;
}

}  // namespace

namespace Fonts {

QFont font(const QString& face, double size) {
  QString name = face.trimmed();
  bool bold = false;
  static const QString boldSuffix = QStringLiteral(" bold");
  if (name.endsWith(boldSuffix, Qt::CaseInsensitive)) {
    bold = true;
    name.chop(boldSuffix.size());
  }

  QFont result = QGuiApplication::font();
  if (name.compare(QStringLiteral("System"), Qt::CaseInsensitive) != 0) {
    result.setFamilies({familyOfFace().value(name.toLower(), name)});
  }
  result.setPixelSize(qMax(1, qRound(size)));
  result.setBold(bold);
  return result;
}

}  // namespace Fonts
