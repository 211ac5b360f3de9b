/*
 * Picks the text under which an ICC profile is shown, refusing a null pointer before the profile
 * is asked for either text.
 */
#include "colour/ProfileExtensions.h"

#include "colour/T7NCMProfiles.h"
#include "platform/Errors.h"

namespace T7NExtensions {

QString DisplayName(const std::shared_ptr<T7NCM::ICCProfile>& profile) {
  if (!profile) throw NilObjectException(QStringLiteral("No ICC profile was given for its display name."));
  const QString description = profile->description().trimmed();
  return description.isEmpty() ? profile->name() : description;
}

}  // namespace T7NExtensions
