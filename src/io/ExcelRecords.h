#pragma once

#include <QColor>
#include <QString>
#include <memory>

namespace ExcelReader {

class XmlElement;

// One run of a rich string.
struct Run {
  bool Bold = false;
  QString FontName;
  qint64 FontSize = 0;  // whole points
  bool Italic = false;
  QString Text;
  QColor TextColor = Qt::black;
};

// One fill of the style sheet: a pattern fill, or a placeholder for any other kind that keeps
// the positions of the fills after it.
struct Fill {
  enum class PatternValues : qint64 {
    None, Solid, MediumGray, DarkGray, LightGray, DarkHorizontal, DarkVertical, DarkDown, DarkUp, DarkGrid,
    DarkTrellis, LightHorizontal, LightVertical, LightDown, LightUp, LightGrid, LightTrellis, Gray125, Gray0625
  };

  QColor BackgroundColor = Qt::black;
  QColor ForegroundColor = Qt::black;
  bool HasBackgroundColor = false;
  bool HasForegroundColor = false;
  bool IsSupported = true;  // false for the placeholder of a fill that is no pattern fill
  PatternValues Pattern = PatternValues::None;

  static std::shared_ptr<Fill> Unsupported();
};

// One side of a cell's border.
struct Border {
  enum class BorderStyleValues : qint64 {
    None, Thin, Medium, Dashed, Dotted, Thick, Double, Hair, MediumDashed, DashDot, MediumDashDot, DashDotDot,
    MediumDashDotDot, SlantDashDot
  };

  explicit Border(BorderStyleValues style) : Style(style) {}

  QColor BorderColor = Qt::black;
  BorderStyleValues Style;
};

// One cell format, with its number format, font, fill, borders and alignment resolved.
struct Format {
  enum class HorizontalAlignmentValues : qint64 {
    General, Left, Center, Right, Fill, Justify, CenterContinuous, Distributed
  };
  enum class VerticalAlignmentValues : qint64 { Unspecified, Top, Bottom, Center, Justify, Distributed };

  qint16 AlignmentTextRotation = 0;
  bool AlignmentWrapText = false;
  bool ApplyAlignment = false;
  bool ApplyBorder = false;
  bool ApplyFont = false;
  bool ApplyNumberFormat = false;
  std::shared_ptr<const ExcelReader::Border> BorderBottom;
  std::shared_ptr<const ExcelReader::Border> BorderDiagonal;
  std::shared_ptr<const ExcelReader::Border> BorderLeft;
  std::shared_ptr<const ExcelReader::Border> BorderRight;
  std::shared_ptr<const ExcelReader::Border> BorderTop;
  std::shared_ptr<const ExcelReader::Fill> Fill;
  bool FontBold = false;
  bool FontItalic = false;
  QString FontName;
  float FontSize = 0;
  bool FontUnderline = false;
  QColor ForegroundColor = Qt::black;
  QString FormatCode;
  HorizontalAlignmentValues HorizontalAlignment = HorizontalAlignmentValues::General;
  quint16 Indent = 0;
  quint16 NumberFormatID = 0;
  VerticalAlignmentValues VerticalAlignment = VerticalAlignmentValues::Unspecified;
};

// A defined name with the sheet and zero-based rectangle parsed from its reference; -1 where
// the reference supplies no coordinate (whole columns or rows, constants, formulas).
struct DefinedName {
  qint64 FromColumn = -1;
  qint64 FromRow = -1;
  QString Name;
  QString RawReference;
  qint64 ToColumn = -1;
  qint64 ToRow = -1;
  QString Worksheet;
};

// One relationship of a part, its target as written.
struct Relationship {
  enum class RelationshipType : qint64 { Other, Hyperlink };

  explicit Relationship(const XmlElement& element);

  QString Id;
  QString Target;
  RelationshipType Type = RelationshipType::Other;
};

// One column element of a sheet; its range of columns is not read.
class Column {
public:
  explicit Column(const XmlElement* element = nullptr);
  bool HasCustomWidth() const { return mHasCustomWidth; }
  bool Hidden() const { return mHidden; }
  double Width() const { return mWidth; }

private:
  bool mHasCustomWidth = false;
  bool mHidden = false;
  double mWidth = 0;
};

// One merged area, zero-based corners.
struct CellMergeInfo {
  explicit CellMergeInfo(const QString& reference);

  quint16 FirstColumn = 0;
  quint32 FirstRow = 0;
  quint16 LastColumn = 0;
  quint32 LastRow = 0;
};

struct Hyperlink {
  Hyperlink(QString target, bool isDocumentLink) : IsDocumentLink(isDocumentLink), Target(std::move(target)) {}

  bool IsDocumentLink;  // Target is a place in the workbook rather than a relationship's target
  QString Target;
};

}  // namespace ExcelReader
