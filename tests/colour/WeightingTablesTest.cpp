#include <gtest/gtest.h>

#include <QStringList>
#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>

#include "colour/T7NCMTristimulus.h"
#include "colour/WeightingTables.h"

using namespace T7NCM;

namespace {

using Weights = std::array<double, kWeightingBands>;

qint64 thousandths(double weight) { return std::llround(weight * 1000); }

// The X, Y and Z lists of a table, each with what a test expects of it.
template <typename Expected>
std::array<std::pair<const Weights*, Expected>, 3> eachList(const WeightingTable& table, Expected x, Expected y,
                                                             Expected z) {
  return {{{&table.X, x}, {&table.Y, y}, {&table.Z, z}}};
}

const WeightingTable& tableOf(const char* illuminant, const char* observer) {
  const WeightingTable* table = FindWeightingTable(QString::fromLatin1(illuminant), QString::fromLatin1(observer));
  if (table == nullptr) throw std::runtime_error(std::string("no table for ") + illuminant + "/" + observer);
  return *table;
}

// "X 390 -0.009; Z 560 -0.001", or "none": every negative weight of a table, list by list.
QString negativeEntries(const WeightingTable& table) {
  QStringList entries;
  for (const auto& [weights, axis] : eachList(table, "X", "Y", "Z"))
    for (std::size_t i = 0; i < kWeightingBands; ++i)
      if ((*weights)[i] < 0)
        entries << QStringLiteral("%1 %2 %3").arg(axis).arg(380 + 10 * i).arg((*weights)[i], 0, 'f', 3);
  return entries.isEmpty() ? QStringLiteral("none") : entries.join(QStringLiteral("; "));
}

}  // namespace

// Sums of each list in thousandths, and the perfect white (reflectance 1.0 everywhere) under
// each pair, which gives exactly those sums.
TEST(WeightingTables, EveryPairSumsToItsPublishedWhite) {
  struct Row {
    const char* illuminant;
    const char* observer;
    qint64 x, y, z;
  };
  const Row rows[] = {
      {"A", "2", 109821, 99990, 35583},     {"A", "10", 111126, 99992, 35203},
      {"C", "2", 98066, 99998, 118226},     {"C", "10", 97282, 100001, 116147},
      {"D50", "2", 96410, 99994, 82518},    {"D50", "10", 96714, 99996, 81429},
      {"D55", "2", 95666, 99996, 92144},    {"D55", "10", 95793, 100000, 90926},
      {"D65", "2", 95039, 99996, 108871},   {"D65", "10", 94804, 99998, 107307},
      {"D75", "2", 94957, 99996, 122621},   {"D75", "10", 94409, 99996, 120641},
      {"F1", "2", 92869, 100003, 103778},   {"F1", "10", 94818, 99998, 103253},
      {"F2", "2", 99185, 100002, 67391},    {"F2", "10", 103280, 100001, 69023},
      {"F3", "2", 103798, 99998, 49933},    {"F3", "10", 109009, 100000, 52002},
      {"F4", "2", 109199, 99997, 38881},    {"F4", "10", 115010, 99995, 40999},
      {"F5", "2", 90903, 99996, 98819},     {"F5", "10", 93389, 100000, 98691},
      {"F6", "2", 97340, 99998, 60261},     {"F6", "10", 102179, 99999, 62106},
      {"F7", "2", 95041, 99998, 108748},    {"F7", "10", 95792, 100001, 107688},
      {"F8", "2", 96430, 99998, 82421},     {"F8", "10", 97116, 99997, 81183},
      {"F9", "2", 100377, 99999, 67947},    {"F9", "10", 102121, 100002, 67863},
      {"F10", "2", 96388, 100001, 82356},   {"F10", "10", 98958, 100002, 83287},
      {"F11", "2", 100964, 100002, 64358},  {"F11", "10", 103866, 100000, 65629},
      {"F12", "2", 108122, 99994, 39289},   {"F12", "10", 111483, 99998, 40375},
  };
  static_assert(std::size(rows) == kWeightingTableCount);
  const QList<double> white(kWeightingBands, 1.0);
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.illuminant) + "/" + row.observer);
    const WeightingTable& table = tableOf(row.illuminant, row.observer);
    for (const auto& [weights, expectedSum] : eachList(table, row.x, row.y, row.z)) {
      qint64 sum = 0;
      for (double weight : *weights) {
        EXPECT_EQ(weight, double(thousandths(weight)) / 1000) << "not the Double nearest a three-place decimal";
        sum += thousandths(weight);
      }
      EXPECT_EQ(sum, expectedSum);
    }
    double X = 0, Y = 0, Z = 0;
    Spectral_ISO_Tristimulus_XYZ(white, X, Y, Z, row.illuminant, row.observer);
    EXPECT_NEAR(X, row.x / 1000.0, 1e-9);
    EXPECT_NEAR(Y, row.y / 1000.0, 1e-9);
    EXPECT_NEAR(Z, row.z / 1000.0, 1e-9);
  }
}

