// Colour-bar and QC-job records as the portal sends them: numbers beyond 64 bits, fractions and
// sizes past what a record may hold are refused, never converted into something else.
#include <QJsonArray>
#include <QJsonDocument>
#include <gtest/gtest.h>

#include "model/PatchSet.h"
#include "portal/QVDPortalColorBars.h"
#include "portal_state/QVDPortal.h"
#include "support/ColourManagedTest.h"

namespace {

// Both record builders repeat this one patch, so their records differ in how many patches they
// hold and never in what a patch says.
const QJsonObject kPatch{{"title", "Spot 1"}, {"patchtype", 1}, {"lab", "50 10 -20"}};

// The changes go into the nested definition, not the outer record, and are applied after the
// patches are in place. Thus {"rows", 65} replaces the 2 set here and leaves the other members
// alone.
QJsonObject colourBarRecord(const QJsonObject& changes = {}, qsizetype patches = 2) {
  QJsonObject definition{{"schema_version", 1}, {"rows", 2}, {"tolerances", QJsonObject()}, {"scca", false}};
  QJsonArray list;
  for (qsizetype i = 0; i < patches; ++i) list.append(kPatch);
  definition.insert("patches", list);
  // A null change takes the member out.
  for (auto change = changes.begin(); change != changes.end(); ++change) {
    if (change.value().isNull()) {
      definition.remove(change.key());
    } else {
      definition.insert(change.key(), change.value());
    }
  }
  // The workspace and source ids are the ones the colour bar test passes to ColorBarRecordMatches,
  // so a mismatch there can come only from the definition.
  return {{"workspace_id", "ws"}, {"color_bar_id", "B1"}, {"source_app", "desktop"}, {"source_id", "local-1"},
          {"revision", 2}, {"display_name", "Press check"}, {"definition", definition}};
}

QJsonObject jobRecord(qsizetype patches) {
  QJsonArray list;
  for (qsizetype i = 0; i < patches; ++i) list.append(kPatch);
  return {{"capture_id", "0f8fad5b-d9cb-469f-a165-70867728950e"},
          {"job_name", "Run 7"},
          {"measured_at", "2026-11-02T09:30:00.000Z"},
          {"job_snapshot", QJsonObject{{"schema_version", 1}, {"rows", 1}, {"tolerances", QJsonObject()}, {"patches", list}}}};
}

using PortalReceivedRecords = ColourManagedTest;

// Two readers judge the same record, and confirming an upload is the stricter: without a row
// count, or with a schema version of 1e300, a bar is still listed but confirms nothing. The value
// 9223372036854775808.0 is 2^63, one more than the largest signed 64-bit integer, and a double
// holds it exactly, so it tests the very edge of the range.
TEST_F(PortalReceivedRecords, AColourBarIsTakenOnlyWithWholeNumbersInRangeAndPatchesWithinTheCap) {
  const struct {
    const char* what;
    QJsonObject record;
    bool confirmsUpload, listed;
  } cases[] = {
      {"a record as sent", colourBarRecord(), true, true},
      {"no row count", colourBarRecord({{"rows", QJsonValue::Null}}), false, true},
      {"rows beyond 64 bits", colourBarRecord({{"rows", 1e300}}), false, false},
      {"rows below 64 bits", colourBarRecord({{"rows", -1e300}}), false, false},
      {"rows just past 64 bits", colourBarRecord({{"rows", 9223372036854775808.0}}), false, false},
      {"rows a fraction", colourBarRecord({{"rows", 1.5}}), false, false},
      {"rows as text", colourBarRecord({{"rows", "2"}}), false, false},
      {"rows past the most a bar has", colourBarRecord({{"rows", 65}}), false, false},
      {"a schema version beyond 64 bits", colourBarRecord({{"schema_version", 1e300}}), false, true},
      {"the most patches a bar is sent with", colourBarRecord({}, 10000), true, true},
      {"more patches than a bar is sent with", colourBarRecord({}, 10001), false, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(QVDPortal::ColorBarRecordMatches(c.record, "ws", "local-1"), c.confirmsUpload) << c.what;
    const auto built = QVDPortal::PortalColorBarPatchSet(c.record);
    EXPECT_EQ(bool(built), c.listed) << c.what;
  }
}

TEST_F(PortalReceivedRecords, AJobOfMorePatchesThanAJobIsUploadedWithIsNotDecoded) {
  // The cap itself is a job that may be uploaded, one patch more is not.
  for (const qsizetype patches : {qsizetype(3), QVDPortal::kMaxPatches, QVDPortal::kMaxPatches + 1}) {
    // A refused job comes back null and counts as 0 here. The expectation spells out 10000 rather
    // than kMaxPatches, so changing the constant fails the test: 3 gives 3, 10000 gives 10000,
    // 10001 gives 0.
    const auto job = QVDPortal::PatchSetFromPortalJobRecord(jobRecord(patches));
    EXPECT_EQ(job ? job->count() : 0, patches <= 10000 ? patches : 0) << patches;
  }
}

}  // namespace
