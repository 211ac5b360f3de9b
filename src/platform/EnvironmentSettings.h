#pragma once

#include <QString>
#include <optional>

// Settings given through environment variables, all read by one rule: a variable that is unset
// or blank (empty or only white space) gives nothing, so the setting keeps its default; any
// other value is taken exactly as it stands, spaces included (a password may begin with one).
// Each setting trims or checks its value as its own kind needs.
namespace EnvironmentSettings {

std::optional<QString> value(const char* name);
QString value(const char* name, const QString& fallback);

}  // namespace EnvironmentSettings
