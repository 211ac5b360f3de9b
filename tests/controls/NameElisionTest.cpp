// Names too long for their row or cell: cut in the middle, so that names sharing a start stay
// apart, and shown whole as a tooltip.
#include <QFontMetricsF>
#include <QHelpEvent>
#include <QSet>
#include <QToolTip>

#include "controls/AlignedCellDelegate.h"
#include "controls/ListBox.h"
#include "controls/NameElision.h"
#include "support/ControlsTestSupport.h"
#include "support/ReadableTexts.h"

namespace {

const QStringList kOranges = {"Orange 1495 C", "Orange 1505 C", "Orange 151 C", "Orange 1585 C", "Orange 021 C"};

}  // namespace

using NameElisionTest = ControlsTest;

TEST_F(NameElisionTest, ListRowsOfNamesSharingAStartStayApartAndShowWholeAsTooltips) {
  ListBox list;
  for (const QString& name : kOranges) list.addItem(name);
  list.resize(70, 200);
  showAndWait(list);
  ReadableTexts::TextRecorder recorder(list.size());
  list.render(&recorder);
  QSet<QString> drawn;
  for (const ReadableTexts::DrawnText& text : recorder.texts()) drawn.insert(text.text);
  ASSERT_EQ(drawn.size(), kOranges.size()) << QStringList(drawn.values()).join(" | ").toStdString();
  for (const QString& text : drawn) EXPECT_TRUE(text.endsWith("C")) << text.toStdString();

  const QRect first = list.visualItemRect(list.item(1));
  QHelpEvent tip(QEvent::ToolTip, first.center(), list.viewport()->mapToGlobal(first.center()));
  QApplication::sendEvent(list.viewport(), &tip);
  EXPECT_EQ(QToolTip::text(), "Orange 1505 C");
  QToolTip::hideText();
}

// Cut to one width, the names stay apart; each keeps its start and its end, and one that fits
// stays whole, in cells as in lists.
TEST_F(NameElisionTest, CutNamesKeepTheirStartAndTheEndThatTellsThemApart) {
  const QFontMetricsF metrics(QFont("Arial", 12));
  const double width = metrics.horizontalAdvance("Orange 1") + 4;
  QSet<QString> shown;
  for (const QString& name : kOranges) {
    const QString cut = AlignedCellDelegate::place(name, CellAlignment::Left, 0, 0, width, metrics).text;
    EXPECT_LE(metrics.horizontalAdvance(cut), width) << cut.toStdString();
    EXPECT_TRUE(cut.startsWith("O") && cut.endsWith(" C") && cut.contains(QChar(0x2026))) << cut.toStdString();
    shown.insert(cut);
  }
  EXPECT_EQ(shown.size(), kOranges.size());
  EXPECT_EQ(NameElision::tellApart("Cyan", metrics, width), "Cyan");
}
