#pragma once

#include <QString>
#include <memory>

#include "platform/GA4.h"

class ColorBarPatchDefinition;
class cmSpectral;
namespace T7NCM {
class ToleranceSet;
}

// The facts that go with the analytics events: of the connected instrument, for the windows that
// calibrate and connect instruments, and of a measured patch.
namespace VexoGA4Analytics {

// Appends to the caller's list a fixed engagement time, the trimmed feature word unless it is
// blank, then the model, aperture and firmware of the connected instrument (and, for the
// maker's own instruments, its interface, battery, lifetime scan count and reference
// temperature). Only the first connected family is described, tried in the order i1Pro 3,
// eXact, eXact 2, MYIRO-1, the maker's. A driver failure passes on, leaving the pairs appended
// so far.
void AddDeviceInfo(GA4::Parameters& parameters, const QString& feature);

// Appends the pairs that describe a measured patch, every value as text but the engagement
// time: the instrument and aperture of its sample Lab, the illuminant, observer, measurement
// condition and density status of its tolerance set, its type and tint (with, for a tint other
// than of the substrate, how its tone value is computed), its difference formula, tolerance to a
// tenth ("na" for none: zero, as every tint has) and result ("not_applicable" for none), the
// workflow's identifier unless the workflow is empty (ControlledFeatureID; blanks give
// "other"), and a fixed engagement time. No patch, tolerance set, reference or sample: nothing is
// appended.
void MeasurementToProperties(const std::shared_ptr<ColorBarPatchDefinition>& patch, const QString& workflow,
                             GA4::Parameters& parameters);

// Appends the pairs that describe a spot reading taken outside a colour bar: the instrument and
// aperture of the spectrum, the illuminant, observer and measurement condition of the tolerance
// set, the patch type "spot", the workflow's identifier unless the workflow is empty, and a
// fixed engagement time. The patch kind is not read; callers pass the empty text. No spectrum
// or tolerance set: nothing is appended.
void MeasurementToProperties(const std::shared_ptr<cmSpectral>& spectrum,
                             const std::shared_ptr<T7NCM::ToleranceSet>& tolerances, const QString& workflow,
                             const QString& patchKind, GA4::Parameters& parameters);

// The short identifier of the measuring tool named, the name trimmed and lower-cased: "library"
// for the library lookup and manager, "cmyk_lookup" for the CMYK calculator (or lookup),
// "quick_compare", "color_bar", and "other" for any other name.
QString ControlledFeatureID(const QString& workflow);

}  // namespace VexoGA4Analytics
