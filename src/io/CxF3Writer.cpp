#include "io/CxF3Writer.h"

#include <QLocale>
#include <QXmlStreamWriter>
#include <cmath>

#include "colour/CMLab.h"
#include "colour/T7NCMTypes.h"
#include "colour/cmSpectral.h"
#include "edition/OEMControl.h"
#include "platform/Errors.h"
#include "platform/NumberFormat.h"
#include "platform/SafeFile.h"
#include "platform/T7NExtensions.h"

namespace {

const QString kCoreNamespace = QStringLiteral("http://colorexchangeformat.com/CxF3-core");
const QString kSchemaInstance = QStringLiteral("http://www.w3.org/2001/XMLSchema-instance");

bool sameText(const QString& left, const QString& right) { return left.compare(right, Qt::CaseInsensitive) == 0; }

// Only characters XML 1.0 allows: names from elsewhere may hold control characters or halves
// of surrogate pairs, which would make the file unreadable.
QString xmlCharacters(const QString& text) {
  QString kept;
  kept.reserve(text.size());
  for (qsizetype i = 0; i < text.size(); ++i) {
    const QChar c = text[i];
    if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
      kept.append(c).append(text[++i]);
      continue;
    }
    const char16_t u = c.unicode();
    if (u == 0x9 || u == 0xA || u == 0xD || (u >= 0x20 && u <= 0xD7FF) || (u >= 0xE000 && u <= 0xFFFD)) kept.append(c);
  }
  return kept;
}

void setAttribute(XmlNode& element, const QString& name, const QString& value) {
  element.attributes.append({name, name.section(u':', -1), value});
}

void write(QXmlStreamWriter& writer, const XmlNode& root) {
  struct Walk {
    const XmlNode* node;
    size_t next;
  };
  std::vector<Walk> walks;
  const auto open = [&](const XmlNode& node) {
    if (node.kind == XmlNode::Kind::Text) return writer.writeCharacters(xmlCharacters(node.value));
    writer.writeStartElement(node.name);
    for (const XmlNode::Attribute& attribute : node.attributes)
      writer.writeAttribute(attribute.name, xmlCharacters(attribute.value));
    walks.push_back({&node, 0});
  };
  open(root);
  while (!walks.empty()) {
    Walk& walk = walks.back();
    if (walk.next >= walk.node->children.size()) {
      writer.writeEndElement();
      walks.pop_back();
      continue;
    }
    open(*walk.node->children[walk.next++]);
  }
}

QString colorSpecId(qsizetype k) { return QStringLiteral("CS%1").arg(k + 1, 3, 10, QChar(u'0')); }

// Numbers are written in the fixed patterns wherever those stay short, and beyond in the
// shortest form that reads back exactly: 1e60 in a fixed pattern is 61 digits, which no reader
// takes for a number.
constexpr double kLargestFixed = 1e15;

QString shortest(double value) { return QString::number(value, 'g', QLocale::FloatingPointShortest); }

QString labNumber(double value) {
  return std::fabs(value) < kLargestFixed
             ? NumberFormat::formatInvariant(T7NCM::roundTo(value, 100), QStringLiteral("##0.00"))
             : shortest(value);
}

QString reflectanceNumber(double value) {
  return std::fabs(value) < kLargestFixed ? NumberFormat::formatInvariant(value, QStringLiteral("##0.0000"))
                                          : shortest(value);
}

void requireNumbers(const CMColor& colour, const QList<double>& values) {
  for (const double value : values)
    if (!std::isfinite(value))
      throw UnsupportedOperationException(
          QStringLiteral("The colour \"%1\" cannot be written to CxF3: one of its values is not a number.")
              .arg(colour.name));
}

}  // namespace

void CxF3Writer::create(const QList<std::shared_ptr<CMColor>>& colours, bool standard) {
  initialize();
  for (const auto& colour : colours) createObjectNode(*ObjectCollection, colour, standard, {});
  Finalize();
}

void CxF3Writer::Create(const QList<std::shared_ptr<CMColor>>& standards, const QList<std::shared_ptr<CMColor>>& samples,
                        const QStringList& names) {
  initialize();
  for (qsizetype i = 0; i < std::max(standards.size(), samples.size()); ++i) {
    if (i < standards.size() && standards[i]) createObjectNode(*ObjectCollection, standards[i], true, names.value(i));
    if (i < samples.size() && samples[i]) createObjectNode(*ObjectCollection, samples[i], false, names.value(i));
  }
  Finalize();
}

