#include "io/XmlHelper.h"

#include <QXmlStreamReader>
#include <string_view>
#include <unordered_map>

#include "io/WorkbookFault.h"

namespace ExcelReader {

namespace {

QStringView localPart(QStringView name) {
  const qsizetype colon = name.indexOf(u':');
  return colon < 0 ? name : name.mid(colon + 1);
}

bool sameText(QStringView a, QStringView b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

bool isBlank(const QString& text) {
  for (QChar c : text)
    if (!c.isSpace()) return false;
  return true;
}

// One shared copy of each name, so that a million "c" elements hold one string between them.
class NameTable {
public:
  QString intern(QStringView name) {
    const std::u16string_view key(reinterpret_cast<const char16_t*>(name.utf16()), size_t(name.size()));
    if (const auto found = mNames.find(key); found != mNames.end()) return found->second;
    const QString stored = name.toString();
    mNames.emplace(std::u16string_view(reinterpret_cast<const char16_t*>(stored.utf16()), size_t(stored.size())), stored);
    return stored;
  }

private:
  std::unordered_map<std::u16string_view, QString> mNames;
};

}  // namespace

bool XmlElement::is(QStringView wanted) const { return sameText(name, localPart(wanted)); }

QString XmlElement::attribute(QStringView wanted) const {
  const bool prefixed = wanted.contains(u':');
  const QStringView local = localPart(wanted);
  for (const XmlAttribute& attribute : attributes)
    if (attribute.prefixed == prefixed && sameText(attribute.name, local)) return attribute.value;
  return {};
}

XmlDocument::XmlDocument(const QByteArray& xml, const QString& partName) {
  QXmlStreamReader reader(xml);
  NameTable names;
  QList<XmlElement*> open;
  const auto fail = [&](const QString& problem) {
    throw WorkbookFault(QStringLiteral("%1 %2 (line %3).").arg(partName, problem).arg(reader.lineNumber()));
  };
  while (!reader.atEnd()) {
    switch (reader.readNext()) {
      case QXmlStreamReader::StartElement: {
        if (open.size() >= kDepthLimit) fail(QStringLiteral("nests its elements more than %1 deep").arg(kDepthLimit));
        XmlElement& element = mElements.emplace_back();
        element.name = names.intern(reader.name());
        const QXmlStreamAttributes attributes = reader.attributes();
        element.attributes.reserve(attributes.size());
        for (const QXmlStreamAttribute& attribute : attributes)
          element.attributes.append({names.intern(attribute.name()), attribute.value().toString(), !attribute.prefix().isEmpty()});
        if (open.isEmpty()) {
          mRoot = &element;
        } else {
          XmlElement* parent = open.last();
          (parent->mLastChild ? parent->mLastChild->mNext : parent->mFirstChild) = &element;
          parent->mLastChild = &element;
        }
        open.append(&element);
        break;
      }
      case QXmlStreamReader::EndElement: {
        XmlElement* element = open.takeLast();
        if (element->mFirstChild && isBlank(element->text)) element->text.clear();
        break;
      }
      case QXmlStreamReader::Characters:
        if (!open.isEmpty()) open.last()->text += reader.text();
        break;
      default:  // comments, processing instructions, the declaration, any DTD, unread external entities
        break;
    }
  }
  if (reader.hasError()) fail(QStringLiteral("is not well-formed XML"));
  if (!mRoot) fail(QStringLiteral("holds no XML element"));
}

namespace XmlHelper {

const XmlElement* FindNode(const XmlElement& node, QStringView name) {
  for (const XmlElement& child : node.children())
    if (child.is(name)) return &child;
  return nullptr;
}

QString NodeValue(const XmlElement* node) { return node ? node->text : QString(); }

}  // namespace XmlHelper

}  // namespace ExcelReader
