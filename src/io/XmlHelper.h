#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringView>
#include <QXmlStreamReader>
#include <deque>
#include <functional>
#include <optional>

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

// A part read with QXmlStreamReader as it inflates, element by element, so that a part is
// never held whole: the sheets and the shared strings, which grow with the data, are read
// straight from it, the small parts through an XmlDocument built from it. External entities
// are never resolved (a reference to one reads as nothing), and internal ones expand within
// Qt's limit. Every fault raises WorkbookFault naming the part and the line.
class XmlStream {
public:
  static constexpr int kDepthLimit = 256;

  enum class Token { Start, End, Text, EndOfDocument };
  // The next piece of the part's text; empty once there is no more.
  using Source = std::function<QByteArray()>;

  XmlStream(Source source, QString partName);
  XmlStream(const XmlStream&) = delete;
  XmlStream& operator=(const XmlStream&) = delete;

  // The next start of an element, end of an element or piece of text. Raises WorkbookFault
  // when the text is not well-formed (an undeclared entity, or one that expands past Qt's
  // limit, included) or nests deeper than kDepthLimit.
  Token read();
  // Moves to the next start of an element that is a child of the element open at `depth`,
  // passing over whatever else comes first; false once that element has ended.
  bool nextChild(int depth);
  // Reads on to the end of the document, so that what follows the root is checked too.
  void finish();

  // The number of elements open, counting the one just started: 1 at the document's root.
  int depth() const { return mDepth; }
  // Of the element just started or ended: whether it has this name (prefix and letter case
  // ignored), and its attributes as XmlElement::attribute reads them.
  bool is(QStringView name) const;
  QString attribute(QStringView name) const;
  // The same without a copy: valid until the next read.
  QStringView attributeView(QStringView name) const;
  // The element just started, without its children and text.
  XmlElement element() const;
  // The text just read.
  QStringView text() const { return mReader.text(); }
  // Reads on to the end of the element just started: its own text, as XmlElement::text holds it.
  QString readText();

  const QString& partName() const { return mPartName; }
  [[noreturn]] void fail(const QString& problem) const;

private:
  QXmlStreamReader mReader;
  // The attributes of the element just started, taken from the reader once rather than for each
  // one asked for (each taking copies the list), and let go before the reader reads on, so that
  // it fills its own list again in place.
  mutable std::optional<QXmlStreamAttributes> mAttributes;
  Source mSource;
  QString mPartName;
  int mDepth = 0;
  bool mRootSeen = false;
};

// A small part held whole as a tree of elements.
class XmlDocument {
public:
  // More than any part that is read whole holds: Excel writes at most 64,000 cell formats
  // and 65,530 links to a sheet.
  static constexpr qint64 kElementLimit = 250'000;

  // The whole document of the stream, `eachElement` called as each element starts (it may raise
  // to end the reading). Raises WorkbookFault as the stream does, and when the document holds
  // more than kElementLimit elements.
  explicit XmlDocument(XmlStream& stream, const std::function<void()>& eachElement = {});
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
