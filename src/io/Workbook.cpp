/*
 * Builds a whole workbook in memory from the parts of a zip package. Open creates the package, the
 * workbook and one cell budget, then ReadPackage fills the tables that the sheets share before it
 * reads the sheets themselves. Cell formats, fills and shared strings are found by their position
 * in the file, so the readers keep one entry for each element, even for one they cannot represent.
 * A WorkbookFault raised on the way ends the reading and leaves Open as an IOException.
 */
#include "io/Workbook.h"

#include <QFileInfo>
#include <QLocale>
#include <new>

#include "io/ExcelUtilities.h"
#include "io/IoSettings.h"
#include "io/WorkbookFault.h"
#include "io/WorkbookParts.h"
#include "io/Worksheet.h"
#include "io/ZipPackage.h"
#include "platform/Errors.h"

namespace ExcelReader {

using namespace ExcelUtilities;
using XmlHelper::FindNode;

namespace {

// These parts are opened under fixed names; only the sheet parts are found through the workbook's
// relationships.
const QString kThemePart = QStringLiteral("xl/theme/theme1.xml");
const QString kSharedStringsPart = QStringLiteral("xl/sharedStrings.xml");
const QString kStylesPart = QStringLiteral("xl/styles.xml");
const QString kWorkbookPart = QStringLiteral("xl/workbook.xml");

// Gives access by position to children that are otherwise walked in order. The pointers lead into
// the parsed document, so the list must not outlive it. A null parent gives an empty list, against
// which no identifier finds an element.
QList<const XmlElement*> childList(const XmlElement* parent) {
  QList<const XmlElement*> list;
  if (parent)
    for (const XmlElement& child : parent->children()) list.append(&child);
  return list;
}

// The element of a list that an "...Id" attribute selects; nullptr past the end or when the
// attribute is absent. An identifier below zero is a fault of the styles part.
const XmlElement* selected(const QList<const XmlElement*>& list, const QString& id, const char* what,
                           qsizetype formatPosition) {
  if (id.isEmpty()) return nullptr;
  const qint64 index = Truncated(Number(id));
  if (index < 0)
    throw WorkbookFault(QStringLiteral("%1 gives cell format %2 the %3 %4, which does not exist.")
                            .arg(kStylesPart)
                            .arg(formatPosition)
                            .arg(QLatin1String(what), id));
  // With three fonts, identifier 2 selects the last one, while 3 yields nullptr and the caller
  // leaves the format's defaults in place.
  return index < list.size() ? list[index] : nullptr;
}

// Values is deduced from the fallback alone, because the nested braces of the table give the
// compiler nothing to deduce from. The first name that matches wins, whatever its case.
template <typename Values>
Values valueByName(const QString& text, std::initializer_list<std::pair<const char*, Values>> table, Values fallback) {
  for (const auto& [name, value] : table)
    if (text.compare(QLatin1String(name), Qt::CaseInsensitive) == 0) return value;
  // Reached for an absent attribute as well as for a name outside the table, so callers cannot
  // tell the two apart.
  return fallback;
}

// An unknown pattern name counts as no pattern rather than as a fault.
Fill::PatternValues patternByName(const QString& text) {
  using P = Fill::PatternValues;
  return valueByName(text,
                     {{"none", P::None}, {"solid", P::Solid}, {"mediumGray", P::MediumGray}, {"darkGray", P::DarkGray},
                      {"lightGray", P::LightGray}, {"darkHorizontal", P::DarkHorizontal},
                      {"darkVertical", P::DarkVertical}, {"darkDown", P::DarkDown}, {"darkUp", P::DarkUp},
                      {"darkGrid", P::DarkGrid}, {"darkTrellis", P::DarkTrellis},
                      {"lightHorizontal", P::LightHorizontal}, {"lightVertical", P::LightVertical},
                      {"lightDown", P::LightDown}, {"lightUp", P::LightUp}, {"lightGrid", P::LightGrid},
                      {"lightTrellis", P::LightTrellis}, {"gray125", P::Gray125}, {"gray0625", P::Gray0625}},
                     P::None);
}

// Runs only for formats that set applyAlignment; the others keep the alignment that a new Format
// starts with.
void readAlignment(const XmlElement& alignment, Format& format) {
  using H = Format::HorizontalAlignmentValues;
  using V = Format::VerticalAlignmentValues;
  format.HorizontalAlignment = valueByName(alignment.attribute(u"horizontal"),
                                           {{"left", H::Left}, {"center", H::Center}, {"right", H::Right},
                                            {"fill", H::Fill}, {"justify", H::Justify},
                                            {"centerContinuous", H::CenterContinuous},
                                            {"distributed", H::Distributed}},
                                           H::General);
  // An indent is taken over only beside an edge to count from; with any other alignment the
  // attribute is ignored. This test needs the horizontal alignment set just above.
  if (format.HorizontalAlignment == H::Left || format.HorizontalAlignment == H::Right)
    format.Indent = quint16(Truncated(Number(alignment.attribute(u"indent"))));
  format.VerticalAlignment = valueByName(alignment.attribute(u"vertical"),
                                         {{"top", V::Top}, {"bottom", V::Bottom}, {"center", V::Center},
                                          {"justify", V::Justify}, {"distributed", V::Distributed}},
                                         V::Unspecified);
  format.AlignmentWrapText = IsTrue(alignment.attribute(u"wrapText"));
  // An absent rotation leaves the field as Format initialises it, instead of passing an empty text
  // through Number.
  if (const QString rotation = alignment.attribute(u"textRotation"); !rotation.isEmpty())
    format.AlignmentTextRotation = qint16(Truncated(Number(rotation)));
}

// Overwrites just the properties that the font element lists. Bold, italic and underline go
// through FlagElementOn, so a bare "b" element switches bold on, and an underline of "none" stays
// off while any style of line counts as underlined.
void readFont(const XmlElement& font, Format& format, const QList<QColor>& themeColors) {
  for (const XmlElement& property : font.children()) {
    if (property.is(u"b"))
      format.FontBold = FlagElementOn(property);
    else if (property.is(u"i"))
      format.FontItalic = FlagElementOn(property);
    else if (property.is(u"u"))
      format.FontUnderline = FlagElementOn(property);
    else if (property.is(u"sz"))
      format.FontSize = float(Number(property.attribute(u"val")));
    else if (property.is(u"name"))
      format.FontName = property.attribute(u"val");
    else if (property.is(u"color"))
      format.ForegroundColor = ColorFromNode(property, themeColors);
  }
}

}  // namespace

// Stands in for a fill that is not a pattern, so that the fills after it keep their positions.
std::shared_ptr<Fill> Fill::Unsupported() {
  auto fill = std::make_shared<Fill>();
  fill->IsSupported = false;
  return fill;
}

// Both pointers are const and set here once, so the readers and accessors use them without a null
// check. All sides without a line share the one mNoBorder object.
Workbook::Workbook()
    : mNoBorder(std::make_shared<Border>(Border::BorderStyleValues::None)), mTables(std::make_shared<SharedTables>()) {}

std::shared_ptr<Workbook> Workbook::Open(const QString& path) {
  if (path.isEmpty()) return nullptr;
  try {
    ZipPackage package(path);
    // The constructor is private, which rules out std::make_shared. The shared_ptr must exist
    // before ReadPackage runs, because Read calls shared_from_this, which throws while no
    // shared_ptr owns the object.
    std::shared_ptr<Workbook> workbook(new Workbook);
    // One budget serves all parts, so the limit holds for their sum and not for each part.
    CellBudget budget(IoSettings::workbookCellLimit());
    workbook->ReadPackage(package, budget);
    return workbook;
  } catch (const WorkbookFault& fault) {
    // Only the file name goes into the message, without its folders.
    throw IOException(QStringLiteral("The workbook \"%1\" could not be read: %2")
                          .arg(QFileInfo(path).fileName(), fault.problem()));
  } catch (const std::bad_alloc&) {
    // Whatever the bounds let through, a computer short of memory may still not hold it; what was
    // read so far is given back as the exception leaves, and the caller sees a refusal like any other.
    throw IOException(QStringLiteral("The workbook \"%1\" could not be read: it needs more memory than this computer "
                                     "could give it now. Close other programs and open it again, or split its data "
                                     "over smaller workbooks.")
                          .arg(QFileInfo(path).fileName()));
  }
}

std::shared_ptr<Worksheet> Workbook::Worksheet(quint32 position) const {
  // The position is unsigned, so a caller's -1 arrives as a huge number and gives nullptr too.
  return position < quint32(mWorksheets.size()) ? mWorksheets[position] : nullptr;
}

const QList<QColor>& Workbook::ThemeColors() const { return mTables->themeColors; }
const QList<std::shared_ptr<const Format>>& Workbook::Styles() const { return mTables->styles; }
const QStringList& Workbook::SharedStrings() const { return mTables->strings; }
bool Workbook::Date1904() const { return mTables->date1904; }

// A part that the package lacks makes OpenPart or LoadPart return nullptr, and its step is
// skipped: a workbook without shared strings or styles still opens, with those tables left as they
// were.
void Workbook::ReadPackage(ZipPackage& package, CellBudget& budget) {
  // Theme colours first, for the colours of styles and runs; strings and formats before any
  // sheet; the relationships before the sheet list that they resolve.
  if (const auto theme = LoadPart(package, kThemePart, budget)) ReadThemes(theme->root());
  // The strings are streamed item by item, whereas theme, styles and workbook are held as element
  // trees while they are read.
  if (const auto strings = OpenPart(package, kSharedStringsPart)) ReadSharedStrings(*strings, budget);
  if (const auto styles = LoadPart(package, kStylesPart, budget)) ReadStyles(styles->root());
  mDocumentRelationships = ReadRelationships(package, RelationshipsPartName(kWorkbookPart), budget);
  // This call reads the sheets as well, so it has to stay last.
  if (const auto workbook = LoadPart(package, kWorkbookPart, budget)) Read(workbook->root(), package, budget);
}

void Workbook::ReadThemes(const XmlElement& root) {
  const XmlElement* elements = FindNode(root, u"a:themeElements");
  if (!elements) return;
  const XmlElement* scheme = FindNode(*elements, u"a:clrScheme");
  if (!scheme) throw WorkbookFault(QStringLiteral("%1 has theme elements without a colour scheme.").arg(kThemePart));
  // Counts the entries of the file, not the slots of the table. In the usual order dk1 comes first
  // but goes to slot 1, and lt1 second but to slot 0; from the fifth entry on, position and slot
  // agree.
  int position = 0;
  for (const XmlElement& entry : scheme->children()) {
    // The dark and light colours come dark first in the file but light first in the table.
    const int index = entry.is(u"dk1") ? 1 : entry.is(u"lt1") ? 0 : entry.is(u"dk2") ? 3 : entry.is(u"lt2") ? 2 : position;
    const XmlElement* colour = entry.firstChild();
    if (!colour)
      throw WorkbookFault(QStringLiteral("%1 names the theme colour %2 without giving it.").arg(kThemePart, entry.name));
    // A system colour carries a name such as "windowText" in "val" and its hex digits in
    // "lastClr", so "lastClr" is tried first. A plain RGB colour has just "val".
    QString text = colour->attribute(u"lastClr");
    if (text.isEmpty()) text = colour->attribute(u"val");
    // The digits are RRGGBB without alpha, hence the offsets 0, 2 and 4; the "rgb" attribute in
    // ColorFromNode starts with alpha and is read two digits further on.
    mTables->themeColors[index] = QColor(HexByte(text, 0), HexByte(text, 2), HexByte(text, 4));
    // The table is written by index and not appended to, so the loop must end before the position
    // reaches kThemeSlots.
    if (++position == SharedTables::kThemeSlots) break;
  }
}

void Workbook::ReadSharedStrings(XmlStream& stream, CellBudget& budget) {
  // Depth 0 steps onto the root element, depth 1 onto each string item below it.
  if (stream.nextChild(0))
    while (stream.nextChild(1)) {
      // Each shared text is kept as long as the workbook, as a cell's value is, so it counts as one.
      budget.take(kSharedStringsPart);
      RichText string = ReadStringItem(stream, mTables->themeColors, budget, kSharedStringsPart);
      // The key is the position that the text is about to take, so this must come before the
      // append: runs of the third text go under 2. Plain texts get no entry.
      if (string.rich) mTables->runs.insert(mTables->strings.size(), string.runs);
      mTables->strings.append(string.text);
    }
  stream.finish();
}

void Workbook::ReadStyleFills(const XmlElement* fills) {
  if (!fills) return;
  for (const XmlElement& element : fills->children()) {
    const XmlElement* kind = element.firstChild();
    // Covers gradient fills, which Fill has no fields for.
    if (kind && !kind->is(u"patternFill")) {
      mFills.append(Fill::Unsupported());
      continue;
    }
    // A fill element without a child is an empty pattern fill, so that later fills keep the
    // positions that cell formats count.
    auto fill = std::make_shared<Fill>();
    if (kind) {
      fill->Pattern = patternByName(kind->attribute(u"patternType"));
      for (const XmlElement& colour : kind->children()) {
        if (colour.is(u"fgColor")) {
          // The flag tells a colour given in the file from the default that a new Fill holds.
          fill->HasForegroundColor = true;
          fill->ForegroundColor = ColorFromNode(colour, mTables->themeColors);
        } else if (colour.is(u"bgColor")) {
          fill->HasBackgroundColor = true;
          fill->BackgroundColor = ColorFromNode(colour, mTables->themeColors);
        }
      }
    }
    mFills.append(fill);
  }
}

// Resolves the indirection of the styles part: each cell format names its fill, font and border by
// position, and the result is one Format per entry with those values copied or shared into it.
// Cells then need just the position of their format.
void Workbook::ReadStyles(const XmlElement& root) {
  // Comes first because the formats below take their pointers from mFills.
  ReadStyleFills(FindNode(root, u"fills"));
  QHash<QString, QString> formatCodes;
  if (const XmlElement* numberFormats = FindNode(root, u"numFmts"))
    for (const XmlElement& numberFormat : numberFormats->children())
      formatCodes.insert(numberFormat.attribute(u"numFmtId"), numberFormat.attribute(u"formatCode"));
  const XmlElement* cellFormats = FindNode(root, u"cellXfs");
  // Without cell formats nothing refers to fonts, borders or number formats, so they are not
  // collected.
  if (!cellFormats) return;
  const QList<const XmlElement*> fonts = childList(FindNode(root, u"fonts"));
  const QList<const XmlElement*> borders = childList(FindNode(root, u"borders"));

  for (const XmlElement& entry : cellFormats->children()) {
    // The size before the append is the zero-based position of this format, which the fault
    // messages name.
    const qsizetype position = mTables->styles.size();
    auto format = std::make_shared<Format>();
    format->ApplyNumberFormat = IsTrue(entry.attribute(u"applyNumberFormat"));
    format->NumberFormatID = quint16(Truncated(Number(entry.attribute(u"numFmtId"))));
    // The codes are keyed by the identifier's text, so the number is turned back into text: 164
    // looks up "164". An identifier that the part does not define, as is usual for the built-in
    // formats, gives an empty code.
    format->FormatCode = formatCodes.value(QString::number(format->NumberFormatID));
    format->ApplyFont = IsTrue(entry.attribute(u"applyFont"));
    format->ApplyBorder = IsTrue(entry.attribute(u"applyBorder"));
    format->ApplyAlignment = IsTrue(entry.attribute(u"applyAlignment"));

    // Unlike font, border and alignment, the fill is taken whether or not an apply attribute is
    // set. A negative position raises a fault, one past the end leaves the format without a fill
    // from the list.
    if (const QString fillId = entry.attribute(u"fillId"); !fillId.isEmpty()) {
      const qint64 index = Truncated(Number(fillId));
      if (index < 0)
        throw WorkbookFault(QStringLiteral("%1 gives cell format %2 the fill %3, which does not exist.")
                                .arg(kStylesPart)
                                .arg(position)
                                .arg(fillId));
      if (index < mFills.size()) format->Fill = mFills[index];
    }
    if (format->ApplyAlignment)
      if (const XmlElement* alignment = FindNode(entry, u"alignment")) readAlignment(*alignment, *format);
    if (format->ApplyFont)
      if (const XmlElement* font = selected(fonts, entry.attribute(u"fontId"), "font", position))
        readFont(*font, *format, mTables->themeColors);
    // Without applyBorder every side points to the shared mNoBorder. With it, a side that the
    // border element leaves out keeps what a new Format holds, so the two cases need not give the
    // same pointers.
    if (!format->ApplyBorder) {
      format->BorderLeft = format->BorderRight = format->BorderTop = format->BorderBottom = format->BorderDiagonal =
          mNoBorder;
    } else if (const XmlElement* border = selected(borders, entry.attribute(u"borderId"), "border", position)) {
      for (const XmlElement& side : border->children()) {
        if (side.is(u"left"))
          format->BorderLeft = ParseBorderNode(side);
        else if (side.is(u"right"))
          format->BorderRight = ParseBorderNode(side);
        else if (side.is(u"top"))
          format->BorderTop = ParseBorderNode(side);
        else if (side.is(u"bottom"))
          format->BorderBottom = ParseBorderNode(side);
        else if (side.is(u"diagonal"))
          format->BorderDiagonal = ParseBorderNode(side);
      }
    }
    mTables->styles.append(format);
  }
}

// Returns the shared mNoBorder for an absent style or "none", without looking at a colour. An
// unknown style name becomes a thin line, so that the side still shows one.
std::shared_ptr<const Border> Workbook::ParseBorderNode(const XmlElement& side) const {
  using S = Border::BorderStyleValues;
  const QString styleName = side.attribute(u"style");
  if (styleName.isEmpty() || styleName.compare(QLatin1String("none"), Qt::CaseInsensitive) == 0) return mNoBorder;
  auto border = std::make_shared<Border>(valueByName(
      styleName,
      {{"thick", S::Thick}, {"thin", S::Thin}, {"medium", S::Medium}, {"hair", S::Hair}, {"double", S::Double},
       {"dotted", S::Dotted}, {"dashed", S::Dashed}, {"mediumDashed", S::MediumDashed}, {"dashDot", S::DashDot},
       {"dashDotDot", S::DashDotDot}, {"mediumDashDot", S::MediumDashDot}, {"mediumDashDotDot", S::MediumDashDotDot},
       {"slantDashDot", S::SlantDashDot}},
      S::Thin));
  // An automatic colour is black and takes precedence over any theme, rgb or indexed attribute on
  // the same element.
  for (const XmlElement& colour : side.children())
    if (colour.is(u"color"))
      border->BorderColor = IsTrue(colour.attribute(u"auto")) ? QColor(Qt::black)
                                                                 : ColorFromNode(colour, mTables->themeColors);
  return border;
}

void Workbook::Read(const XmlElement& root, ZipPackage& package, CellBudget& budget) {
  // Has to be known before the sheets are read, since they receive mTables and with it the base of
  // their serial dates.
  if (const XmlElement* properties = FindNode(root, u"workbookPr"))
    mTables->date1904 = IsTrue(properties->attribute(u"date1904"));
  if (const XmlElement* names = FindNode(root, u"definedNames")) ReadDefinedNames(*names);
  const XmlElement* sheets = FindNode(root, u"sheets");
  if (!sheets) return;
  // A part is read once however often the list names it: a list of one sheet part named some
  // hundred thousand times would otherwise read it as often. Each listed sheet costs a sheet of
  // its own all the same, so each counts toward the cells, and the list is bounded.
  QHash<QString, std::shared_ptr<ExcelReader::Worksheet>> readParts;  // by case-folded part name
  // Counts every entry, also those skipped below: entry 4096 is still accepted, entry 4097 raises
  // the fault.
  qint64 listed = 0;
  for (const XmlElement& sheet : sheets->children()) {
    if (++listed > kSheetLimit)
      throw WorkbookFault(QStringLiteral("%1 lists more than %2 sheets, more than a workbook may hold here.")
                              .arg(kWorkbookPart, QLocale(QLocale::English).toString(kSheetLimit)));
    const QString name = sheet.attribute(u"name");
    // Taken before the relationship is looked up, so skipped entries and repeated parts use up the
    // budget too.
    budget.take(QStringLiteral("the sheet \"%1\"").arg(name));
    // A sheet whose relationship is missing is skipped, as is one whose target leaves the package.
    const auto relationship = mDocumentRelationships.constFind(sheet.attribute(u"r:id").toCaseFolded());
    if (relationship == mDocumentRelationships.constEnd()) continue;
    // Targets are relative to the workbook part: "worksheets/sheet1.xml" becomes
    // "xl/worksheets/sheet1.xml".
    const QString part = ResolveTarget(kWorkbookPart, relationship->Target);
    if (part.isEmpty()) continue;
    const auto read = readParts.constFind(part.toCaseFolded());
    if (read != readParts.constEnd()) {
      // The sheet read earlier serves as the source, and only the name comes from this entry.
      mWorksheets.append(ExcelReader::Worksheet::Renamed(**read, name));
      continue;
    }
    mWorksheets.append(ExcelReader::Worksheet::Read(shared_from_this(), name, package, mTables, part, budget));
    // The key is folded just as in the lookup above, so spellings of one part name that differ in
    // case share a single reading.
    readParts.insert(part.toCaseFolded(), mWorksheets.last());
  }
}

void Workbook::ReadDefinedNames(const XmlElement& definedNames) {
  for (const XmlElement& element : definedNames.children()) {
    ExcelReader::DefinedName name;
    name.Name = element.attribute(u"name");
    name.RawReference = element.text;
    const QString& raw = name.RawReference;
    if (!raw.startsWith(u'\'')) {
      // The sheet name ends at the first "!". Without one, the whole text becomes the name and no
      // reference remains.
      name.Worksheet = raw.left(raw.indexOf(u'!') < 0 ? raw.size() : raw.indexOf(u'!'));
    } else {
      // A quoted sheet name; a doubled quote stands for one.
      for (qsizetype i = 1; i < raw.size(); ++i) {
        if (raw[i] != u'\'') {
          name.Worksheet += raw[i];
        } else if (i + 1 < raw.size() && raw[i + 1] == u'\'') {
          // The first quote of a pair is kept and the second stepped over: 'It''s' gives It's. A
          // single quote ends the name.
          name.Worksheet += u'\'';
          ++i;
        } else {
          break;
        }
      }
    }
    // Only the fields after the first "$" of each corner count, so the quotes and "!" that stay
    // in front of a quoted sheet's reference play no part.
    const qsizetype referenceLength = raw.size() - name.Worksheet.size() - 1;
    // For 'My Sheet'!$A$1 the raw text has 15 characters and the name 8, so the last 6 remain:
    // '!$A$1. Split at "$", its fields are '!, A and 1, and the leading field is ignored.
    const QStringList corners = (referenceLength > 0 ? raw.right(referenceLength) : QString()).split(u':');
    // For $B$3 the fields are an empty text, B and 3, which give column 1 and row 2, zero-based as
    // in Cell. QStringList::value returns an empty text for a field that is not there, where an
    // index would be out of range.
    const auto corner = [](const QString& text, qint64& column, qint64& row) {
      const QStringList fields = text.split(u'$');
      column = ExcelColumnNameToNumber(fields.value(1)) - 1;
      row = Truncated(Number(fields.value(2))) - 1;
    };
    corner(corners.value(0), name.FromColumn, name.FromRow);
    // A reference without a second corner denotes one cell, so both corners are made equal.
    if (corners.value(1).isEmpty()) {
      name.ToColumn = name.FromColumn;
      name.ToRow = name.FromRow;
    } else {
      corner(corners.value(1), name.ToColumn, name.ToRow);
    }
    mDefinedNames.append(name);
  }
}

}  // namespace ExcelReader
