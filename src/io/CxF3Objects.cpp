// The colour objects of a CxF3 file.
#include <QRegularExpression>

#include "colour/CMLab.h"
#include "colour/T7NCMToleranceSet.h"
#include "colour/T7NCMTypes.h"
#include "colour/cmSpectral.h"
#include "io/CxF3.h"
#include "io/BandPlacement.h"
#include "io/TextNumbers.h"
#include "platform/T7NExtensions.h"

namespace {

// The condition of a colour whose ColorSpecification element does not tell one: that of the current
// tolerance set, else M0.
QString defaultCondition() {
  const auto tolerance = T7NCM::defaultTolerance();
  return tolerance ? T7NCM::MeasurementModeToString(tolerance->defaultMCondition) : QStringLiteral("M0");
}

}  // namespace

bool CxF3::FindColorData() {
  if (!data) return false;
  QList<const XmlNode*> objects;
  findAllNodesWithName(QStringLiteral("Object"), *data, objects, false);
  qint64 labOnly = 0;
  for (const XmlNode* object : objects) {
    ++report.entriesFound;
    const QString label = object->attribute(QStringLiteral("Name")).trimmed().isEmpty()
                              ? object->attribute(QStringLiteral("Id"))
                              : object->attribute(QStringLiteral("Name"));
    const QString place = QStringLiteral("object %1 \"%2\"").arg(report.entriesFound).arg(label);
    QStringList refusedSpectra;
    QString problem;
    const auto colour = FindColorDataInObjectNode(*object, refusedSpectra, problem);
    for (const QString& reason : refusedSpectra) report.skip(place, reason);
    if (!colour) {
      report.skip(place, problem);
      continue;
    }
    if (!refusedSpectra.isEmpty() && std::dynamic_pointer_cast<CMLab>(colour)) ++labOnly;
    ColorDataObjects.append({object->attribute(QStringLiteral("ObjectType")).trimmed(), colour});
    ++report.entriesRead;
  }
  if (labOnly > 0)
    report.skip(QStringLiteral("file"),
                QStringLiteral("%1 of its %2 colours keep only their Lab values: their spectra cannot be read.")
                    .arg(labOnly)
                    .arg(report.entriesRead));
  return true;
}

std::shared_ptr<CMColor> CxF3::FindColorDataInObjectNode(const XmlNode& object, QStringList& refusedSpectra,
                                                         QString& problem) const {
  const XmlNode* colorValues = GetChildWithName(QStringLiteral("ColorValues"), object);
  if (!colorValues) {
    problem = QStringLiteral("It has no colour values.");
    return nullptr;
  }
  std::shared_ptr<CMColor> colour = CxF3ObjectNodeToCMSpectral(*colorValues, refusedSpectra);
  if (!colour) colour = CxF3ObjectNodeToLab(*colorValues, problem);
  if (!colour) return nullptr;
  colour->name = object.attribute(QStringLiteral("Name"));
  if (colour->name.trimmed().isEmpty()) colour->name = object.attribute(QStringLiteral("Id"));
  colour->Comment = getNodeTextValue(GetChildWithName(QStringLiteral("Comment"), object));
  colour->GUID = object.attribute(QStringLiteral("GUID"));
  if (colour->GUID.isEmpty()) colour->GUID = T7NExtensions::GUID();
  return colour;
}

std::shared_ptr<cmSpectral> CxF3::CxF3ObjectNodeToCMSpectral(const XmlNode& colorValues, QStringList& refused) const {
  QList<const XmlNode*> elements;
  findAllNodesWithName(QStringLiteral("ReflectanceSpectrum"), colorValues, elements, false);
  for (qsizetype i = 0; i < elements.size(); ++i) {
    QString why;
    if (auto spectrum = reflectance(*elements[i], why)) return spectrum;
    refused.append(elements.size() == 1 ? why : QStringLiteral("Reflectance %1 of %2: %3").arg(i + 1).arg(elements.size()).arg(why));
  }
  return nullptr;
}

QString CxF3::wavelengthRange(const QString& colorSpecId, const QString& attribute) const {
  const XmlDictionary* found = colorSpecId.isEmpty() ? nullptr : colorSpec(colorSpecId);
  if (!found) return {};
  bool named = false;
  return LookupNestedTextValue(*found, attribute, {}, named);
}

