/*
 * Feeds a part's bytes to a QXmlStreamReader piece by piece and offers the result as tokens or,
 * for small parts, as a linked tree. XmlStream::read is the one place that fetches bytes and
 * changes the depth; nextChild, finish and readText loop over it, and XmlDocument drives it to the
 * end of the document. The depth changes before a token is returned, so a Start counts its own
 * element and an End no longer does, which the depth comparisons below rely on.
 */
#include "io/XmlHelper.h"

#include <QLocale>
#include <string_view>
#include <unordered_map>

#include "io/WorkbookFault.h"

namespace ExcelReader {

namespace {

// The result is a view into the argument, so it lives no longer than the text behind it: "r:id"
// gives "id", and a name without a colon comes back whole.
QStringView localPart(QStringView name) {
  // By hand: the names are a few letters long, and every element and attribute passes here.
  for (qsizetype i = 0; i < name.size(); ++i)
    if (name[i] == u':') return name.mid(i + 1);
  return name;
}

// Case folding here maps one character to one, so texts of different lengths never match: most
// names asked for are told apart by that alone.
bool sameText(QStringView a, QStringView b) { return a.size() == b.size() && a.compare(b, Qt::CaseInsensitive) == 0; }

// Empty text counts as blank too.
bool isBlank(QStringView text) {
  for (QChar c : text)
    if (!c.isSpace()) return false;
  return true;
}

// One shared copy of each name, so that a million "c" elements hold one string between them.
class NameTable {
public:
  QString intern(QStringView name) {
    // This key views the caller's characters and serves the lookup alone; it must not be stored,
    // since those characters may be gone after the call.
    const std::u16string_view key(reinterpret_cast<const char16_t*>(name.utf16()), size_t(name.size()));
    if (const auto found = mNames.find(key); found != mNames.end()) return found->second;
    const QString stored = name.toString();
    // The key views the characters of the QString stored beside it. QString copies share one
    // buffer, so the view holds as long as the entry's value is not modified.
    mNames.emplace(std::u16string_view(reinterpret_cast<const char16_t*>(stored.utf16()), size_t(stored.size())), stored);
    return stored;
  }

private:
  std::unordered_map<std::u16string_view, QString> mNames;
};

// Whether an attribute, named `name` with or without a namespace prefix, is the one `wanted`
// names: "r:id" asks for a prefixed id, "val" for an unprefixed val, letter case aside.
bool isWantedAttribute(bool prefixed, QStringView name, QStringView wanted) {
  // A local part shorter than the whole means a prefix was asked for: "r:id" has 4 characters
  // against 2. Which prefix it is does not matter, so "x:id" answers "r:id" as well.
  const QStringView local = localPart(wanted);
  return prefixed == (local.size() != wanted.size()) && sameText(name, local);
}

}  // namespace

bool XmlElement::is(QStringView wanted) const { return sameText(name, localPart(wanted)); }

QString XmlElement::attribute(QStringView wanted) const {
  for (const XmlAttribute& attribute : attributes)
    if (isWantedAttribute(attribute.prefixed, attribute.name, wanted)) return attribute.value;
  return {};
}

// Nothing is fetched yet: the first read finds the reader without data and asks the source then.
XmlStream::XmlStream(Source source, QString partName) : mSource(std::move(source)), mPartName(std::move(partName)) {}

void XmlStream::fail(const QString& problem) const {
  throw WorkbookFault(QStringLiteral("%1 %2 (line %3).").arg(mPartName, problem).arg(mReader.lineNumber()));
}

XmlStream::Token XmlStream::read() {
  // The cached list belongs to the token before; kept, it would answer for the wrong element.
  mAttributes.reset();
  for (;;) {
    switch (mReader.readNext()) {
      case QXmlStreamReader::StartElement:
        // Tested before the count rises, so 256 open elements pass and the 257th fails.
        if (mDepth >= kDepthLimit) fail(QStringLiteral("nests its elements more than %1 deep").arg(kDepthLimit));
        ++mDepth;
        mRootSeen = true;
        return Token::Start;
      case QXmlStreamReader::EndElement:
        --mDepth;
        return Token::End;
      case QXmlStreamReader::Characters:
        return Token::Text;
      case QXmlStreamReader::EndDocument:
        return Token::EndOfDocument;
      case QXmlStreamReader::Invalid:
        // Running out of data is the one error the reader recovers from: after addData, the next
        // readNext resumes where it stopped. Other errors go straight to the failure below.
        if (mReader.error() == QXmlStreamReader::PrematureEndOfDocumentError) {
          if (const QByteArray more = mSource(); !more.isEmpty()) {
            mReader.addData(more);
            continue;
          }
          // Fed piece by piece, the reader cannot tell the last piece: a closed root ends it.
          if (mRootSeen && mDepth == 0) return Token::EndOfDocument;
        }
        fail(QStringLiteral("is not well-formed XML"));
      default:  // comments, processing instructions, the declaration, any DTD, unread external entities
        break;
    }
  }
}

// With `depth` 2, a Start at 3 is a child, one at 4 is a grandchild and is passed over, and an End
// that leaves 1 closes the parent itself. A caller may therefore leave a child half read before
// asking for the next.
bool XmlStream::nextChild(int depth) {
  for (;;) {
    switch (read()) {
      case Token::Start:
        if (mDepth == depth + 1) return true;
        break;
      case Token::End:
        if (mDepth < depth) return false;
        break;
      case Token::Text:
        break;
      case Token::EndOfDocument:
        return false;
    }
  }
}

void XmlStream::finish() {
  while (read() != Token::EndOfDocument) {
  }
}

bool XmlStream::is(QStringView wanted) const { return sameText(mReader.name(), localPart(wanted)); }

QString XmlStream::attribute(QStringView wanted) const { return attributeView(wanted).toString(); }

QStringView XmlStream::attributeView(QStringView wanted) const {
  // Filled at the first question after a read and shared by later ones, which is why the member is
  // mutable.
  if (!mAttributes) mAttributes = mReader.attributes();
  const QStringView local = localPart(wanted);
  const bool prefixed = local.size() != wanted.size();
  for (const QXmlStreamAttribute& attribute : *mAttributes)
    if (attribute.prefix().isEmpty() != prefixed && sameText(attribute.name(), local)) return attribute.value();
  return {};
}

// Copies everything out of the reader, so the result outlives the next read; it must be taken
// before that read.
XmlElement XmlStream::element() const {
  XmlElement element;
  element.name = mReader.name().toString();
  if (!mAttributes) mAttributes = mReader.attributes();
  element.attributes.reserve(mAttributes->size());
  for (const QXmlStreamAttribute& attribute : *mAttributes)
    element.attributes.append({attribute.name().toString(), attribute.value().toString(), !attribute.prefix().isEmpty()});
  return element;
}

QString XmlStream::readText() {
  const int depth = mDepth;
  QString text;
  bool children = false;
  for (;;) {
    switch (read()) {
      case Token::Start:
        children = true;
        break;
      case Token::Text:
        // Text inside child elements lies deeper and is left out: "<t>a<b>c</b>d</t>" gives "ad".
        if (mDepth == depth) text += mReader.text();
        break;
      case Token::End:
        if (mDepth < depth) return children && isBlank(text) ? QString() : text;
        break;
      case Token::EndOfDocument:
        // While the element is open, a missing end tag already fails in read; this ends a call
        // made with no element open.
        fail(QStringLiteral("is not well-formed XML"));
    }
  }
}

// Builds the tree in one pass, with `open` as the stack of elements not yet ended. The pointers in
// it and in the tree stay valid because a deque does not move its elements when it grows at the
// end.
XmlDocument::XmlDocument(XmlStream& stream, const std::function<void()>& eachElement) {
  NameTable names;
  QList<XmlElement*> open;
  for (XmlStream::Token token = stream.read(); token != XmlStream::Token::EndOfDocument; token = stream.read()) {
    switch (token) {
      case XmlStream::Token::Start: {
        if (qint64(mElements.size()) >= kElementLimit)
          stream.fail(QStringLiteral("holds more than %1 elements, more than a part of its kind may hold here")
                          .arg(QLocale(QLocale::English).toString(kElementLimit)));
        if (eachElement) eachElement();
        XmlElement& element = mElements.emplace_back(stream.element());
        // Swaps the element's own copy of the name for the shared one, which frees the copy.
        element.name = names.intern(element.name);
        for (XmlAttribute& attribute : element.attributes) attribute.name = names.intern(attribute.name);
        if (open.isEmpty()) {
          mRoot = &element;
        } else {
          // The last-child pointer makes appending constant in time: of children a, b and c, the
          // first goes into mFirstChild, b into a's mNext and c into b's.
          XmlElement* parent = open.last();
          (parent->mLastChild ? parent->mLastChild->mNext : parent->mFirstChild) = &element;
          parent->mLastChild = &element;
        }
        open.append(&element);
        break;
      }
      case XmlStream::Token::End: {
        XmlElement* element = open.takeLast();
        // Only at the end is it known whether the element has children, so indentation between
        // them is dropped here and not as it arrives.
        if (element->mFirstChild && isBlank(element->text)) element->text.clear();
        break;
      }
      case XmlStream::Token::Text:
        // Pieces before, between and after children join into one text; text outside the root is
        // dropped.
        if (!open.isEmpty()) open.last()->text += stream.text();
        break;
      case XmlStream::Token::EndOfDocument:
        break;
    }
  }
  // root() dereferences mRoot, so construction must not finish without one.
  if (!mRoot) stream.fail(QStringLiteral("holds no XML element"));
}

namespace XmlHelper {

// Looks at direct children only, in document order. The nullptr for a missing child can go
// straight into NodeValue.
const XmlElement* FindNode(const XmlElement& node, QStringView name) {
  for (const XmlElement& child : node.children())
    if (child.is(name)) return &child;
  return nullptr;
}

QString NodeValue(const XmlElement* node) { return node ? node->text : QString(); }

}  // namespace XmlHelper

}  // namespace ExcelReader