void CxF3Writer::initialize() {
  CxF3Doc = std::make_unique<XmlNode>();
  CxF3Doc->name = QStringLiteral("cc:CxF");
  setAttribute(*CxF3Doc, QStringLiteral("xmlns:cc"), kCoreNamespace);
  setAttribute(*CxF3Doc, QStringLiteral("xmlns:xsi"), kSchemaInstance);
  XmlNode& information = AddElement(*CxF3Doc, QStringLiteral("cc:FileInformation"));
  AddTextNode(information, QStringLiteral("cc:Creator"), OEMControl::GetAppTitle());
  AddTextNode(information, QStringLiteral("cc:CreationDate"), T7NExtensions::ToFullTimeString(QDateTime::currentDateTimeUtc()));
  AddTextNode(information, QStringLiteral("cc:Description"), OEMControl::GetAppTitle() + QStringLiteral(" Export"));
  XmlNode& resources = AddElement(*CxF3Doc, QStringLiteral("cc:Resources"));
  ObjectCollection = &AddElement(resources, QStringLiteral("cc:ObjectCollection"));
  csc = &AddElement(resources, QStringLiteral("cc:ColorSpecificationCollection"));
}

XmlNode& CxF3Writer::AddElement(XmlNode& parent, const QString& name) {
  auto element = std::make_unique<XmlNode>();
  element->name = name;
  element->localName = name.section(u':', -1);
  parent.children.push_back(std::move(element));
  return *parent.children.back();
}

void CxF3Writer::AddTextNode(XmlNode& parent, const QString& name, const QString& value) {
  XmlNode& element = AddElement(parent, name);
  auto text = std::make_unique<XmlNode>();
  text->kind = XmlNode::Kind::Text;
  text->value = value;
  element.children.push_back(std::move(text));
}

void CxF3Writer::createObjectNode(XmlNode& collection, const std::shared_ptr<CMColor>& colour, bool standard,
                                  const QString& name) {
  if (!colour) throw NilObjectException(QStringLiteral("A colour to write is missing."));
  requireNumbers(*colour, colour->GetCoordinates());
  XmlNode& object = AddElement(collection, QStringLiteral("cc:Object"));
  setAttribute(object, QStringLiteral("ObjectType"), standard ? QStringLiteral("Standard") : QStringLiteral("trial"));
  setAttribute(object, QStringLiteral("Name"), name.isEmpty() ? colour->name : name);
  setAttribute(object, QStringLiteral("Id"), QStringLiteral("R%1").arg(id++));
  setAttribute(object, QStringLiteral("GUID"), colour->GUID);
  const QDateTime now = QDateTime::currentDateTimeUtc();
  if (!colour->Created.isValid()) colour->Created = now;
  AddTextNode(object, QStringLiteral("cc:CreationDate"), T7NExtensions::ToFullTimeString(now));
  XmlNode& values = AddElement(object, QStringLiteral("cc:ColorValues"));

  XmlNode* measured = nullptr;
  ColorSpec key;
  if (const auto lab = std::dynamic_pointer_cast<CMLab>(colour)) {
    measured = &AddElement(values, QStringLiteral("cc:ColorCIELab"));
    AddTextNode(*measured, QStringLiteral("cc:L"), labNumber(lab->L()));
    AddTextNode(*measured, QStringLiteral("cc:A"), labNumber(lab->a()));
    AddTextNode(*measured, QStringLiteral("cc:B"), labNumber(lab->b()));
    key = {false, lab->Illuminant(), lab->Observer(), lab->MeasurementMode, lab->DeviceName, lab->DeviceSN};
  } else if (const auto spectrum = std::dynamic_pointer_cast<cmSpectral>(colour)) {
    measured = &AddElement(values, QStringLiteral("cc:ReflectanceSpectrum"));
    setAttribute(*measured, QStringLiteral("MeasureDate"), T7NExtensions::ToFullTimeString(colour->Created));
    setAttribute(*measured, QStringLiteral("StartWL"), QStringLiteral("380"));
    QStringList reflectances;
    for (const double value : spectrum->GetCoordinates())
      reflectances.append(reflectanceNumber(value));
    auto text = std::make_unique<XmlNode>();
    text->kind = XmlNode::Kind::Text;
    text->value = reflectances.join(u' ');
    measured->children.push_back(std::move(text));
    key = {true, spectrum->DefaultIll, spectrum->DefaultObs, spectrum->MeasurementMode, spectrum->DeviceName,
           spectrum->DeviceSN};
  } else {
    throw NilObjectException(QStringLiteral("Only Lab values and spectra can be written to CxF3."));
  }
  setAttribute(*measured, QStringLiteral("ColorSpecification"), colorSpecId(GetColorSpecificationIndex(key)));
}