// Numbers separated by white space, placed by the element's StartWL and Increment, else by
// those of its ColorSpecification element's wavelength range, else from 380 nm for 36 values and
// 400 nm for 31, 10 nm apart.
std::shared_ptr<cmSpectral> CxF3::reflectance(const XmlNode& element, QString& problem) const {
  const QString text = getNodeTextValue(&element);
  static const QRegularExpression blanks(QStringLiteral("\\s+"));
  const QStringList fields = text.split(blanks, Qt::SkipEmptyParts);
  if (fields.isEmpty()) {
    problem = QStringLiteral("Its reflectance holds no values.");
    return nullptr;
  }
  QList<double> values;
  values.reserve(fields.size());
  for (const QString& field : fields) {
    const auto value = TextNumbers::strict(field);
    if (!value) {
      problem = QStringLiteral("Its reflectance value %1 is not a number.").arg(field.left(40));
      return nullptr;
    }
    values.append(*value);
  }

  const QString colorSpecId = element.attribute(QStringLiteral("ColorSpecification")).trimmed();
  // The element's own StartWL or Increment, else its ColorSpecification element's; one that is
  // given but is no number places nothing.
  const auto grid = [&](const QString& name, std::optional<double>& value) {
    QString text = element.attribute(name);
    if (text.trimmed().isEmpty()) text = wavelengthRange(colorSpecId, name);
    if (text.trimmed().isEmpty()) return true;
    value = TextNumbers::strict(text);
    if (!value) problem = QStringLiteral("Its %1 \"%2\" is not a number.").arg(name, text.left(40));
    return value.has_value();
  };
  std::optional<double> start, increment;
  if (!grid(QStringLiteral("StartWL"), start) || !grid(QStringLiteral("Increment"), increment)) return nullptr;
  if (!start && (values.size() == 36 || values.size() == 31)) start = values.size() == 36 ? 380 : 400;
  if (!start) {
    problem = QStringLiteral("Its reflectance of %1 values names no start wavelength.").arg(values.size());
    return nullptr;
  }
  const BandPlacement bands = BandPlacement::fromGrid(*start, increment.value_or(10), values.size());
  if (!bands.usable()) {
    problem = bands.problem();
    return nullptr;
  }

  QString condition = defaultCondition();
  Device device;
  if (!colorSpecId.isEmpty()) {
    const QString specified = GetMConditionFromColorSpecificationWithID(colorSpecId, device);
    if (specified != QLatin1String("M?")) condition = specified;
  }
  auto spectrum = std::make_shared<cmSpectral>(bands.place(values), condition);
  if (!colorSpecId.isEmpty()) spectrum->DeviceName = device.first;
  return spectrum;
}

std::shared_ptr<CMLab> CxF3::CxF3ObjectNodeToLab(const XmlNode& colorValues, QString& problem) const {
  const XmlNode* lab = FindNodeWithName(QStringLiteral("ColorCIELab"), colorValues);
  if (!lab) {
    problem = QStringLiteral("It has neither a usable reflectance nor a Lab value.");
    return nullptr;
  }
  QString illuminant = QStringLiteral("D50");
  QString observer = QStringLiteral("2");
  const QString colorSpecId = lab->attribute(QStringLiteral("ColorSpecification")).trimmed();
  if (!colorSpecId.isEmpty()) getIlluminnantAndObserverFromColorSpecification(colorSpecId, illuminant, observer);

  double coordinates[3] = {};
  const char* names[3] = {"L", "A", "B"};
  for (int i = 0; i < 3; ++i) {
    const XmlNode* element = FindNodeWithName(QLatin1String(names[i]), *lab);
    const QString text = getNodeTextValue(element);
    const auto value = TextNumbers::strict(text);
    if (!value) {
      problem = !element              ? QStringLiteral("Its Lab value has no %1.").arg(QLatin1String(names[i]))
                : text.trimmed().isEmpty() ? QStringLiteral("Its Lab value's %1 is empty.").arg(QLatin1String(names[i]))
                                      : QStringLiteral("Its Lab value's %1 (%2) is not a number.")
                                            .arg(QLatin1String(names[i]), text.left(40));
      return nullptr;
    }
    coordinates[i] = *value;
  }
  auto colour = std::make_shared<CMLab>(coordinates[0], coordinates[1], coordinates[2], illuminant, observer);
  QString condition;
  if (!colorSpecId.isEmpty()) {
    Device device;
    condition = GetMConditionFromColorSpecificationWithID(colorSpecId, device);
    colour->DeviceName = device.first;
    colour->DeviceSN = device.second;
  }
  colour->MeasurementMode =
      condition.isEmpty() || condition == QLatin1String("M?") ? defaultCondition() : condition;
  return colour;
}
