#pragma once

#include <QString>
#include <memory>

namespace T7NCM {
class ICCProfile;
}

namespace T7NExtensions {

// The profile's description trimmed of white space, or its own name when that is empty.
// NilObjectException for no profile.
QString DisplayName(const std::shared_ptr<T7NCM::ICCProfile>& profile);

}  // namespace T7NExtensions