qsizetype CxF3Writer::GetColorSpecificationIndex(const ColorSpec& wanted) {
  for (qsizetype k = 0; k < colorSpecs.size(); ++k) {
    const ColorSpec& s = colorSpecs[k];
    if (s.spectral == wanted.spectral && sameText(s.illuminant, wanted.illuminant) &&
        sameText(s.observer, wanted.observer) && sameText(s.condition, wanted.condition) &&
        sameText(s.instrument, wanted.instrument) && sameText(s.serialNumber, wanted.serialNumber))
      return k;
  }
  colorSpecs.append(wanted);
  return colorSpecs.size() - 1;
}

void CxF3Writer::Finalize() {
  for (qsizetype k = 0; k < colorSpecs.size(); ++k) createColorSpecifications(*csc, k);
}

void CxF3Writer::createColorSpecifications(XmlNode& collection, qsizetype k) const {
  const ColorSpec& entry = colorSpecs[k];
  XmlNode& colorSpec = AddElement(collection, QStringLiteral("cc:ColorSpecification"));
  setAttribute(colorSpec, QStringLiteral("Id"), colorSpecId(k));
  XmlNode& tristimulus = AddElement(colorSpec, QStringLiteral("cc:TristimulusSpec"));
  AddTextNode(tristimulus, QStringLiteral("cc:Illuminant"), entry.illuminant.isEmpty() ? QStringLiteral("D50") : entry.illuminant);
  AddTextNode(tristimulus, QStringLiteral("cc:Observer"),
              (entry.observer.isEmpty() ? QStringLiteral("2") : entry.observer) + QStringLiteral("_Degree"));
  AddTextNode(tristimulus, QStringLiteral("cc:Method"), QStringLiteral("E308_Table5"));

  XmlNode& measurement = AddElement(colorSpec, QStringLiteral("cc:MeasurementSpec"));
  if (entry.spectral) AddTextNode(measurement, QStringLiteral("cc:MeasurementType"), QStringLiteral("Spectrum_Reflectance"));
  XmlNode& geometry = AddElement(measurement, QStringLiteral("cc:GeometryChoice"));
  const QString& condition = entry.condition;
  const bool singleAngle = sameText(condition, QStringLiteral("M0")) || sameText(condition, QStringLiteral("M1")) ||
                           sameText(condition, QStringLiteral("M2")) || sameText(condition, QStringLiteral("M3"));
  if (singleAngle) {
    XmlNode& angle = AddElement(geometry, QStringLiteral("cc:SingleAngle"));
    AddTextNode(angle, QStringLiteral("cc:SingleAngleConfiguration"), QStringLiteral("Annular"));
    AddTextNode(angle, QStringLiteral("cc:IlluminationAngle"), QStringLiteral("45"));
    AddTextNode(angle, QStringLiteral("cc:MeasurementAngle"), QStringLiteral("0"));
    if (sameText(condition, QStringLiteral("M1"))) AddTextNode(geometry, QStringLiteral("cc:Aperture"), QStringLiteral("SAV"));
  } else if (sameText(condition, QStringLiteral("SPIN")) || sameText(condition, QStringLiteral("SPEX"))) {
    AddElement(geometry, QStringLiteral("cc:Spherical"));
  }
  if (entry.spectral) {
    XmlNode& range = AddElement(measurement, QStringLiteral("cc:WavelengthRange"));
    setAttribute(range, QStringLiteral("StartWL"), QStringLiteral("380"));
    setAttribute(range, QStringLiteral("Increment"), QStringLiteral("10"));
  }
  XmlNode& device = AddElement(measurement, QStringLiteral("cc:Device"));
  AddTextNode(device, QStringLiteral("cc:Model"), entry.instrument);
  if (!entry.serialNumber.trimmed().isEmpty())
    AddTextNode(device, QStringLiteral("cc:SerialNumber"), entry.serialNumber.trimmed());
  static const std::pair<const char*, const char*> illuminations[] = {
      {"M0", "M0_Incandescent"}, {"M1", "M1_Daylight"}, {"M2", "M2_UVExcluded"},
      {"M3", "M3_Polarized"},    {"SPIN", "SPIN"},      {"SPEX", "SPEX"}};
  QString illumination;
  for (const auto& [mode, text] : illuminations)
    if (sameText(condition, QLatin1String(mode))) illumination = QLatin1String(text);
  AddTextNode(device, QStringLiteral("cc:DeviceIllumination"), illumination);
}

QByteArray CxF3Writer::bytes() const {
  if (!CxF3Doc) throw NilObjectException(QStringLiteral("There is no CxF3 document to write."));
  QByteArray bytes;
  QXmlStreamWriter writer(&bytes);
  writer.setAutoFormatting(true);
  writer.writeStartDocument();
  write(writer, *CxF3Doc);
  writer.writeEndDocument();
  return bytes;
}

void CxF3Writer::Save(const QString& path) const {
  QString reason;
  if (!SafeFile::write(path, bytes(), &reason))
    throw IOException(QStringLiteral("Could not write \"%1\": %2").arg(path, reason));
}
