// The colour objects of a CxF3 file.
#include <QRegularExpression>

#include "colour/CMLab.h"
#include "colour/T7NCMToleranceSet.h"
#include "colour/T7NCMTypes.h"
#include "colour/cmSpectral.h"
#include "io/CxF3.h"
#include "io/SpectralBands.h"
#include "io/TextNumbers.h"
#include "platform/T7NExtensions.h"

namespace {

// The condition of a colour whose ColorSpecification element does not tell one: that of the current
// tolerance set, else M0.
QString defaultCondition() {
  const auto tolerance = T7NCM::defaultTolerance();
  return tolerance ? T7NCM::MeasurementModeToString(tolerance->defaultMCondition) : QStringLiteral("M0");
}

std::optional<double> numberAttribute(const XmlNode& element, const QString& name) {
  const QString text = element.attribute(name);
  return text.trimmed().isEmpty() ? std::nullopt : TextNumbers::strict(text);
}

}  // namespace

bool CxF3::FindColorData() {
  if (!data) return false;
  QList<const XmlNode*> objects;
  findAllNodesWithName(QStringLiteral("Object"), *data, objects, false);
  for (const XmlNode* object : objects) {
    ++report.entriesFound;
    QString problem;
    if (const auto colour = FindColorDataInObjectNode(*object, problem)) {
      ColorDataObjects.append({object->attribute(QStringLiteral("ObjectType")).trimmed(), colour});
      ++report.entriesRead;
      continue;
    }
    const QString label = object->attribute(QStringLiteral("Name")).trimmed().isEmpty()
                              ? object->attribute(QStringLiteral("Id"))
                              : object->attribute(QStringLiteral("Name"));
    report.skip(QStringLiteral("object %1 \"%2\"").arg(report.entriesFound).arg(label), problem);
  }
  return true;
}

std::shared_ptr<CMColor> CxF3::FindColorDataInObjectNode(const XmlNode& object, QString& problem) const {
  const XmlNode* colorValues = GetChildWithName(QStringLiteral("ColorValues"), object);
  if (!colorValues) {
    problem = QStringLiteral("It has no colour values.");
    return nullptr;
  }
  QString spectralProblem;
  std::shared_ptr<CMColor> colour = CxF3ObjectNodeToCMSpectral(*colorValues, spectralProblem);
  if (!colour) colour = CxF3ObjectNodeToLab(*colorValues, problem);
  if (!colour) {
    if (!spectralProblem.isEmpty()) problem = spectralProblem;
    return nullptr;
  }
  colour->name = object.attribute(QStringLiteral("Name"));
  if (colour->name.trimmed().isEmpty()) colour->name = object.attribute(QStringLiteral("Id"));
  colour->Comment = getNodeTextValue(GetChildWithName(QStringLiteral("Comment"), object));
  colour->GUID = object.attribute(QStringLiteral("GUID"));
  if (colour->GUID.isEmpty()) colour->GUID = T7NExtensions::GUID();
  return colour;
}

std::shared_ptr<cmSpectral> CxF3::CxF3ObjectNodeToCMSpectral(const XmlNode& colorValues, QString& problem) const {
  QList<const XmlNode*> elements;
  findAllNodesWithName(QStringLiteral("ReflectanceSpectrum"), colorValues, elements, false);
  for (const XmlNode* element : elements) {
    QString why;
    if (auto spectrum = reflectance(*element, why)) return spectrum;
    if (problem.isEmpty()) problem = why;
  }
  return nullptr;
}

// Numbers separated by white space, placed by the element's StartWL and Increment (the
// increment of its ColorSpecification element's wavelength range, else 10 nm). Without StartWL, 36 values
// start at 380 nm and 31 at 400 nm.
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
  std::optional<double> start = numberAttribute(element, QStringLiteral("StartWL"));
  std::optional<double> increment = numberAttribute(element, QStringLiteral("Increment"));
  if (!increment && !colorSpecId.isEmpty())
    if (const XmlDictionary* found = colorSpec(colorSpecId)) {
      bool named = false;
      const QString range = LookupNestedTextValue(*found, QStringLiteral("Increment"), {}, named);
      if (named) increment = TextNumbers::strict(range);
    }
  if (!start && (values.size() == 36 || values.size() == 31)) start = values.size() == 36 ? 380 : 400;
  if (!start) {
    problem = QStringLiteral("Its reflectance of %1 values names no start wavelength.").arg(values.size());
    return nullptr;
  }
  const SpectralBands bands = SpectralBands::fromGrid(*start, increment.value_or(10), values.size());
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
