/*
 * Looks up environment variables; the trimmed copy serves only the blank test, so " x" keeps its
 * space.
 */
#include "platform/EnvironmentSettings.h"

namespace EnvironmentSettings {

std::optional<QString> value(const char* name) {
  const QString text = qEnvironmentVariable(name);
  if (text.trimmed().isEmpty()) return std::nullopt;
  return text;
}

QString value(const char* name, const QString& fallback) { return value(name).value_or(fallback); }

}  // namespace EnvironmentSettings
