/*
 * Holds the spectra of one reading and finds one by its measurement condition, ignoring case both
 * when ordering and when searching.
 */
#include "colour/cmSpectralSet.h"

#include <algorithm>

#include "colour/cmSpectral.h"
#include "platform/Errors.h"

namespace {

bool sameCondition(const QString& left, const QString& right) {
  return left.compare(right, Qt::CaseInsensitive) == 0;
}

}  // namespace

cmSpectralSet::cmSpectralSet(const QList<std::shared_ptr<cmSpectral>>& spectra) {
  for (const auto& spectrum : spectra) {
    if (!spectrum) throw NilObjectException(QStringLiteral("A reading holds a missing spectrum."));
    Values << spectrum;
  }
  // The sort is stable: of two spectra with the same condition, the one given first stays first
  // and is the one a lookup returns.
  std::stable_sort(Values.begin(), Values.end(), [](const auto& left, const auto& right) {
    return left->MeasurementMode.compare(right->MeasurementMode, Qt::CaseInsensitive) < 0;
  });
}

cmSpectralSet::cmSpectralSet(const std::shared_ptr<cmSpectral>& spectrum) { Values << spectrum; }

std::shared_ptr<cmSpectral> cmSpectralSet::getSpectralValueFor(const QString& measurementMode) const {
  // The null test matters because the single-spectrum constructor stores its argument unchecked
  // and Values is public.
  for (const auto& spectrum : Values)
    if (spectrum && sameCondition(spectrum->MeasurementMode, measurementMode)) return spectrum;
  return nullptr;
}

bool cmSpectralSet::hasMCondition(const QString& measurementMode) const {
  return getSpectralValueFor(measurementMode) != nullptr;
}
