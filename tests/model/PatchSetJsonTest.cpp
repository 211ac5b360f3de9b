/*
 * Holds the JSON form of a patch set to its contract in both directions, from bare or damaged
 * records up to a fully measured job. Most tests build a set in memory or a record by hand, pass
 * it through `read` or one of the writing calls, and compare what comes out. The direct text
 * writer is compared with Qt's compact text, and the writer and reader that work patch by patch
 * are compared with the whole record. Where a damaged member must be reported as well as skipped,
 * a `Logged` collector is alive around the reading.
 */
#include <QJsonArray>
#include <QJsonDocument>
#include <limits>
#include <thread>
#include <vector>

#include "colour/DensityDE.h"
#include "colour/T7NCMColorimetry.h"
#include "platform/Errors.h"
#include "support/PatchSetFixture.h"

// Collects what is logged while it lives.
class Logged {
public:
  // Qt has one message handler for the whole process, so the previous one is kept and the
  // destructor puts it back. The list is shared by all collectors and emptied here, so a test sees
  // no lines from an earlier one; two collectors must not overlap.
  Logged() : mPrevious(qInstallMessageHandler(collect)) { lines().clear(); }
  ~Logged() { qInstallMessageHandler(mPrevious); }
  bool mentions(const QString& text) const {
    // A case-sensitive substring match, so a test gives just the member name and does not depend
    // on the wording of the message.
    return std::any_of(lines().begin(), lines().end(), [&](const QString& line) { return line.contains(text); });
  }

private:
  // Static because Qt takes a plain function as handler, which has no object to reach the list
  // through. Nothing guards the list, so code under a collector has to log from one thread.
  static QStringList& lines() {
    static QStringList logged;
    return logged;
  }
  static void collect(QtMsgType, const QMessageLogContext&, const QString& line) { lines() << line; }
  QtMessageHandler mPrevious;
};

class PatchSetJsonTest : public PatchSetTest {
protected:
  // Text that does not parse gives an empty object and no error, so a typo in a test's record
  // would act like a record without members.
  static QJsonObject parse(const char* json) { return QJsonDocument::fromJson(json).object(); }
  // Goes through compact text, so the result holds just what survives serialization and shares
  // nothing with the set that wrote it.
  static QJsonObject throughText(const QJsonObject& record) {
    return QJsonDocument::fromJson(QJsonDocument(record).toJson(QJsonDocument::Compact)).object();
  }
  static QJsonObject patchRecord(const Patch& patch) { return patch->toJson(false); }
  static std::shared_ptr<PatchSet> measuredPaperAndCyan() {
    auto job = std::make_shared<PatchSet>();
    const Patch paper = substratePatch(), cyan = processPatch(0);
    job->addPatch(paper, false);
    job->addPatch(cyan, false);
    // The call is qualified because the local patch `paper` hides the fixture's function of that
    // name. Callers rely on the order of adding: `Strip[0]` is the paper and `Strip[1]` the cyan
    // solid.
    job->setMeasurement(paper, PatchSetTest::paper());
    job->setMeasurement(cyan, ink(0, 1));
    return job;
  }
  // With `fixed` left false the set is read as an open one, which can still be measured; true
  // reads it as a recorded job.
  static std::shared_ptr<PatchSet> read(const QJsonObject& record, bool fixed = false) {
    return std::make_shared<PatchSet>(&record, fixed);
  }
};

TEST_F(PatchSetJsonTest, BareRecordGivesTheDefaultsWithACopyOfTheCurrentTolerances) {
  const auto set = read(parse(R"({"type":"patchset"})"));
  EXPECT_EQ(set->Rows, 1);
  EXPECT_TRUE(set->Name.isEmpty());
  EXPECT_TRUE(set->ID.isEmpty());
  EXPECT_TRUE(set->Notes.isEmpty());
  EXPECT_FALSE(set->stamp.isValid());
  EXPECT_TRUE(set->getMetadata().isEmpty());
  EXPECT_EQ(set->count(), 0);
  ASSERT_TRUE(set->theTolerances && set->theTolerances->IsDefined());
  // The two differ as objects but agree in their values, so the set has tolerances of its own and
  // editing them leaves the current ones alone.
  EXPECT_NE(set->getTolerances(), current());
  EXPECT_TRUE(set->getTolerances()->isSame(current()));

  // No record at all is a different case from an empty one: the `fixed` flag passed as true is not
  // taken over, and no tolerance holder is made.
  PatchSet none(nullptr, true);
  EXPECT_FALSE(none.fixed);
  EXPECT_EQ(none.theTolerances, nullptr);
}

