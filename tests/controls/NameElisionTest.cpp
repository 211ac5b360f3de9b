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

// Names of one family that share their start and their end and differ in the middle, and
// addresses of two hosts of one domain, stay apart at widths that cut them, each within its width.
TEST_F(NameElisionTest, NamesThatDifferInTheMiddleAndAddressesThatDifferInTheHostStayApart) {
  const QFontMetricsF metrics(QFont("Arial", 12));
  const struct {
    QString first, second;
    QString kept;  // what each cut keeps of the first
  } cases[] = {
      {"Orange Warm Process Coated 1001", "Orange Warm Process Coated Extra Bright Gloss Varnish 1001", " Coated 1001"},
      {"https://press1.example.com:8443", "https://press2.example.com:8443", "press1"},
      {"press1.example.com:8443", "press2.example.com:8443", "press1"},
      {"pressroom-a.north.example.com:8443", "pressroom-a.south.example.com:8443", "north"},
      {"https://10.0.4.21:8443", "https://10.0.4.22:8443", ".21"},
  };
  for (const auto& c : cases) {
    for (const QString& wide : {QStringLiteral("Orange W… 1001"), QStringLiteral("Orange Warm Process… 1001")}) {
      const double width = metrics.horizontalAdvance(wide);
      const QString first = NameElision::tellApart(c.first, metrics, width);
      const QString second = NameElision::tellApart(c.second, metrics, width);
      SCOPED_TRACE((first + " | " + second).toStdString());
      EXPECT_NE(first, second);
      EXPECT_TRUE(first.contains(c.kept));
      EXPECT_LE(metrics.horizontalAdvance(first), width);
      EXPECT_LE(metrics.horizontalAdvance(second), width);
    }
  }
  // An address keeps its port while its host's first label fits beside it.
  const double roomy = metrics.horizontalAdvance("press1.exam…:8443");
  EXPECT_EQ(NameElision::tellApart("https://press1.example.com:8443", metrics, roomy), "press1.exam…:8443");
}
