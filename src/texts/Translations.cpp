#include "texts/Translations.h"

// Minimal table until the full text table lands.
namespace Translations {

QString lookup(const QString& name, const QString& defaultText, const QString&) {
  Q_UNUSED(name);
  return defaultText;
}

QString kPass(const QString& language) { return lookup("Translations.kPass", "Pass", language); }
QString kFail(const QString& language) { return lookup("Translations.kFail", "Fail", language); }
QString kCaution(const QString& language) { return lookup("Translations.kCaution", "Caution", language); }
QString kUnknown(const QString& language) { return lookup("Translations.kUnknown", "Unknown", language); }

}  // namespace Translations