TEST(WeightingTables, DefaultPairHoldsTheStandardTable) {
  const double rows[kWeightingBands][3] = {
      {0.003, 0.000, 0.013},  {0.012, 0.000, 0.057},  {0.060, 0.002, 0.285},  {0.234, 0.006, 1.113},
      {0.775, 0.023, 3.723},  {1.610, 0.066, 7.862},  {2.453, 0.162, 12.309}, {2.777, 0.313, 14.647},
      {2.500, 0.514, 14.346}, {1.717, 0.798, 11.299}, {0.861, 1.239, 7.309},  {0.283, 1.839, 4.128},
      {0.040, 2.948, 2.466},  {0.088, 4.632, 1.447},  {0.593, 6.587, 0.736},  {1.590, 8.308, 0.401},
      {2.799, 9.197, 0.196},  {4.207, 9.650, 0.085},  {5.657, 9.471, 0.037},  {7.132, 8.902, 0.020},
      {8.540, 8.112, 0.015},  {9.255, 6.829, 0.010},  {9.835, 5.838, 0.007},  {9.469, 4.753, 0.004},
      {8.009, 3.573, 0.002},  {5.926, 2.443, 0.001},  {4.171, 1.629, 0.000},  {2.609, 0.984, 0.000},
      {1.541, 0.570, 0.000},  {0.855, 0.313, 0.000},  {0.434, 0.158, 0.000},  {0.194, 0.070, 0.000},
      {0.097, 0.035, 0.000},  {0.050, 0.018, 0.000},  {0.022, 0.008, 0.000},  {0.012, 0.004, 0.000},
  };
  const WeightingTable& table = tableOf("D50", "2");
  for (std::size_t i = 0; i < kWeightingBands; ++i) {
    SCOPED_TRACE(380 + 10 * i);
    EXPECT_EQ(table.X[i], rows[i][0]);
    EXPECT_EQ(table.Y[i], rows[i][1]);
    EXPECT_EQ(table.Z[i], rows[i][2]);
  }
}

TEST(WeightingTables, EndRowsCarryNoFoldedTails) {
  const WeightingTable& a2 = tableOf("A", "2");
  EXPECT_EQ(a2.X[33], 0.109);
  EXPECT_EQ(a2.X[34], 0.056);
  EXPECT_EQ(a2.X[35], 0.029);
  EXPECT_EQ(tableOf("D50", "2").X[0], 0.003);
}

TEST(WeightingTables, NegativeEntries) {
  struct Row {
    const char* illuminant;
    const char* observer;
    const char* negatives;
  };
  const Row rows[] = {
      {"A", "2", "none"},
      {"A", "10", "none"},
      {"C", "2", "none"},
      {"C", "10", "Z 380 -0.002"},
      {"D50", "2", "none"},
      {"D50", "10", "Z 380 -0.002"},
      {"D55", "2", "none"},
      {"D55", "10", "Z 380 -0.002"},
      {"D65", "2", "none"},
      {"D65", "10", "Z 380 -0.002"},
      {"D75", "2", "none"},
      {"D75", "10", "Z 380 -0.002"},
      {"F1", "2", "none"},
      {"F1", "10", "X 390 -0.009; Y 390 -0.001; Z 380 -0.001; Z 390 -0.043; Z 560 -0.001"},
      {"F3", "2", "X 390 -0.003; Y 420 -0.003; Z 390 -0.013"},
      {"F3", "10", "X 390 -0.009; Y 390 -0.001; Z 390 -0.042"},
      {"F4", "2", "X 390 -0.004; X 420 -0.048; Y 420 -0.006; Z 390 -0.018; Z 420 -0.256"},
      {"F4", "10", "X 390 -0.010; Y 390 -0.001; Y 420 -0.007; Z 390 -0.044; Z 420 -0.046"},
      {"F5", "2", "none"},
      {"F5", "10", "X 390 -0.009; Y 390 -0.001; Z 380 -0.001; Z 390 -0.041; Z 560 -0.001"},
      {"F6", "2", "X 390 -0.002; Z 390 -0.007"},
      {"F6", "10", "X 390 -0.009; Y 390 -0.001; Z 390 -0.040"},
      {"F8", "2", "none"},
      {"F8", "10", "X 390 -0.007; Y 390 -0.001; Z 390 -0.031; Z 560 -0.002"},
      {"F9", "2", "X 390 -0.001; Y 420 -0.003; Z 390 -0.007"},
      {"F9", "10", "X 390 -0.008; Y 390 -0.001; Z 390 -0.035; Z 560 -0.002"},
      {"F10", "2", "X 390 -0.004; X 530 -0.076; Z 390 -0.019; Z 560 -0.005"},
      {"F10", "10", "X 390 -0.009; X 530 -0.038; Y 390 -0.001; Z 390 -0.040; Z 560 -0.010"},
      {"F12", "2",
       "X 390 -0.005; X 420 -0.101; X 520 -0.018; X 530 -0.138; Y 420 -0.007; Z 390 -0.022; Z 420 -0.513; "
       "Z 560 -0.005"},
      {"F12", "10",
       "X 390 -0.010; X 420 -0.076; X 520 -0.010; X 530 -0.130; Y 390 -0.001; Y 420 -0.015; Z 390 -0.044; "
       "Z 420 -0.415; Z 560 -0.009"},
  };
  for (const Row& row : rows)
    EXPECT_EQ(negativeEntries(tableOf(row.illuminant, row.observer)), row.negatives)
        << row.illuminant << "/" << row.observer;

  // Over all tables: 96 negative weights, none clamped, from -0.513 to 33.686.
  int negatives = 0;
  double lowest = 0, highest = 0;
  for (const NamedWeightingTable& entry : kWeightingTables)
    for (const auto* weights : {&entry.weights.X, &entry.weights.Y, &entry.weights.Z}) {
      negatives += int(std::count_if(weights->begin(), weights->end(), [](double w) { return w < 0; }));
      lowest = std::min(lowest, *std::min_element(weights->begin(), weights->end()));
      highest = std::max(highest, *std::max_element(weights->begin(), weights->end()));
    }
  EXPECT_EQ(negatives, 96);
  EXPECT_EQ(lowest, -0.513);
  EXPECT_EQ(highest, 33.686);
}

