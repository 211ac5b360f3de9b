/*
 * Parses XML bytes into a tree of nodes and searches it by name, either directly or after turning
 * it into nested dictionaries. The XMLFILE constructor keeps the tree in data, or leaves data null
 * and the reason in failure. The node searches return pointers into the tree, which are good only
 * as long as it lives. Tree and dictionary walks keep their own stacks instead of recursing, so
 * that depth costs them heap rather than call stack.
 */
#include "io/XMLFILE.h"

#include <QXmlStreamReader>

namespace {

// The local name decides, so a prefix is ignored and "x:Row" matches "row"; text and comments
// never match.
bool named(const XmlNode& node, const QString& wanted) {
  return node.kind == XmlNode::Kind::Element && node.localName.compare(wanted, Qt::CaseInsensitive) == 0;
}

// The document tree of the bytes, or nothing with the reason in `failure`.
std::unique_ptr<XmlNode> parse(const QByteArray& bytes, QString& failure) {
  auto document = std::make_unique<XmlNode>();
  document->kind = XmlNode::Kind::Other;
  // The path of open elements, innermost last. The document node stays at the bottom, so back() is
  // valid at the top level too.
  std::vector<XmlNode*> open{document.get()};
  QXmlStreamReader reader(bytes);
  const auto refuse = [&](const QString& why) {
    failure = QStringLiteral("%1 (line %2)").arg(why).arg(reader.lineNumber());
    return nullptr;
  };
  while (!reader.atEnd()) {
    switch (reader.readNext()) {
      case QXmlStreamReader::DTD:
        return refuse(QStringLiteral("It declares a document type, which is not read"));
      case QXmlStreamReader::StartElement: {
        // The stack also holds the document node, so its size is the depth of the element about to
        // open. With a limit of 3, a third level passes and a fourth is refused.
        if (open.size() > XMLFILE::kDeepestNesting)
          return refuse(QStringLiteral("Its elements are nested more than %1 deep").arg(XMLFILE::kDeepestNesting));
        auto element = std::make_unique<XmlNode>();
        element->name = reader.qualifiedName().toString();
        element->localName = reader.name().toString();
        for (const QXmlStreamAttribute& attribute : reader.attributes())
          element->attributes.append(
              {attribute.qualifiedName().toString(), attribute.name().toString(), attribute.value().toString()});
        XmlNode* raw = element.get();
        open.back()->children.push_back(std::move(element));
        open.push_back(raw);
        break;
      }
      case QXmlStreamReader::EndElement: open.pop_back(); break;
      case QXmlStreamReader::Characters: {
        // Indentation is dropped; otherwise it would be an element's first child, and
        // getNodeTextValue would return it.
        if (reader.isWhitespace()) break;
        auto& siblings = open.back()->children;
        // The reader may deliver one text in several pieces, as around a CDATA section, and they
        // are joined into one node. A comment in between keeps them apart.
        if (!siblings.empty() && siblings.back()->kind == XmlNode::Kind::Text) {
          siblings.back()->value += reader.text();
          break;
        }
        auto text = std::make_unique<XmlNode>();
        text->kind = XmlNode::Kind::Text;
        text->value = reader.text().toString();
        siblings.push_back(std::move(text));
        break;
      }
      case QXmlStreamReader::Comment:
      case QXmlStreamReader::ProcessingInstruction: {
        auto other = std::make_unique<XmlNode>();
        other->kind = XmlNode::Kind::Other;
        other->name = reader.tokenType() == QXmlStreamReader::Comment ? QStringLiteral("#comment")
                                                                       : reader.processingInstructionTarget().toString();
        open.back()->children.push_back(std::move(other));
        break;
      }
      case QXmlStreamReader::EntityReference:
        return refuse(QStringLiteral("It refers to the entity \"%1\", which is not read").arg(reader.name()));
      default: break;
    }
  }
  // An error also ends the loop, so it is checked here, and the partial tree is discarded.
  if (reader.hasError()) return refuse(QStringLiteral("It is not well-formed XML: %1").arg(reader.errorString()));
  return document;
}

}  // namespace

QString XmlNode::attribute(const QString& attributeName) const {
  for (const Attribute& attribute : attributes)
    if (attribute.name == attributeName) return attribute.value;
  return {};
}

const XmlDictionary::Entry* XmlDictionary::find(const QString& key) const {
  for (const Entry& entry : mEntries)
    if (entry.key.compare(key, Qt::CaseInsensitive) == 0) return &entry;
  return nullptr;
}

// A key already there keeps its place and first spelling: setting "Id" and then "ID" leaves one
// entry "Id" with the second value.
void XmlDictionary::set(const QString& key, const QString& text, const std::shared_ptr<XmlDictionary>& nested) {
  for (Entry& entry : mEntries)
    if (entry.key.compare(key, Qt::CaseInsensitive) == 0) {
      entry = {entry.key, text, nested};
      return;
    }
  mEntries.append({key, text, nested});
}

