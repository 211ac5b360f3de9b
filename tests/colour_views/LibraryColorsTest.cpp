// The library colour list: filtering and ordering, its events, and its painted rows.
#include <QLocale>
#include <QPainter>
#include <QPaintEvent>
#include <QScrollBar>
#include <limits>
#include <random>

#include "colour/CMCMYK.h"
#include "colour/T7NCMColorimetry.h"
#include "colour/T7NCMDeltaE.h"
#include "colour/T7NCMScreen.h"
#include "colour/cmSpectral.h"
#include "colour_views/LibraryColors.h"
#include "support/GraphsTestSupport.h"

namespace {

class LibraryColorsTest : public GraphsTest {
protected:
  using Colour = LibraryColors::Colour;

  void SetUp() override {
    GraphsTest::SetUp();
    QObject::connect(&list, &LibraryColors::ShowColor, [this](const Colour& colour) {
      events << QStringLiteral("ShowColor %1").arg(colour ? colour->name : QStringLiteral("none"));
    });
    QObject::connect(&list, &LibraryColors::Updated,
                     [this](qint64 rows) { events << QStringLiteral("Updated %1").arg(rows); });
    list.resize(400, 300);
  }
  void TearDown() override {
    QLocale::setDefault(QLocale::c());
    GraphsTest::TearDown();
  }

  static Colour named(double L, double a, double b, const QString& name, const QString& illuminant = "D50") {
    auto colour = std::make_shared<CMLab>(L, a, b, illuminant, QStringLiteral("2"));
    colour->name = name;
    return colour;
  }
  static QStringList names(const QList<Colour>& colours) {
    QStringList all;
    for (const Colour& colour : colours) all << colour->name;
    return all;
  }
  QStringList takeEvents() { return std::exchange(events, {}); }

