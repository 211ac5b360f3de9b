#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <memory>
#include <vector>

// One node of a parsed XML document: an element, a text, or another kind (comment,
// processing instruction) that only takes up its place among its siblings.
struct XmlNode {
  enum class Kind { Element, Text, Other };
  struct Attribute {
    QString name;  // as written, with its prefix
    QString localName;
    QString value;
  };

  Kind kind = Kind::Element;
  QString name;  // as written, with its prefix
  QString localName;
  QString value;  // of a text node
  QList<Attribute> attributes;
  std::vector<std::unique_ptr<XmlNode>> children;

  // The value of the attribute written exactly so (prefix and letter case heeded); empty when
  // there is none.
  QString attribute(const QString& attributeName) const;
};

// An element's attributes and children as text keys, letter case ignored, in document order:
// each key holds a text (an attribute, or the element's text under "Text") or the dictionary
// of a child element. A later entry replaces an earlier one under the same key, in its place.
class XmlDictionary {
public:
  struct Entry {
    QString key;
    QString text;
    std::shared_ptr<XmlDictionary> nested;  // none for a text
  };

  const Entry* find(const QString& key) const;
  void set(const QString& key, const QString& text, const std::shared_ptr<XmlDictionary>& nested = nullptr);
  const QList<Entry>& entries() const { return mEntries; }

private:
  QList<Entry> mEntries;
};

// An XML document read for a colour file reader. The bytes go to the parser as they are, so
// the document's own declaration sets the encoding. A document type declaration is refused
// (no entity is expanded and nothing outside the file is read), and so is nesting deeper than
// kDeepestNesting. Every walk over the nodes is iterative.
class XMLFILE {
public:
  static constexpr int kDeepestNesting = 64;

  XMLFILE(const QByteArray& bytes, const QString& fileName);
  virtual ~XMLFILE();
  XMLFILE(const XMLFILE&) = delete;
  XMLFILE& operator=(const XMLFILE&) = delete;

  bool Ready() const { return data != nullptr; }

  // Node searches compare local names (prefix ignored) without regard to letter case and
  // never test the start node itself. A matching node is not searched further; with
  // `firstOnly` the walk of the parent holding a match ends there.
  static void findAllNodesWithName(const QString& wanted, const XmlNode& start, QList<const XmlNode*>& found,
                                   bool firstOnly);
  static const XmlNode* FindNodeWithName(const QString& wanted, const XmlNode& start);
  static const XmlNode* GetChildWithName(const QString& wanted, const XmlNode& parent);
  // The text of the node's first child when that is a text; empty otherwise, and for no node.
  static QString getNodeTextValue(const XmlNode* node);
  static QString TextValueForNodeWithName(const XmlNode& start, const QString& wanted);
  // Attributes, except those named "cc" and "xml", then child nodes ("xml" children skipped).
  static std::shared_ptr<XmlDictionary> nodeToDictionary(const XmlNode& element);
  // The entry under `key` in the dictionary, else in the first nested dictionary (depth first,
  // in entry order) that holds one: its text, or the "Text" of its dictionary (`fallback` when
  // it has none). `found` tells whether the key was anywhere.
  static QString LookupNestedTextValue(const XmlDictionary& dictionary, const QString& key, const QString& fallback,
                                       bool& found);

  std::unique_ptr<XmlNode> data;  // the document node; none when the bytes were not read
  QString name;                   // the file's name; empty when not read
  QString failure;                // why the bytes were not read; empty when they were
};