TEST_F(PatchSetJsonTest, RowsAreAtLeastOneAndRangeChecked) {
  // 0 and -3 are raised to 1, 2.7 is cut to 2 and not rounded to 3, 1e300 stops at the largest
  // `int` instead of overflowing, and a number given as text is converted.
  const struct {
    const char* record;
    qint64 rows;
  } cases[] = {{R"({"rows":0})", 1},     {R"({"rows":-3})", 1}, {R"({"rows":3})", 3},
               {R"({"rows":2.7})", 2},   {R"({"rows":1e300})", std::numeric_limits<int>::max()},
               {R"({"rows":"4"})", 4}};
  for (const auto& c : cases) EXPECT_EQ(read(parse(c.record))->Rows, c.rows) << c.record;

  PatchSet set;
  set.addPatch(processPatch(0), false);
  set.Rows = 0;
  // The lower limit holds for writing too, since `Rows` can be set directly. The four flags of
  // `toJSON` ask in turn for results, a fresh identifier, the notes and the metadata.
  EXPECT_EQ(set.toJSON(false, false, true, true).value("rows"), QJsonValue(1.0));
}

TEST_F(PatchSetJsonTest, ToleranceSetIsReadFromTheRecordOrFallsBackToTheCurrentOne) {
  auto strict = std::make_shared<T7NCM::ToleranceSet>();
  // 1.25 is exact in binary, so this is a true tie at one decimal; the expected 1.3 shows that it
  // goes up, where rounding half to even would give 1.2.
  strict->TolerancePrimary = 1.25;  // read back at one decimal
  QJsonObject record{{"tolerances", strict->ToJSON()}};
  EXPECT_DOUBLE_EQ(read(record)->getTolerances()->TolerancePrimary, 1.3);

  // An array is no tolerance set, so the fallback replaces it as a whole.
  record["tolerances"] = QJsonArray{1, 2};
  EXPECT_TRUE(read(record)->getTolerances()->isSame(current()));

  // A scalar is skipped like any unreadable member: the rest is read, the set gets the current tolerances.
  record = QJsonObject{{"name", "Bar"}, {"tolerances", "strict"}, {"notes", "N"}, {"metadata_key_0", "K"},
                       {"patch_0", patchRecord(processPatch(0))}};
  const auto skipped = read(record);
  EXPECT_EQ(skipped->Name, "Bar");
  EXPECT_EQ(skipped->Notes, "N");
  EXPECT_EQ(skipped->getMetadata().size(), 1);
  EXPECT_EQ(skipped->count(), 1);
  EXPECT_TRUE(skipped->getTolerances()->isSame(current()));
}

TEST_F(PatchSetJsonTest, MetadataStopsAtTheFirstMissingIndexAndSkipsBlankKeys) {
  // Index 0 has a blank key and is dropped with its value, but does not end the reading. Index 1
  // is kept, and so is index 2, with the blanks in its key intact and an empty value because none
  // is recorded. Index 3 is missing, so index 4 is not reached.
  QJsonObject record{{"metadata_key_0", "  "}, {"metadata_value_0", "lost"}, {"metadata_key_1", "Press"},
                     {"metadata_value_1", "A"},  {"metadata_key_2", " Shift "}, {"metadata_key_4", "Late"}};
  EXPECT_EQ(read(record)->getMetadata(), (QList<PatchSet::MetadataPair>{{"Press", "A"}, {" Shift ", ""}}));

  // A blank key is written but not read back.
  PatchSet set;
  set.addPatch(processPatch(0), false);
  set.setMetadata({{" ", "x"}, {"Press", "A"}});
  const QJsonObject written = set.toJSON(false, false, true, true);
  EXPECT_EQ(written.value("metadata_key_0"), QJsonValue(" "));
  EXPECT_EQ(read(written)->getMetadata(), (QList<PatchSet::MetadataPair>{{"Press", "A"}}));
  EXPECT_FALSE(set.toJSON(false, false, true, false).contains("metadata_key_0"));
}