  QImage paint(int row) {
    QImage picture(list.viewport()->width(), list.DefaultRowHeight(), QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    lastPainted = list.paintRow(painter, picture.size(), row);
    return picture;
  }

  LibraryColors list;
  QStringList events;
  bool lastPainted = false;
};

TEST_F(LibraryColorsTest, SearchTextFindsNamesAndComments) {
  auto commented = named(50, 0, -30, QStringLiteral("Sky"));
  commented->Comment = QStringLiteral("a light blue");
  const QList<Colour> colours{named(60, 0, -40, QStringLiteral("Light Blue 2")), named(20, 0, -20, "Navy"),
                              nullptr, commented};
  list.AddWIthFilters(QStringLiteral(" BLUE "), nullptr, colours, T7NCM::DeltaETypes::CIE94);
  EXPECT_EQ(names(list.GetAllColors()), QStringList({"Light Blue 2", "Sky"}));
  EXPECT_EQ(list.demethname, "CIE94");
  EXPECT_FALSE(list.HasFilter);
  EXPECT_EQ(list.SelectedRowIndex(), 0);

  list.AddWIthFilters(QStringLiteral("red"), nullptr, colours, T7NCM::DeltaETypes::CIE94);
  EXPECT_EQ(list.RowCount(), 0);
  EXPECT_EQ(list.demethname, "CIE94");

  // Blank text and no reference: every colour in the given order, no method name.
  list.AddWIthFilters(QStringLiteral("  "), nullptr, colours, T7NCM::DeltaETypes::CIE94);
  EXPECT_EQ(names(list.GetAllColors()), QStringList({"Light Blue 2", "Navy", "Sky"}));
  EXPECT_EQ(list.demethname, "");
  list.AddWIthFilters({}, nullptr, {}, T7NCM::DeltaETypes::CIE2000);
  EXPECT_EQ(list.RowCount(), 0);
  EXPECT_EQ(list.SelectedRowIndex(), -1);
}

// What a search finds is what Qt's match ignoring case finds, for ASCII and other texts alike
// (the Kelvin sign folds to k, the sharp s to nothing ASCII), and follows a name or comment
// changed in the colour itself while the list stays the same.
TEST_F(LibraryColorsTest, SearchFindsWhatQtsMatchIgnoringCaseFinds) {
  const QStringList texts{"Light Blue 2", "NAVY", "Straße", "STRASSE", "kelvin", "Café Crème", "İstanbul",
                          "ǅ digraph", "", "ıdle", "[Mixed] Case_7"};
  QList<Colour> colours;
  for (const QString& text : texts) colours << named(50, 0, 0, text);
  colours[0]->Comment = QStringLiteral("a light blue");
  colours[6]->Comment = QStringLiteral("Crème ISTANBUL");
  const QStringList keys{"blue", " BLUE ", "ß", "SS", QStringLiteral("\u212A"), "K", "é", "CAFÉ", "i", "I", "ǆ",
                         "ǅ", "[mixed] c", "_7", "x"};
  const auto foundByQt = [&](const QString& key) {
    QStringList found;
    for (const Colour& colour : colours)
      if (colour->name.contains(key.trimmed(), Qt::CaseInsensitive) || colour->Comment.contains(key.trimmed(), Qt::CaseInsensitive))
        found << colour->name;
    return found;
  };
  // Each key twice, so that the second search reads what the first one kept.
  for (int round = 0; round < 2; ++round)
    for (const QString& key : keys) {
      list.AddWIthFilters(key, nullptr, colours, T7NCM::DeltaETypes::CIE2000);
      EXPECT_EQ(names(list.GetAllColors()), foundByQt(key)) << key.toStdString();
    }
  EXPECT_EQ(foundByQt(QStringLiteral("\u212A")), QStringList({"kelvin"}));

  colours[1]->name = QStringLiteral("Midnight");
  colours[4]->Comment = QStringLiteral("navy too");
  list.AddWIthFilters(QStringLiteral("navy"), nullptr, colours, T7NCM::DeltaETypes::CIE2000);
  EXPECT_EQ(names(list.GetAllColors()), QStringList({"kelvin"}));
  colours[1]->name.append(QStringLiteral(" blue"));
  list.AddWIthFilters(QStringLiteral("blue"), nullptr, colours, T7NCM::DeltaETypes::CIE2000);
  EXPECT_EQ(names(list.GetAllColors()), QStringList({"Light Blue 2", "Midnight blue"}));
}

// A keystroke searches the names and comments of all the colours together: a key is found only
// within one name or one comment, never across the end of one and the start of the next, and
// it is found in the colour whose text holds it, also past a colour that is missing and beside
// a name that is not ASCII.
TEST_F(LibraryColorsTest, SearchFindsAKeyOnlyWithinOneText) {
  auto first = named(50, 0, 0, QStringLiteral("Abc"));
  first->Comment = QStringLiteral("Def");
  auto third = named(50, 0, 0, QStringLiteral("Jkl Café"));
  third->Comment = QStringLiteral("Mno");
  const QList<Colour> colours{first, named(50, 0, 0, QStringLiteral("Ghi")), nullptr, third, named(50, 0, 0, "Pqr")};
  const QList<std::pair<QString, QStringList>> cases{
      {"cd", {}}, {"c d", {}}, {"fg", {}}, {"op", {}}, {"hi", {"Ghi"}}, {"kl c", {"Jkl Café"}}, {"no", {"Jkl Café"}},
      {"a", {"Abc", "Jkl Café"}}, {"r", {"Pqr"}},
  };
  for (int round = 0; round < 2; ++round)
    for (const auto& [key, found] : cases) {
      list.AddWIthFilters(key, nullptr, colours, T7NCM::DeltaETypes::CIE2000);
      EXPECT_EQ(names(list.GetAllColors()), found) << key.toStdString();
    }
}

TEST_F(LibraryColorsTest, AReferenceListsColoursOfItsConditionsNearestFirst) {
  const auto reference = lab(50, 0, 0);
  reference->MeasurementMode = QStringLiteral("M1");
  auto otherMode = std::make_shared<CMLab>(50, 0, 0.2, "d50", "2");
  otherMode->name = QStringLiteral("M2 reading");
  otherMode->MeasurementMode = QStringLiteral("M2");
  auto spectral = paper();
  spectral->name = QStringLiteral("Paper");
  spectral->MeasurementMode = QStringLiteral("m1");
  auto far = named(52.5, 0, 0, "Far");
  auto near = named(50.4, 0, 0, "Near");
  auto middle = named(51.1, 0, 0, "Middle");
  for (const auto& colour : {far, near, middle}) std::static_pointer_cast<CMLab>(colour)->MeasurementMode = "M1";
  auto cmyk = std::make_shared<CMCMYK>(0, 0, 0, 0);
  cmyk->name = QStringLiteral("Process");
  // A Lab value without coordinates has no difference: left out, the rest listed.
  auto broken = std::make_shared<CMLab>(QByteArray());
  broken->setIlluminantAndObserver("D50", "2");
  broken->MeasurementMode = "M1";
  const QList<Colour> colours{far, cmyk, named(50, 0, 0, "D65 colour", "D65"), otherMode, near, broken, middle, spectral};

  list.AddWIthFilters({}, reference, colours, T7NCM::DeltaETypes::CIE76);
  EXPECT_TRUE(list.HasFilter);
  EXPECT_EQ(list.demethname, "CIE76");
  EXPECT_EQ(names(list.GetAllColors()), QStringList({"Near", "Middle", "Far", "Paper"}));
  EXPECT_EQ(list.getSelectedColor()->name, "Near");
  EXPECT_NEAR(list.cellTag(1).difference, 1.1, 1e-9);
  EXPECT_EQ(list.cellTag(1).reference, reference);

  // A colorimeter's reading accepts every measurement condition.
  reference->Colorimeter = true;
  list.AddWIthFilters({}, reference, colours, T7NCM::DeltaETypes::CIE76);
  EXPECT_TRUE(list.GetAllColors().contains(otherMode));

  // Weighted and evaluated-only lists order by CIEDE2000.
  reference->Colorimeter = false;
  for (const auto type : {T7NCM::DeltaETypes::WeightedLCH, T7NCM::DeltaETypes::EvaluatedOnly}) {
    list.AddWIthFilters(QStringLiteral("r"), reference, colours, type);
    EXPECT_EQ(list.demethname, "CIE2000");
    EXPECT_EQ(names(list.GetAllColors()), QStringList({"Near", "Far", "Paper"}));
    EXPECT_NEAR(list.cellTag(0).difference, T7NCM::DeltaE2000(reference, std::static_pointer_cast<CMLab>(near)), 1e-9);
  }
}

// A search keystroke asks again for the same reading and list: what is worked out for them is
// kept, and must never answer for another reading or a changed list.
TEST_F(LibraryColorsTest, AnotherReadingOrAChangedListIsOrderedAfresh) {
  QList<Colour> colours{named(40, 0, 0, "Dark"), named(60, 0, 0, "Light")};
  list.AddWIthFilters({}, lab(42, 0, 0), colours, T7NCM::DeltaETypes::CIE76);
  EXPECT_EQ(names(list.GetAllColors()), QStringList({"Dark", "Light"}));
  list.AddWIthFilters({}, lab(58, 0, 0), colours, T7NCM::DeltaETypes::CIE76);
  EXPECT_EQ(names(list.GetAllColors()), QStringList({"Light", "Dark"}));
  EXPECT_NEAR(list.cellTag(0).difference, 2, 1e-9);

  colours.append(named(57, 0, 0, "Pale"));
  list.AddWIthFilters(QStringLiteral("l"), lab(58, 0, 0), colours, T7NCM::DeltaETypes::CIE76);
  EXPECT_EQ(names(list.GetAllColors()), QStringList({"Pale", "Light"}));
  list.AddWIthFilters({}, lab(58, 0, 0), colours, T7NCM::DeltaETypes::CIE2000);
  EXPECT_NEAR(list.cellTag(0).difference, T7NCM::dE2000(58, 0, 0, 57, 0, 0), 1e-9);
}

// Lab values worked out ahead for the readings to come serve only a reading of the same
// conditions and the same list copy: under any other conditions, or for a list changed in the
// meantime, the fill must stand as in a list that worked out nothing ahead.
TEST_F(LibraryColorsTest, ValuesWorkedOutAheadServeOnlyTheirConditionsAndList) {
  const auto spectrum = [](const QString& name, double first, double slope, const QString& mode) {
    QList<double> bands;
    for (int band = 0; band < 36; ++band) bands << first + slope * band;
    auto colour = std::make_shared<cmSpectral>(bands, mode);
    colour->name = name;
    return colour;
  };
  const QList<Colour> colours{spectrum("Rising", 0.1, 0.02, "M0"),   spectrum("Falling", 0.8, -0.015, "M0"),
                              spectrum("Flat", 0.4, 0, "M0"),        spectrum("Rising M1", 0.1, 0.018, "M1"),
                              named(55, 4, 10, "Lab D50"),           named(55, 4, 10, "Lab D65", "D65")};
  // Of the same size, one colour in another's place.
  const QList<Colour> changed = [&] {
    QList<Colour> list = colours;
    list[2] = spectrum("Steep", 0.05, 0.025, "M0");
    return list;
  }();
  struct Conditions {
    QString illuminant, observer, mode;
  };
  const auto under = [](const Conditions& conditions) {
    auto reference = std::make_shared<CMLab>(55, 4, 10, conditions.illuminant, conditions.observer);
    reference->MeasurementMode = conditions.mode;
    return reference;
  };
  const auto rows = [](const LibraryColors& filled) {
    QStringList shown;
    const QList<Colour> all = filled.GetAllColors();
    for (int row = 0; row < all.size(); ++row)
      shown << all[row]->name + QStringLiteral(" %1").arg(filled.cellTag(row).difference, 0, 'g', 17);
    return shown;
  };
  const Conditions conditions[] = {{"D50", "2", "M0"}, {"D65", "10", "M0"}, {"D50", "2", "M1"}};
  for (const Conditions& prepared : conditions)
    for (const Conditions& read : conditions)
      for (const QList<Colour>* filled : {&colours, &changed}) {
        SCOPED_TRACE((prepared.illuminant + prepared.mode + " read " + read.illuminant + read.mode +
                      (filled == &changed ? " changed" : ""))
                         .toStdString());
        LibraryColors fresh, ahead;
        fresh.AddWIthFilters({}, under(read), *filled, T7NCM::DeltaETypes::CIE2000);
        ahead.prepareFor(under(prepared), colours);
        QCoreApplication::processEvents();
        ahead.AddWIthFilters({}, under(read), *filled, T7NCM::DeltaETypes::CIE2000);
        ASSERT_FALSE(rows(fresh).isEmpty());
        EXPECT_EQ(rows(ahead), rows(fresh));
      }
}

// A fill puts only the rows on show in order at once and the rest later: whichever way the rows
// are then read, they stand as a stable sort of the listed colours by difference puts them.
TEST_F(LibraryColorsTest, RowsStandAsAFullSortPutsThem) {
  struct Case {
    const char* what;
    int colours;
    int lightnesses;  // few: many colours share a difference, also across the rows on show
    QString search;
  };
  const QList<Case> cases{
      {"fewer colours than rows on show", 12, 12, {}},
      {"many colours", 600, 600, {}},
      {"equal differences across the rows on show", 600, 7, {}},
      {"a search text", 600, 9, QStringLiteral("7")},
  };
  const auto reference = lab(50, 3, -2);
  const auto listOf = [](const Case& c) {
    QList<Colour> colours;
    for (int i = 0; i < c.colours; ++i) {
      colours << named(35 + (i * 37 % c.lightnesses) * 30.0 / c.lightnesses, (i * 13 % 5) - 2.0, 1,
                       QStringLiteral("Colour %1").arg(i));
      if (i % 50 == 3) colours << nullptr << named(50, 3, -2, QStringLiteral("Under D65 %1").arg(i), "D65");
    }
    return colours;
  };
  const auto sorted = [&](const Case& c, const QList<Colour>& colours, T7NCM::DeltaETypes type) {
    QList<std::pair<double, QString>> rows;
    const auto formula = T7NCM::labFormula(type);
    for (const Colour& colour : colours) {
      if (!colour || !colour->name.contains(c.search) || colour->name.startsWith("Under")) continue;
      const auto value = std::static_pointer_cast<CMLab>(colour);
      rows.append({formula(reference->L(), reference->a(), reference->b(), value->L(), value->a(), value->b()),
                   colour->name});
    }
    std::stable_sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    return rows;
  };
  const auto listed = [&] {
    QList<std::pair<double, QString>> rows;
    for (int row = 0; row < list.RowCount(); ++row) rows.append({list.cellTag(row).difference, list.getSelectedColor(row)->name});
    return rows;
  };
  // How the rows are first read after the fill.
  const QList<std::pair<const char*, std::function<void()>>> readings{
      {"all at once", [&] { list.GetAllColors(); }},
      {"a row past those on show", [&] { list.getSelectedColor(list.RowCount() - 1); }},
      {"painted past those on show", [&] { paint(list.RowCount() - 1); }},
      {"once the event loop is idle", [&] { QCoreApplication::processEvents(); }},
  };
  for (const Case& c : cases) {
    const QList<Colour> colours = listOf(c);
    for (const auto& [how, read] : readings) {
      // A fill against another reading first, whose ordering must not reach the second fill.
      list.AddWIthFilters(c.search, lab(80, 0, 0), colours, T7NCM::DeltaETypes::CIE76);
      for (const auto type : {T7NCM::DeltaETypes::CIE2000, T7NCM::DeltaETypes::CMC}) {
        list.AddWIthFilters(c.search, reference, colours, type);
        read();
        EXPECT_EQ(listed(), sorted(c, colours, type)) << c.what << ", read " << how;
      }
    }
  }
}

// The Lab values of a list kept for one set of conditions must give way to those of the next:
// a library of spectra with many equal ones (ties across the rows on show) and Lab colours of
// two lights, read under one light, then another, then the first again, stands each time as a
// plain stable sort of the colours comparable with the reading puts it.
TEST_F(LibraryColorsTest, RowsStandAsAFullSortPutsThemAfterAChangeOfConditions) {
  // Const, so that reading it keeps the list copy the colour list holds.
  const QList<Colour> colours = [] {
    QList<Colour> colours;
    for (int i = 0; i < 300; ++i) {
      QList<double> bands;
      for (int band = 0; band < 36; ++band) bands << 0.1 + 0.6 * (0.5 + 0.5 * std::sin((i % 23) * 0.4 + band * 0.12));
      auto spectrum = std::make_shared<cmSpectral>(bands, QStringLiteral("M0"));
      spectrum->name = QStringLiteral("Spectrum %1").arg(i);
      colours << spectrum;
      if (i % 10 == 0) {
        for (const char* light : {"D50", "D65"}) {
          auto value = std::make_shared<CMLab>(40 + i % 7, 5, 8, light, light == QStringLiteral("D50") ? "2" : "10");
          value->MeasurementMode = QStringLiteral("M0");
          value->name = QStringLiteral("Lab %1 %2").arg(light).arg(i);
          colours << value;
        }
      }
    }
    return colours;
  }();
  struct Light {
    QString illuminant, observer;
  };
  const auto sorted = [&](const CMLab& reference, T7NCM::DeltaETypes type) {
    QList<std::pair<double, QString>> rows;
    for (const Colour& colour : colours) {
      std::shared_ptr<CMLab> value;
      if (const auto spectrum = std::dynamic_pointer_cast<cmSpectral>(colour))
        value = spectrum->ToLab(reference.Illuminant(), reference.Observer());
      else if (const auto lab = std::static_pointer_cast<CMLab>(colour);
               lab->Illuminant() == reference.Illuminant() && lab->Observer() == reference.Observer())
        value = lab;
      if (!value) continue;
      rows.append({T7NCM::labFormula(type)(reference.L(), reference.a(), reference.b(), value->L(), value->a(), value->b()),
                   colour->name});
    }
    std::stable_sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    return rows;
  };
  for (const auto type : {T7NCM::DeltaETypes::CIE2000, T7NCM::DeltaETypes::CMC})
    for (const Light& light : {Light{"D50", "2"}, Light{"D65", "10"}, Light{"D50", "2"}}) {
      auto reference = std::make_shared<CMLab>(45, 6, 9, light.illuminant, light.observer);
      reference->MeasurementMode = QStringLiteral("M0");
      list.AddWIthFilters({}, reference, colours, type);
      QCoreApplication::processEvents();
      QList<std::pair<double, QString>> listed;
      for (int row = 0; row < list.RowCount(); ++row)
        listed.append({list.cellTag(row).difference, list.getSelectedColor(row)->name});
      EXPECT_EQ(listed, sorted(*reference, type)) << int(type) << " " << light.illuminant.toStdString();
    }
}

// A fill works out at once only the colours that can stand among its first rows: those rows
// must be the ones a full sort puts first, for colours and references anywhere in Lab (the ends
// of lightness, high chroma, the blue hues where CIEDE2000 turns, the reference itself, equal
// colours, colours without numbers or with huge ones), also when part of the answer is kept.
TEST_F(LibraryColorsTest, FirstRowsAreThoseAFullSortPutsFirst) {
  struct Numbers {
    double L, a, b;
  };
  const QList<Numbers> references{{50, 0, 0}, {30, 20, -70}, {95, -5, 90}, {3, 1, -1}, {60, 70, 40}};
  const double nan = std::numeric_limits<double>::quiet_NaN();
  QList<Numbers> values{{0, 0, 0}, {100, 0, 0}, {50, 0, -128}, {nan, 0, 0}, {T7NCM::kNoValue, 0, 0}, {50, 1e7, 0}};
  values << references;
  std::mt19937 random(20261219);
  std::uniform_real_distribution<double> lightness(0, 100), chromatic(-128, 128);
  for (int i = 0; i < 1500; ++i) {
    values << Numbers{lightness(random), chromatic(random), chromatic(random)};
    if (i % 50 == 0) values << values.last();
  }
  // Crowds around each reference, so that the first rows end where the bounds are tight.
  std::uniform_real_distribution<double> near(-4, 4);
  for (const Numbers& reference : references)
    for (int i = 0; i < 200; ++i)
      values << Numbers{reference.L + near(random), reference.a + near(random), reference.b + near(random)};
  // Each reference once more, far down the list: the nearest rows tie, and their places decide.
  values << references;
  QList<Colour> colours;
  for (const Numbers& value : values) colours << named(value.L, value.a, value.b, QString::number(colours.size()));

  for (const auto type : {T7NCM::DeltaETypes::CIE2000, T7NCM::DeltaETypes::CMC, T7NCM::DeltaETypes::CIE76}) {
    const auto formula = T7NCM::labFormula(type);
    for (const Numbers& numbers : references) {
      const auto reference = lab(numbers.L, numbers.a, numbers.b);
      QList<std::pair<double, QString>> sorted;
      for (qsizetype i = 0; i < values.size(); ++i) {
        const double difference = formula(numbers.L, numbers.a, numbers.b, values[i].L, values[i].a, values[i].b);
        if (!std::isnan(difference)) sorted.append({difference, QString::number(i)});
      }
      std::stable_sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
      // Fewer rows first, so that the wider fills find part of the answer kept.
      for (const size_t first : {size_t(1), size_t(32), size_t(300)}) {
        const LibraryColors::Selection kept = list.filterAndOrder({}, reference, colours, type, first);
        ASSERT_EQ(kept.places.size(), size_t(sorted.size()));
        ASSERT_EQ(kept.ordered, first);
        for (size_t row = 0; row < first; ++row) {
          EXPECT_EQ(std::pair(kept.differences[row], colours[qsizetype(kept.places[row])]->name), sorted[qsizetype(row)])
              << int(type) << " " << numbers.L << " " << numbers.a << " " << numbers.b << " row " << row << " of "
              << first;
        }
      }
    }
  }
}

// The bounds are worked out a block of places at a time and the places past the last block one
// by one: wherever the nearest colour, its equal and the colours without usable numbers stand
// among them, the first rows are those a full sort puts first and the unusable ones are left out.
TEST_F(LibraryColorsTest, FirstRowsWhereverTheNearestAndTheUnusableStand) {
  struct Numbers {
    double L, a, b;
  };
  const Numbers reference{50, 10, -20}, nearest{50.5, 10, -20};
  const QList<Numbers> unusable{{std::numeric_limits<double>::quiet_NaN(), 0, 0}, {T7NCM::kNoValue, 0, 0}, {50, 1e7, 0}};
  for (const int count : {5, 8, 9, 16, 17, 23}) {
    for (int place = 0; place < count; ++place) {
      QList<Numbers> values;
      for (int i = 0; i < count; ++i) values << Numbers{90 - i * 0.5, -60, 70};
      values[place] = values[(place + 3) % count] = nearest;
      for (int i = 0; i < unusable.size(); ++i) values[(place + 1 + i % 2 + 3 * (i / 2)) % count] = unusable[i];
      QList<Colour> colours;
      for (const Numbers& value : values) colours << named(value.L, value.a, value.b, QString::number(colours.size()));
      for (const auto type : {T7NCM::DeltaETypes::CIE2000, T7NCM::DeltaETypes::CMC}) {
        const auto formula = T7NCM::labFormula(type);
        QList<std::pair<double, QString>> sorted;
        for (qsizetype i = 0; i < values.size(); ++i) {
          const double difference = formula(reference.L, reference.a, reference.b, values[i].L, values[i].a, values[i].b);
          if (!std::isnan(difference)) sorted.append({difference, QString::number(i)});
        }
        std::stable_sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        const LibraryColors::Selection kept =
            list.filterAndOrder({}, lab(reference.L, reference.a, reference.b), colours, type, 2);
        ASSERT_EQ(kept.places.size(), size_t(sorted.size())) << count << " colours, nearest at " << place;
        for (size_t row = 0; row < 2; ++row)
          EXPECT_EQ(std::pair(kept.differences[row], colours[qsizetype(kept.places[row])]->name), sorted[qsizetype(row)])
              << int(type) << ": " << count << " colours, nearest at " << place << ", row " << row;
      }
    }
  }
}

TEST_F(LibraryColorsTest, WindowHearsOfEveryRowUnlessUpdatesArePaused) {
  const QList<Colour> colours{named(50, 0, 0, "A"), named(60, 0, 0, "B")};
  list.AddWIthFilters({}, nullptr, colours, T7NCM::DeltaETypes::CIE2000);
  EXPECT_EQ(takeEvents(), QStringList({"ShowColor none", "Updated 1", "ShowColor none", "Updated 2", "ShowColor A"}));

  list.pauseUpdates = true;
  list.AddWIthFilters(QStringLiteral("b"), nullptr, colours, T7NCM::DeltaETypes::CIE2000);
  EXPECT_EQ(takeEvents(), QStringList({"ShowColor B"}));
  list.ping();
  EXPECT_FALSE(list.pauseUpdates);
  EXPECT_EQ(takeEvents(), QStringList({"ShowColor B", "Updated 1"}));

  // With rows but none selected, adding with select picks the first row, not the new one.
  list.setSelectedRowIndex(-1);
  takeEvents();
  list.addColor(named(70, 0, 0, "C"), true);
  EXPECT_EQ(list.getSelectedColor()->name, "B");
  EXPECT_EQ(takeEvents(), QStringList({"ShowColor B", "ShowColor B", "Updated 2"}));
  EXPECT_EQ(list.getSelectedColor(2), nullptr);
}

TEST_F(LibraryColorsTest, DeletingRows) {
  list.AddWIthFilters({}, nullptr, {named(50, 0, 0, "A"), named(60, 0, 0, "B"), named(70, 0, 0, "C")},
                      T7NCM::DeltaETypes::CIE2000);
  list.setSelectedRowIndex(1);
  takeEvents();
  list.Delete(3);
  EXPECT_TRUE(takeEvents().isEmpty());
  list.Delete(1);
  EXPECT_EQ(names(list.GetAllColors()), QStringList({"A", "C"}));
  // The selection goes with the row, and then the first row is selected.
  EXPECT_EQ(takeEvents(), QStringList({"ShowColor none", "ShowColor A", "ShowColor A", "Updated 2"}));
  list.Delete(-5);
  EXPECT_EQ(takeEvents(), QStringList({"ShowColor none", "Updated 2"}));
  list.Delete(-1);
  EXPECT_EQ(takeEvents(), QStringList({"Updated 0"}));
  EXPECT_EQ(list.getSelectedColor(), nullptr);
}

TEST_F(LibraryColorsTest, RowShowsTheColourAndTheDifferenceToTheReference) {
  QLocale::setDefault(QLocale(QStringLiteral("de_DE")));
  const auto reference = lab(30, 40, 20);
  reference->MeasurementMode = QStringLiteral("M0");
  const auto pale = named(70, 10, 10, "Pale");
  const auto light = named(70.01, -20, 30, "Light");
  list.AddWIthFilters({}, reference, {light, pale}, T7NCM::DeltaETypes::CIE76);
  ASSERT_EQ(list.getSelectedColor(0), pale);
  list.setSelectedRowIndex(1);
  const QImage first = paint(0);
  EXPECT_TRUE(lastPainted);
  const int W = first.width();
  EXPECT_NEAR_RGB(pixelAt(first, W - 120, 5), T7NCM::ScreenSimulation(pale));
  EXPECT_NEAR_RGB(pixelAt(first, 4, 2), rgb(255, 255, 255));  // row 0's rounded corner
  EXPECT_NEAR_RGB(pixelAt(first, W - 45, 30), T7NCM::ScreenSimulation(reference));
  // Text on a colour is black or white, whichever stands out more on it.
  EXPECT_FALSE(extentOfColour(first, QRect(57, 5, 150, 25), rgb(0, 0, 0), 20).isEmpty());
  const QImage second = paint(1);
  EXPECT_FALSE(extentOfColour(second, QRect(57, 5, 150, 25), rgb(0, 0, 0), 20).isEmpty());
  EXPECT_NEAR_RGB(pixelAt(second, 25, 45), rgb(0, 0, 0));  // the selected row's dot
  EXPECT_NEAR_RGB(pixelAt(second, 8, 8), T7NCM::ScreenSimulation(light));  // a square left end

  // Rows past the end show the placeholder; in the dark the background is black.
  Appearance::setDarkModeOverride(true);
  const QImage empty = paint(2);
  EXPECT_TRUE(lastPainted);
  EXPECT_NEAR_RGB(pixelAt(empty, 0, 0), rgb(0, 0, 0));
  EXPECT_FALSE(extentOfColour(empty, QRect(10, 10, 40, 40), rgb(20, 20, 20), 2).isEmpty());
}

// The view draws a row shown again as it was from the picture it kept; whatever a row shows
// that changed since (the name, the difference, the selection, the appearance) must show as in
// a list that never drew it.
TEST_F(LibraryColorsTest, ARowShownAgainLooksAsInAListThatNeverDrewIt) {
  const QList<Colour> colours{named(50, 10, 0, "Red"), named(52, 0, -10, "Blue"), named(55, 0, 0, "Grey")};
  auto reference = lab(51, 2, -1);
  const auto drawn = [](LibraryColors& shown) {
    QCoreApplication::processEvents();
    return shown.grab().toImage();
  };
  const auto fresh = [&] {
    LibraryColors other;
    other.resize(list.size());
    other.show();
    other.AddWIthFilters({}, reference, colours, T7NCM::DeltaETypes::CIE2000);
    other.setSelectedRowIndex(list.SelectedRowIndex());
    return drawn(other);
  };
  list.show();
  list.AddWIthFilters({}, reference, colours, T7NCM::DeltaETypes::CIE2000);
  const QImage first = drawn(list);
  EXPECT_EQ(first, fresh());
  list.AddWIthFilters(QStringLiteral("e"), reference, colours, T7NCM::DeltaETypes::CIE2000);
  drawn(list);
  list.AddWIthFilters({}, reference, colours, T7NCM::DeltaETypes::CIE2000);
  EXPECT_EQ(drawn(list), first);

  const QList<std::pair<const char*, std::function<void()>>> changes{
      {"a name changed in the colour", [&] { colours[1]->name = QStringLiteral("Navy"); }},
      {"another reading", [&] { reference = lab(54, 0, -2); }},
      {"another row selected", [] {}},
      {"the dark appearance", [] { Appearance::setDarkModeOverride(true); }},
  };
  for (const auto& [what, change] : changes) {
    const QImage before = drawn(list);
    change();
    list.AddWIthFilters({}, reference, colours, T7NCM::DeltaETypes::CIE2000);
    if (what == std::string("another row selected")) list.setSelectedRowIndex(2);
    const QImage after = drawn(list);
    EXPECT_NE(after, before) << what;
    EXPECT_EQ(after, fresh()) << what;
  }
}

// On whole pixels a row's outline edges are filled as rectangles, and rows below the first are
// drawn without the rounded band under their square ends, into pictures that may hold an earlier
// row. Shifted by far less than a device pixel resolves, a row takes the general drawing into a
// cleared cell, which must put down the very same pixels: the first row, light and dark colours,
// the selected row and the one above it, a cell taller than the row, both appearances and twice
// the resolution.
TEST_F(LibraryColorsTest, ARowOnWholePixelsLooksAsTheGeneralDrawingPaintsIt) {
  const QList<Colour> colours{named(90, 5, 60, "Yellow"), named(20, 30, -40, "Violet"), named(50, -60, 40, "Green"),
                              named(35, 50, 30, "Red")};
  list.AddWIthFilters({}, lab(52, 0, 0), colours, T7NCM::DeltaETypes::CIE2000);
  list.setSelectedRowIndex(2);
  const auto painted = [&](int row, const QSize& cell, double ratio, bool general) {
    QImage picture(cell * ratio, QImage::Format_ARGB32_Premultiplied);
    picture.setDevicePixelRatio(ratio);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    if (general) {
      painter.setFont(OwnerDrawnList::rowFont());
      painter.setRenderHint(QPainter::Antialiasing, true);
      painter.translate(1e-9, 0);
      EXPECT_TRUE(list.PaintRow(painter, cell, row));
    } else {
      EXPECT_TRUE(list.paintRow(painter, cell, row));
    }
    return picture;
  };
  const QSize row(list.viewport()->width(), list.DefaultRowHeight());
  for (const bool dark : {false, true}) {
    Appearance::setDarkModeOverride(dark);
    for (const double ratio : {1.0, 2.0})
      for (const QSize& cell : {row, row + QSize(0, 10)})
        for (int shown = 0; shown < int(colours.size()); ++shown)
          EXPECT_EQ(painted(shown, cell, ratio, false), painted(shown, cell, ratio, true))
              << "row " << shown << (dark ? ", dark" : "") << ", ratio " << ratio << ", cell " << cell.height() << " high";
  }
}

// A reading refills the rows without a reset when their number stays; the list must still end as
// after one: row 0 selected and current, that selection heard, scrolled to the top, every row
// drawn again, and the rows standing as in a list filled once.
TEST_F(LibraryColorsTest, ARefillOfAsManyRowsEndsAsAfterAReset) {
  // No more colours than the rows a fill puts in order at once, so that no later ordering draws them.
  QList<Colour> colours;
  for (int i = 0; i < 30; ++i) colours << named(20 + i * 1.5, i % 7 * 5.0 - 15, 30 - i, QString::number(i));
  struct PaintedRegion : QObject {
    QRegion painted;
    bool eventFilter(QObject*, QEvent* event) override {
      if (event->type() == QEvent::Paint) painted += static_cast<QPaintEvent*>(event)->region();
      return false;
    }
  } paints;
  list.show();
  list.AddWIthFilters({}, lab(50, 0, 0), colours, T7NCM::DeltaETypes::CIE2000);
  QCoreApplication::processEvents();
  // Row 0 stays selected while the view is scrolled to the end.
  list.verticalScrollBar()->setValue(list.verticalScrollBar()->maximum());
  QCoreApplication::processEvents();
  list.viewport()->installEventFilter(&paints);
  takeEvents();

  list.AddWIthFilters({}, lab(70, 10, 5), colours, T7NCM::DeltaETypes::CIE2000);
  QCoreApplication::processEvents();
  const QStringList heard = takeEvents();
  ASSERT_EQ(heard.size(), 2 * 30 + 1);
  EXPECT_EQ(heard.last(), QStringLiteral("ShowColor %1").arg(list.getSelectedColor(0)->name));
  EXPECT_EQ(list.SelectedRowIndex(), 0);
  EXPECT_EQ(list.currentIndex().row(), 0);
  EXPECT_EQ(list.verticalScrollBar()->value(), 0);

  // Already at the top with row 0 selected, nothing scrolls: the rows are still drawn anew.
  paints.painted = {};
  const auto reference = lab(30, -10, 20);
  list.AddWIthFilters({}, reference, colours, T7NCM::DeltaETypes::CIE2000);
  QCoreApplication::processEvents();
  EXPECT_EQ(paints.painted.boundingRect(), list.viewport()->rect());

  LibraryColors once;
  once.resize(list.size());
  once.show();
  once.AddWIthFilters({}, reference, colours, T7NCM::DeltaETypes::CIE2000);
  QCoreApplication::processEvents();
  EXPECT_EQ(names(list.GetAllColors()), names(once.GetAllColors()));
  EXPECT_EQ(list.grab().toImage(), once.grab().toImage());
}

TEST_F(LibraryColorsTest, ARowWithoutALabValueStaysCleared) {
  auto cmyk = std::make_shared<CMCMYK>(0, 100, 0, 0);
  list.addColor(cmyk, false);
  const QImage row = paint(0);
  EXPECT_FALSE(lastPainted);
  EXPECT_NEAR_RGB(pixelAt(row, 100, 45), rgb(255, 255, 255));
}

}  // namespace
