#pragma once

#include <QString>
#include <QStringList>

#include <concepts>

// The user-interface texts, each looked up by its full name ("Translations.kCancel") with its
// English default. Every text is also a function of the same name: Translations::kCancel().
// The optional language argument is accepted for every text; the program ships English only, so
// every language yields the English text.
namespace Translations {

// The text stored under the full `name`, or `defaultText` when no text has that name. Other
// owners of named texts (such as "VEXO.kSuccess") pass their own defaults through here.
QString lookup(const QString& name, const QString& defaultText = QString(), const QString& language = QString());

// One function per text of the table.
#define TRANSLATION(name, english) QString name(const QString& language = QString());
#include "texts/TranslationTable.inc"
#undef TRANSLATION

// Puts `values` in place of the "$" placeholders of a looked-up text, in order: the first value
// replaces the first "$", the second value the next "$" after it. A "$" inside a value is never
// taken for a placeholder. Placeholders without a value stay; values without a placeholder are
// dropped.
QString fill(const QString& text, const QStringList& values);

// A placeholder value as text: words as they are, whole numbers in decimal digits, ungrouped.
inline QString placeholderValue(const QString& value) { return value; }
template <std::integral Number>
QString placeholderValue(Number number) {
  return QString::number(number);
}

// fill(Translations::kLoadComparisonToHistoryTool(), 3, 7)
template <typename... Values>
QString fill(const QString& text, const Values&... values) {
  return fill(text, QStringList{placeholderValue(values)...});
}

}  // namespace Translations