TEST_F(PatchSetJsonTest, PatchesStopAtAGapAndSkipUnreadableOnes) {
  const QJsonObject cyan = patchRecord(processPatch(0)), magenta = patchRecord(processPatch(1)),
                    yellow = patchRecord(processPatch(2));
  // `patch_2` is missing, so reading ends there with two patches and `patch_3` is not looked at.
  QJsonObject record{{"patch_0", cyan}, {"patch_1", magenta}, {"patch_3", yellow}};
  EXPECT_EQ(read(record)->count(), 2);

  // `patch_1` is left open here and filled below with one unreadable value after another. A member
  // that is present but unreadable is skipped, unlike a missing one, which ends the reading.
  record = QJsonObject{{"metadata_key_0", "Press"}, {"patch_0", cyan}, {"patch_2", yellow}};
  for (const QJsonValue& noPatch : {QJsonValue("text"), QJsonValue(5), QJsonValue(true), QJsonValue(QJsonArray{1})}) {
    record["patch_1"] = noPatch;
    // Made anew in each pass, so the message found below comes from this reading and not from the
    // value before.
    const Logged logged;
    const auto skipped = read(record);
    // Has to be an ASSERT, since the next line indexes the second patch.
    ASSERT_EQ(skipped->count(), 2);
    // Yellow was `patch_2` and moves up to place 1: the numbers in the record are not places in
    // the strip once a patch has been skipped.
    EXPECT_EQ(skipped->Strip[1]->Title, "Yellow");
    EXPECT_EQ(skipped->getMetadata().size(), 1);
    EXPECT_TRUE(logged.mentions("patch_1"));
  }

  QJsonObject broken = magenta;
  broken["tolerance_sphere"] = 5;  // the patch refuses it
  record["patch_1"] = broken;
  const auto skipped = read(record);
  ASSERT_EQ(skipped->count(), 2);
  EXPECT_EQ(skipped->Strip[1]->Title, "Yellow");
}

TEST_F(PatchSetJsonTest, AMemberOfTheWrongKindCostsOnlyThatMember) {
  const QJsonObject cyan = patchRecord(processPatch(0)), yellow = patchRecord(processPatch(2));
  // Only the first pair is spelled out, as its type lets the braced ones after it be deduced. For
  // `rows`, text as such is accepted ("4" is read as 4), but "inf" is refused like an object.
  for (const auto& [member, bad] : {std::pair{"rows", QJsonValue(QJsonObject{{"n", 2}})}, {"rows", QJsonValue("inf")},
                                    {"name", QJsonValue(QJsonArray{"x"})}, {"stamp", QJsonValue(QJsonObject{})},
                                    {"tolerances", QJsonValue(4)}, {"metadata_key_0", QJsonValue(QJsonArray{})}}) {
    SCOPED_TRACE(member);
    QJsonObject record{{"name", "Night run"}, {"rows", 2}, {"notes", "Checked"}, {"patch_0", cyan}, {"patch_1", yellow}};
    // Replaces or adds this one member in an otherwise good record, so whatever else is lost would
    // be lost because of it.
    record[member] = bad;
    const Logged logged;
    const auto set = read(record);
    EXPECT_EQ(set->count(), 2);
    EXPECT_EQ(set->Notes, "Checked");
    EXPECT_TRUE(logged.mentions(member));
  }
}

