#pragma once

#include <QPageLayout>
#include <QString>
#include <optional>

// The page setup kept in the preference "PrinterSetup": our own JSON form of a page layout (page
// size, orientation, margins and their unit) in Base64, with a line break after every 76
// characters.
namespace PageSetup {

inline constexpr const char* kPreferenceKey = "PrinterSetup";

QString toPreference(const QPageLayout& layout);
// The layout of a stored text; none for blank text or anything that does not read as one.
std::optional<QPageLayout> fromPreference(const QString& text);

}  // namespace PageSetup