TEST(WeightingTables, LargestEntriesOfTheFluorescentTables) {
  struct Peak {
    double weight;
    int nm;
  };
  struct Row {
    const char* illuminant;
    const char* observer;
    Peak x, y, z;
  };
  const Row rows[] = {
      {"F1", "2", {11.371, 580}, {13.008, 550}, {26.600, 440}},
      {"F1", "10", {11.633, 580}, {11.973, 550}, {27.427, 440}},
      {"F3", "2", {14.703, 580}, {14.005, 580}, {16.582, 440}},
      {"F3", "10", {15.637, 580}, {13.436, 580}, {17.746, 440}},
      {"F4", "2", {16.080, 590}, {14.932, 580}, {14.816, 440}},
      {"F4", "10", {16.883, 590}, {14.439, 580}, {15.969, 440}},
      {"F5", "2", {11.380, 580}, {13.402, 550}, {25.065, 440}},
      {"F5", "10", {11.684, 580}, {12.379, 550}, {25.938, 440}},
      {"F6", "2", {13.676, 580}, {13.053, 550}, {17.996, 440}},
      {"F6", "10", {14.439, 580}, {12.419, 570}, {19.132, 440}},
      {"F8", "2", {9.359, 600}, {12.753, 550}, {20.079, 440}},
      {"F8", "10", {9.443, 580}, {11.794, 550}, {20.799, 440}},
      {"F9", "2", {10.581, 600}, {12.539, 550}, {18.111, 440}},
      {"F9", "10", {10.918, 580}, {11.738, 550}, {18.980, 440}},
      {"F10", "2", {21.791, 610}, {27.674, 540}, {22.489, 440}},
      {"F10", "10", {20.955, 610}, {26.111, 540}, {23.644, 440}},
      {"F12", "2", {33.686, 610}, {23.878, 540}, {14.408, 440}},
      {"F12", "10", {33.042, 610}, {22.978, 540}, {15.403, 440}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.illuminant) + "/" + row.observer);
    const WeightingTable& table = tableOf(row.illuminant, row.observer);
    for (const auto& [weights, peak] : eachList(table, row.x, row.y, row.z)) {
      const auto largest = std::max_element(weights->begin(), weights->end());
      EXPECT_EQ(*largest, peak.weight);
      EXPECT_EQ(380 + 10 * (largest - weights->begin()), peak.nm);
    }
  }
}

TEST(WeightingTables, LookupIgnoresLetterCaseAndNeverFallsBack) {
  const WeightingTable* d50 = FindWeightingTable(u"D50", u"2");
  ASSERT_NE(d50, nullptr);
  EXPECT_EQ(FindWeightingTable(u"d50", u"2"), d50);
  EXPECT_EQ(FindWeightingTable(u"f11", u"10"), FindWeightingTable(u"F11", u"10"));
  EXPECT_EQ(FindWeightingTable(u"a", u"2"), FindWeightingTable(u"A", u"2"));
  EXPECT_NE(FindWeightingTable(u"D50", u"10"), d50);

  const std::pair<const char16_t*, const char16_t*> unknown[] = {
      {u"B", u"2"},    {u"E", u"2"},    {u"ID50", u"2"},  {u"ID65", u"10"}, {u"", u"2"},
      {u"D5", u"2"},   {u"D500", u"2"}, {u"D50 ", u"2"},  {u" D50", u"2"},  {u"F13", u"2"},
      {u"F01", u"2"},  {u"D50D50", u"2"}, {u"\uFF24\u0035\u0030", u"2"},  // full-width letter D
      {u"D50", u""},   {u"D50", u"1"},  {u"D50", u"02"},  {u"D50", u"10 "}, {u"D50", u"2.0"},
      {u"D50", u"20"},
  };
  for (const auto& [illuminant, observer] : unknown)
    EXPECT_EQ(FindWeightingTable(illuminant, observer), nullptr)
        << QString::fromUtf16(illuminant).toStdString() << "/" << QString::fromUtf16(observer).toStdString();
  EXPECT_EQ(FindWeightingTable(QStringView(u"\0A", 2), u"2"), nullptr);
}