TEST_F(PatchSetJsonTest, NotesAreWrittenOnlyWhenAskedAndNotBlank) {
  PatchSet set;
  set.addPatch(processPatch(0), false);
  set.Notes = "   ";
  EXPECT_FALSE(set.toJSON(false, false, true, true).contains("notes"));
  // Blank notes are left out altogether, while notes with some text are written untrimmed.
  set.Notes = " Press 4 ";
  EXPECT_EQ(set.toJSON(false, false, true, true).value("notes"), QJsonValue(" Press 4 "));
  EXPECT_FALSE(set.toJSON(false, false, false, true).contains("notes"));
}

TEST_F(PatchSetJsonTest, StampIsReadInLocalTimeAndGivenOnceWhenMissing) {
  const auto set = read(parse(R"({"stamp":"2024-05-17 14:03:09"})"));
  EXPECT_EQ(set->stamp, QDateTime(QDate(2024, 5, 17), QTime(14, 3, 9)));
  EXPECT_EQ(set->stamp.timeSpec(), Qt::LocalTime);
  set->addPatch(processPatch(0), false);
  EXPECT_EQ(set->toJSON(false, false, true, true).value("stamp"), QJsonValue("2024-05-17 14:03:09"));

  // Text that is no date leaves the stamp invalid; reading does not put the current time in its
  // place, the first writing does.
  const auto unstamped = read(parse(R"({"stamp":"yesterday"})"));
  EXPECT_FALSE(unstamped->stamp.isValid());
  unstamped->addPatch(processPatch(0), false);
  // One second is taken off because the stamp has whole seconds: written at 14:03:09.700 it
  // becomes 14:03:09.000, which is earlier than the time taken just before.
  const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
  const QString written = unstamped->toJSON(false, false, true, true).value("stamp").toString();
  EXPECT_GE(unstamped->stamp, before);
  EXPECT_EQ(unstamped->stamp.time().msec(), 0);
  EXPECT_EQ(written, unstamped->stamp.toString("yyyy-MM-dd HH:mm:ss"));
  // The first writing stored its stamp in the set, so a second one repeats it even if the clock
  // has moved on.
  EXPECT_EQ(unstamped->toJSON(false, false, true, true).value("stamp").toString(), written);
}

TEST_F(PatchSetJsonTest, IdentifierIsKeptOrFreshAsAsked) {
  PatchSet set;
  set.addPatch(processPatch(0), false);
  const QString fresh1 = set.toJSON(false, true, true, true).value("id").toString();
  // The record just written carries a fresh identifier, while the set has its own. Asking for
  // fresh ones again must not change it, and writing without that flag gives it out.
  const QString own = set.ID;
  EXPECT_EQ(own.size(), 32);
  EXPECT_NE(fresh1, own);
  const QString fresh2 = set.toColorBarJSON().value("id").toString();
  EXPECT_NE(fresh2, fresh1);
  EXPECT_NE(fresh2, own);
  EXPECT_EQ(set.ID, own);
  EXPECT_EQ(set.toJSON(true, false, true, true).value("id").toString(), own);
}

TEST_F(PatchSetJsonTest, SetWithoutToleranceHolderCannotBeWritten) {
  PatchSet set;
  // No patch is added here, and that matters: the tests above write a default-made set after
  // `addPatch` and get their record.
  EXPECT_THROW(set.toJSON(false, false, true, true), NilObjectException);
  set.getTolerances();  // makes an undefined holder, which hands out the current set
  EXPECT_EQ(set.toJSON(false, false, true, true).value("tolerances").toObject(), current()->ToJSON());
}

