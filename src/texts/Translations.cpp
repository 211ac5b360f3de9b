#include "texts/Translations.h"

#include <QHash>

namespace Translations {

namespace {

const QChar kPlaceholder = u'$';

// Every text of the table under its full name. Built once, then only read, so callers on any
// thread may share it.
const QHash<QString, QString>& texts() {
  static const QHash<QString, QString> table = {
#define TRANSLATION(name, english) {QStringLiteral("Translations." #name), QStringLiteral(english)},
#include "texts/TranslationTable.inc"
#undef TRANSLATION
  };
  return table;
}

}  // namespace

QString lookup(const QString& name, const QString& defaultText, const QString& language) {
  Q_UNUSED(language);  // English is the only language shipped, whatever the caller asks for.
  return texts().value(name, defaultText);
}

#define TRANSLATION(name, english)                                                 \
  QString name(const QString& language) {                                          \
    return lookup(QStringLiteral("Translations." #name), QStringLiteral(english), language); \
  }
#include "texts/TranslationTable.inc"
#undef TRANSLATION

QString fill(const QString& text, const QStringList& values) {
  QString result = text;
  qsizetype from = 0;
  for (const QString& value : values) {
    const qsizetype at = result.indexOf(kPlaceholder, from);
    if (at < 0) break;
    result.replace(at, 1, value);
    from = at + value.size();
  }
  return result;
}

}  // namespace Translations
