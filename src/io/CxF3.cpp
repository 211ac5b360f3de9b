#include "io/CxF3.h"

#include <QFile>

#include "colour/CMColor.h"

namespace {

bool sameText(const QString& left, const QString& right) { return left.compare(right, Qt::CaseInsensitive) == 0; }

}  // namespace

CxF3::CxF3(const QByteArray& bytes, const QString& fileName) : XMLFILE(bytes, fileName) {
  if (Ready())
    Event_Parse();
  else
    report.skip(QStringLiteral("file"), failure);
}

QList<std::shared_ptr<CMColor>> CxF3::ImportCxF(const QByteArray& bytes, const QString& fileName,
                                                ImportReport* report) {
  const CxF3 file(bytes, fileName);
  QList<std::shared_ptr<CMColor>> colours;
  for (const auto& [type, colour] : file.ColorDataObjects) {
    colour->Tag = type.trimmed();
    colours.append(colour);
  }
  if (report) *report = file.report;
  return colours;
}

QList<std::shared_ptr<CMColor>> CxF3::ImportCxF(const QString& path, ImportReport* report) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) {
    if (report) {
      *report = {};
      report->skip(QStringLiteral("file"), QStringLiteral("It cannot be opened: %1").arg(file.errorString()));
    }
    return {};
  }
  return ImportCxF(file.readAll(), path.section(u'/', -1), report);
}

QString CxF3::DisplayName() const {
  return name.endsWith(QStringLiteral(".cxf"), Qt::CaseInsensitive) ? name.chopped(4) : name;
}

void CxF3::Event_Parse() {
  if (const XmlNode* information = FindNodeWithName(QStringLiteral("FileInformation"), *data)) {
    Creator = TextValueForNodeWithName(*information, QStringLiteral("Creator"));
    Description = TextValueForNodeWithName(*information, QStringLiteral("Description"));
  }
  findColorSpecifications();
  FindColorData();
}

void CxF3::findColorSpecifications() {
  QList<const XmlNode*> nodes;
  findAllNodesWithName(QStringLiteral("ColorSpecification"), *data, nodes, false);
  for (const XmlNode* node : nodes)
    if (auto entry = CreateColorSpecificationFromNode(*node)) ColorSpecifications.append(*entry);
}

std::optional<CxF3::ColorSpec> CxF3::CreateColorSpecificationFromNode(const XmlNode& node) {
  QString identifier = node.attribute(QStringLiteral("ID")).trimmed();
  if (identifier.isEmpty()) identifier = node.attribute(QStringLiteral("Id")).trimmed();
  if (identifier.isEmpty()) return std::nullopt;
  return ColorSpec{identifier, nodeToDictionary(node)};
}

// An identical identifier first: a file that tells "spec1" from "SPEC1" holds two ColorSpecification elements.
const XmlDictionary* CxF3::colorSpec(const QString& colorSpecId) const {
  for (const auto& [identifier, dictionary] : ColorSpecifications)
    if (identifier == colorSpecId) return dictionary.get();
  for (const auto& [identifier, dictionary] : ColorSpecifications)
    if (sameText(identifier, colorSpecId)) return dictionary.get();
  return nullptr;
}

void CxF3::getIlluminnantAndObserverFromColorSpecification(const QString& colorSpecId, QString& illuminant,
                                                           QString& observer) const {
  const XmlDictionary* found = colorSpec(colorSpecId);
  if (!found) return;
  bool named = false;
  const QString specIlluminant = LookupNestedTextValue(*found, QStringLiteral("Illuminant"), {}, named);
  if (named) illuminant = specIlluminant;
  // "2_Degree", "10_Degree": the number before the underscore; anything else is 2 degrees.
  const QString specObserver = LookupNestedTextValue(*found, QStringLiteral("Observer"), {}, named).section(u'_', 0, 0);
  if (!named) return;
  bool whole = false;
  const int degrees = specObserver.toInt(&whole);
  observer = whole && degrees == 10 ? QStringLiteral("10") : QStringLiteral("2");
}

QString CxF3::GetMConditionFromColorSpecificationWithID(const QString& colorSpecId, Device& device) const {
  device = {QStringLiteral("Unknown"), QStringLiteral("N/A")};
  QString condition = QStringLiteral("M?");
  if (const XmlDictionary* found = colorSpec(colorSpecId)) {
    bool named = false;
    device = {LookupNestedTextValue(*found, QStringLiteral("Model"), QStringLiteral("Unknown"), named),
              LookupNestedTextValue(*found, QStringLiteral("SerialNumber"), QStringLiteral("Unknown"), named)};
    const QString geometry = LookupNestedTextValue(*found, QStringLiteral("SphereGeometry"), QStringLiteral("M?"), named);
    if (named) {
      condition = sameText(geometry, QStringLiteral("Specular_Included"))   ? QStringLiteral("SPIN")
                  : sameText(geometry, QStringLiteral("Specular_Excluded")) ? QStringLiteral("SPEX")
                                                                            : QStringLiteral("M?");
    } else {
      condition = LookupNestedTextValue(*found, QStringLiteral("DeviceIllumination"), QStringLiteral("M?"), named);
      if (!named) {
        condition = LookupNestedTextValue(*found, QStringLiteral("DeviceFilter"), QStringLiteral("M?"), named);
        if (named && condition.contains(QStringLiteral("UVD65"), Qt::CaseInsensitive))
          condition = QStringLiteral("M1");
        else if (named && condition.contains(QStringLiteral("none"), Qt::CaseInsensitive))
          condition = QStringLiteral("M0");
      }
    }
  }
  if (sameText(condition.trimmed(), QStringLiteral("Filter_UVExcluded"))) condition = QStringLiteral("M2");
  return condition.section(u'_', 0, 0);
}