TEST_F(PatchSetJsonTest, MeasuredJobComesBackWithTheSamePatchesRolesAndResults) {
  PatchSet job;
  const Patch paper = substratePatch(), cyan = processPatch(0), tint = processPatch(0, 50), spot = spotPatch("Orange"),
              gray = grayPatch(50, 40, 40), red = overprintPatch(0);
  // The order of adding fixes the places compared below, such as `Strip[2]` for the tint. The
  // overprint stays unmeasured, so the trip also covers a patch without a sample.
  for (const Patch& patch : {paper, cyan, tint, spot, gray, red}) job.addPatch(patch, false);
  job.setMeasurement(paper, PatchSetTest::paper());
  job.setMeasurement(cyan, ink(0, 1));
  job.setMeasurement(tint, ink(0, 0.4));
  job.setMeasurement(spot, orange());
  job.setMeasurement(gray, PatchSetTest::paper(-0.4));
  job.Name = "Job 7";
  job.Rows = 2;
  job.SCCAApplied = true;
  job.Notes = "Second run";
  job.setMetadata({{"Press", "4"}});

  const QJsonObject record = throughText(job.toJSON(true, false, true, true));
  // Read as a recorded job, so the patches come back fixed too, and their results have to equal
  // those the job was written with.
  PatchSetProbe read(&record, true);
  EXPECT_TRUE(read.fixed);
  EXPECT_EQ(read.Name, "Job 7");
  EXPECT_EQ(read.Rows, 2);
  EXPECT_TRUE(read.SCCAApplied);
  EXPECT_EQ(read.Notes, "Second run");
  EXPECT_EQ(read.getMetadata(), job.getMetadata());
  EXPECT_EQ(read.ID, job.ID);
  // The text has whole seconds, so this can hold only because the job's own stamp carries no
  // milliseconds.
  EXPECT_EQ(read.stamp, job.stamp);
  ASSERT_EQ(read.count(), job.count());
  for (qint64 i = 0; i < job.count(); ++i) {
    const Patch mine = job.Strip[i], theirs = read.Strip[i];
    EXPECT_EQ(theirs->Title, mine->Title);
    EXPECT_EQ(theirs->PatchType, mine->PatchType);
    EXPECT_DOUBLE_EQ(theirs->computedDE, mine->computedDE);
    EXPECT_EQ(theirs->Result, mine->Result);
    EXPECT_TRUE(theirs->fixed);
    // All patches refer to the set's one tolerance holder and not to copies of it.
    EXPECT_EQ(theirs->LocalTolerances, read.theTolerances);
  }
  // The role lists are filled again on reading, and each patch lands in one of them: the cyan tint
  // counts under the tints and not under the primaries.
  EXPECT_EQ(read.substrates.size(), 1);
  EXPECT_EQ(read.primaries.size(), 1);
  EXPECT_EQ(read.PrimaryTints.size(), 1);
  EXPECT_EQ(read.spots.size(), 1);
  EXPECT_EQ(read.Grays.size(), 1);
  EXPECT_EQ(read.overprints.size(), 1);
  EXPECT_DOUBLE_EQ(read.Strip[2]->SCTV, tint->SCTV);
  // A recorded job does not choose a substrate when it is read.
  EXPECT_EQ(read.substrate, nullptr);
}

