#pragma once

#include <QString>

// The user-interface texts, each looked up by its full name ("Translations.kCancel") with its
// English default. Every text is also a function of the same name: Translations::kCancel().
// The optional language argument is accepted for every text; the program ships English only.
namespace Translations {

// The text stored under `name`, or `defaultText` when no text has that name.
QString lookup(const QString& name, const QString& defaultText = QString(), const QString& language = QString());

QString kPass(const QString& language = QString());
QString kFail(const QString& language = QString());
QString kCaution(const QString& language = QString());
QString kUnknown(const QString& language = QString());

}  // namespace Translations