XMLFILE::XMLFILE(const QByteArray& bytes, const QString& fileName) {
  data = parse(bytes, failure);
  if (data) name = fileName;
}

XMLFILE::~XMLFILE() = default;

// Walks depth first in document order, without testing start itself and without looking inside a
// match.
void XMLFILE::findAllNodesWithName(const QString& wanted, const XmlNode& start, QList<const XmlNode*>& found,
                                   bool firstOnly) {
  struct Walk {
    const XmlNode* node;
    size_t next;
  };
  std::vector<Walk> walks{{&start, 0}};
  while (!walks.empty()) {
    Walk& walk = walks.back();
    if (walk.next >= walk.node->children.size()) {
      walks.pop_back();
      continue;
    }
    // Steps past the child before the push_back below, which may move the stack and leave walk
    // dangling.
    const XmlNode* child = walk.node->children[walk.next++].get();
    if (named(*child, wanted)) {
      found.append(child);
      if (firstOnly) walks.pop_back();
      continue;
    }
    walks.push_back({child, 0});
  }
}

const XmlNode* XMLFILE::FindNodeWithName(const QString& wanted, const XmlNode& start) {
  QList<const XmlNode*> found;
  findAllNodesWithName(wanted, start, found, true);
  return found.isEmpty() ? nullptr : found.first();
}

const XmlNode* XMLFILE::GetChildWithName(const QString& wanted, const XmlNode& parent) {
  for (const auto& child : parent.children)
    if (named(*child, wanted)) return child.get();
  return nullptr;
}

// Only the first child counts: text ahead of a child element is returned, text that follows one is
// not. A null node gives an empty string, so a failed search can be passed straight in.
QString XMLFILE::getNodeTextValue(const XmlNode* node) {
  if (!node || node->children.empty() || node->children.front()->kind != XmlNode::Kind::Text) return {};
  return node->children.front()->value;
}

QString XMLFILE::TextValueForNodeWithName(const XmlNode& start, const QString& wanted) {
  return getNodeTextValue(FindNodeWithName(wanted, start));
}

// A nested dictionary goes into its parent empty and is filled when its turn comes. An element
// with attribute id "1" and a child b holding "x" gives id = "1" and b with Text = "x".
std::shared_ptr<XmlDictionary> XMLFILE::nodeToDictionary(const XmlNode& element) {
  auto root = std::make_shared<XmlDictionary>();
  // Shared: a later sibling of the same name may replace a dictionary still waiting here.
  std::vector<std::pair<const XmlNode*, std::shared_ptr<XmlDictionary>>> pending{{&element, root}};
  while (!pending.empty()) {
    // A copy, since pop_back destroys the entry.
    const auto [node, dictionary] = pending.back();
    pending.pop_back();
    for (const XmlNode::Attribute& attribute : node->attributes)
      if (attribute.localName.compare(QStringLiteral("cc"), Qt::CaseInsensitive) != 0 &&
          attribute.localName.compare(QStringLiteral("xml"), Qt::CaseInsensitive) != 0)
        dictionary->set(attribute.localName, attribute.value);
    for (const auto& child : node->children) {
      if (child->name.compare(QStringLiteral("xml"), Qt::CaseInsensitive) == 0) continue;
      if (child->kind == XmlNode::Kind::Text) {
        dictionary->set(QStringLiteral("Text"), child->value);
        continue;
      }
      auto nested = std::make_shared<XmlDictionary>();
      dictionary->set(child->kind == XmlNode::Kind::Element ? child->localName : child->name, {}, nested);
      pending.emplace_back(child.get(), nested);
    }
  }
  return root;
}

// Searches depth first, a dictionary's own keys before its nested ones. A key that leads to a
// nested dictionary gives that one's text; if it has none, the fallback comes back with found
// still true.
QString XMLFILE::LookupNestedTextValue(const XmlDictionary& dictionary, const QString& key, const QString& fallback,
                                       bool& found) {
  struct Visit {
    const XmlDictionary* dictionary;
    qsizetype next;  // -1 before the dictionary's own keys are looked at
  };
  std::vector<Visit> visits{{&dictionary, -1}};
  while (!visits.empty()) {
    Visit& visit = visits.back();
    const QList<XmlDictionary::Entry>& entries = visit.dictionary->entries();
    if (visit.next < 0) {
      if (const XmlDictionary::Entry* entry = visit.dictionary->find(key)) {
        found = true;
        if (!entry->nested) return entry->text;
        const XmlDictionary::Entry* text = entry->nested->find(QStringLiteral("text"));
        return text && !text->nested ? text->text : fallback;
      }
      visit.next = 0;
    }
    while (visit.next < entries.size() && !entries[visit.next].nested) ++visit.next;
    if (visit.next >= entries.size()) {
      visits.pop_back();
      continue;
    }
    // next moves on before push_back, which may invalidate visit.
    const XmlDictionary* nested = entries[visit.next++].nested.get();
    visits.push_back({nested, -1});
  }
  found = false;
  return fallback;
}