// The text is written straight from the job; it must stay Qt's text of the record, in every
// form, with values JSON cannot hold and texts Qt escapes among them.
TEST_F(PatchSetJsonTest, TextIsQtsCompactTextOfTheRecord) {
  const auto job = measuredPaperAndCyan();
  // Covers what a hand-written JSON writer can get wrong: letters outside ASCII, a quote, a
  // backslash, a newline, a tab, a control character, and a lone surrogate, which has no valid
  // UTF-8 form.
  job->Notes = QStringLiteral("Gr\u00fcn \"night\"\\shift\n\t\u65e5\x01") + QChar(0xD800);
  job->setMetadata({{QStringLiteral("Press \u2116"), QStringLiteral("4\r\n")}});
  const Patch cyan = job->Strip[1];
  // The emoji lies beyond the 16-bit range, so Qt holds it as two units that have to be joined
  // into one four-byte UTF-8 sequence.
  cyan->Comment = QStringLiteral("\U0001F3A8 emoji");
  // JSON has no number for NaN, and the values after it try the number format: a negative zero, a
  // large exponent, and a whole number above 2^53 that a double can only hold as
  // 12345678901234568.
  cyan->SCTV = std::numeric_limits<double>::quiet_NaN();
  cyan->MD = -0.0;
  cyan->ComputedWCH = 1e300;
  cyan->SampleValue()->MeasurementTemperature = 12345678901234567.0;
  cyan->SampleValue()->NetProfilerStatus = QStringLiteral("Verified");
  const auto compact = [](const QJsonObject& record) { return QJsonDocument(record).toJson(QJsonDocument::Compact); };
  for (const bool results : {true, false}) {
    const QJsonObject record = job->toJSON(results, true, true, true);
    // The record was written with a fresh identifier, so the same one is handed to the text
    // writer; otherwise the two texts could not be equal.
    const QString id = record.value("id").toString();
    const PatchSet::RecordText parts = job->toRecordText(results, id, true, true);
    EXPECT_EQ(parts.text, compact(record)) << results;
    // Each part is Qt's text of its own piece of the record.
    QJsonObject header = record;
    ASSERT_EQ(parts.patches.size(), job->count());
    for (qsizetype i = 0; i < parts.patches.size(); ++i) {
      EXPECT_EQ(parts.patches[i], compact(record.value(QString("patch_%1").arg(i)).toObject())) << results << i;
      header.remove(QString("patch_%1").arg(i));
    }
    EXPECT_EQ(parts.header, compact(header)) << results;
  }
  // Here no fresh identifier is asked for, so both writings use the set's own and can be compared
  // directly.
  EXPECT_EQ(job->toJSONText(true, false, false, false),
            QJsonDocument(job->toJSON(true, false, false, false)).toJson(QJsonDocument::Compact));
  EXPECT_NE(job->toJSONText(true, true, true, true), job->toJSONText(true, true, true, true)) << "a fresh identifier each";
}

// A large job's patches are written on several threads at once, and the record put together
// around their texts must be the record written whole. A curve that cannot be worked out would be
// tried again by each writing, so such a job is not written apart.
TEST_F(PatchSetJsonTest, PatchesWrittenApartMakeTheRecordWrittenWhole) {
  const auto job = measuredPaperAndCyan();
  job->setMetadata({{QStringLiteral("Press"), QStringLiteral("4")}});
  ASSERT_TRUE(job->Strip[1]->optimal);
  ASSERT_TRUE(job->readyToWritePatchesApart());
  // Once the job reports itself ready the curve is in place, so the writing threads find it made
  // and need not work it out.
  EXPECT_TRUE(job->Strip[1]->optimal->OptimalCurve);
  // Sized before the threads start, so that each assigns its own element and none makes the list
  // grow. No copy of the list may exist meanwhile, since `[]` on a shared QList detaches it.
  QList<QByteArray> texts(job->count());
  std::vector<std::thread> writers;
  // `i` is captured by value because the loop moves on while the thread runs; the rest is captured
  // by reference and outlives the threads, which are joined below.
  for (qsizetype i = 0; i < job->count(); ++i)
    writers.emplace_back([&, i] { texts[i] = PatchSet::recordPatchText(*job->Strip[i], true); });
  for (auto& writer : writers) writer.join();
  const PatchSet::RecordText apart = job->toRecordText(QStringLiteral("job-1"), true, true, texts);
  const PatchSet::RecordText whole = job->toRecordText(true, QStringLiteral("job-1"), true, true);
  EXPECT_EQ(apart.text, whole.text);
  EXPECT_EQ(apart.header, whole.header);
  EXPECT_EQ(apart.patches, whole.patches);

  const auto& optimal = job->Strip[1]->optimal;
  // Drops the curve and gives it a colour whose first coordinate is `kNoValue`, so it cannot be
  // made again and the job must report that it is not ready.
  optimal->OptimalCurve.reset();
  optimal->Std = std::make_shared<CMLab>(T7NCM::kNoValue, 0, 0, QStringLiteral("D50"), QStringLiteral("2"));
  EXPECT_FALSE(job->readyToWritePatchesApart());
}

