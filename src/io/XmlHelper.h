#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringView>
#include <deque>

namespace ExcelReader {

struct XmlAttribute {
  QString name;  // local name
  QString value;
  bool prefixed = false;  // written with a namespace prefix ("r:id")
};

// One element of a part as the readers see it: elements only, so comments and processing
// instructions never count as children, and whitespace between child elements is dropped
// while the text of an element without children ("<t> </t>") stays as written. Names are
// compared without their namespace prefix and without regard to letter case, so a writer's
// choice of prefix changes nothing.
class XmlElement {
public:
  class ChildIterator {
  public:
    explicit ChildIterator(const XmlElement* at) : mAt(at) {}
    const XmlElement& operator*() const { return *mAt; }
    ChildIterator& operator++() {
      mAt = mAt->mNext;
      return *this;
    }
    bool operator!=(const ChildIterator& other) const { return mAt != other.mAt; }

  private:
    const XmlElement* mAt;
  };
  struct Children {
    const XmlElement* first;
    ChildIterator begin() const { return ChildIterator(first); }
    ChildIterator end() const { return ChildIterator(nullptr); }
  };

  QString name;
  QList<XmlAttribute> attributes;
  QString text;

  // Whether the element has this name; a prefix in `name` ("a:clrScheme") is not compared.
  bool is(QStringView name) const;
  // The attribute's value, empty when absent. "r:id" asks for a prefixed attribute "id".
  QString attribute(QStringView name) const;
  const XmlElement* firstChild() const { return mFirstChild; }
  Children children() const { return {mFirstChild}; }

private:
  friend class XmlDocument;
  XmlElement* mFirstChild = nullptr;
  XmlElement* mLastChild = nullptr;
  XmlElement* mNext = nullptr;
};

// A part parsed with QXmlStreamReader into elements held by the document. External entities
// are never resolved, and internal ones expand within Qt's limit.
class XmlDocument {
public:
  static constexpr int kDepthLimit = 256;

  // Raises WorkbookFault naming `partName` when the text is not well-formed (an undeclared
  // entity, or one that expands past Qt's limit, included) or nests deeper than kDepthLimit.
  // A reference to an external entity reads as nothing.
  XmlDocument(const QByteArray& xml, const QString& partName);
  XmlDocument(const XmlDocument&) = delete;
  XmlDocument& operator=(const XmlDocument&) = delete;

  const XmlElement& root() const { return *mRoot; }

private:
  std::deque<XmlElement> mElements;
  XmlElement* mRoot = nullptr;
};

namespace XmlHelper {

// The first child element with this name, or nullptr.
const XmlElement* FindNode(const XmlElement& node, QStringView name);
// The text of an element; empty for nullptr.
QString NodeValue(const XmlElement* node);

}  // namespace XmlHelper

}  // namespace ExcelReader