// A set read from its record's parts (each patch on its own, as the save reads its copy) is the
// set read from the whole record, an unreadable patch left out alike.
TEST_F(PatchSetJsonTest, ReadingTheRecordsPartsGivesTheSetTheWholeRecordGives) {
  const auto job = measuredPaperAndCyan();
  job->addPatch(processPatch(1), false);
  job->setMeasurement(job->Strip[2], ink(1, 1));
  job->setMetadata({{QStringLiteral("Press"), QStringLiteral("4")}});
  PatchSet::RecordText parts = job->toRecordText(true, QStringLiteral("job-1"), true, true);
  QJsonObject record = QJsonDocument::fromJson(parts.text).object();
  for (const bool damaged : {false, true}) {
    // The second pass damages cyan in the part and in the whole record alike, so both readings
    // should drop from three patches to two.
    if (damaged) {
      QJsonObject broken = QJsonDocument::fromJson(parts.patches[1]).object();
      broken["tolerance_sphere"] = 5;  // the patch refuses it
      parts.patches[1] = QJsonDocument(broken).toJson(QJsonDocument::Compact);
      record["patch_1"] = broken;
    }
    PatchSet::PatchList patches;
    for (const QByteArray& patch : parts.patches) patches << PatchSet::readRecordPatch(patch, true);
    // Written below, which may stamp a set: neither is const.
    PatchSet fromParts(QJsonDocument::fromJson(parts.header).object(), patches, true);
    PatchSet whole(&record, true);
    EXPECT_EQ(fromParts.count(), damaged ? 2 : 3);
    EXPECT_EQ(fromParts.count(), whole.count());
    EXPECT_EQ(fromParts.toJSON(true, false, true, true), whole.toJSON(true, false, true, true)) << damaged;
    EXPECT_EQ(fromParts.ID, "job-1");
    EXPECT_TRUE(fromParts.fixed);
    EXPECT_EQ(fromParts.primaries.size(), whole.primaries.size());
    // The patches were read before the set existed, so its constructor has to attach them to its
    // tolerance holder.
    for (const Patch& patch : fromParts.Strip) EXPECT_EQ(patch->LocalTolerances, fromParts.theTolerances);
  }
}

TEST_F(PatchSetJsonTest, AnOverflowingReadingIsRefusedBeforeItCanBeSaved) {
  const auto job = measuredPaperAndCyan();
  QList<double> overflowing = inkBands(620, 1);
  // Ten times the largest double is infinity. The check below covers both making the spectrum and
  // setting it, so it does not say which of them refuses.
  overflowing[3] = std::numeric_limits<double>::max() * 10;
  EXPECT_THROW(job->setMeasurement(job->Strip[1], spectrum(overflowing)), RuntimeException);
  // Nothing is written that would read back as another number.
  const QByteArray saved = QJsonDocument(job->toJSON(true, false, true, true)).toJson();
  EXPECT_FALSE(saved.contains("Infinity"));
  EXPECT_FALSE(saved.contains("NaN"));
}

TEST_F(PatchSetJsonTest, ColourBarFormCarriesNoMeasurementsAndReadsOpen) {
  const auto job = measuredPaperAndCyan();
  const QJsonObject record = throughText(job->toColorBarJSON());
  EXPECT_NE(record.value("id").toString(), job->ID);
  // Strictly the bar and not the job: the aims stay, while samples and results are gone, so it can
  // be measured afresh.
  PatchSetProbe bar(&record, false);
  ASSERT_EQ(bar.count(), 2);
  EXPECT_FALSE(bar.fixed);
  EXPECT_TRUE(bar.Strip[1]->hasReference());
  EXPECT_EQ(bar.Strip[1]->SampleValue(), nullptr);
  EXPECT_EQ(bar.Strip[1]->Result, Results::None);
}

TEST_F(PatchSetJsonTest, OpenSetChoosesItsMeasuredSubstrateWhenRead) {
  const QJsonObject record = throughText(measuredPaperAndCyan()->toJSON(true, false, true, true));
  PatchSetProbe continued(&record, false);
  ASSERT_EQ(continued.substrate, continued.Strip[0]);
  // The same object, not an equal copy: cyan is given the very measurement the substrate patch
  // holds.
  EXPECT_EQ(continued.Strip[1]->MeasuredSubstrate, continued.Strip[0]->SampleValue());
}
