/*
 * Tests that a document of history records survives being held as numbered texts and per-job
 * lists, and being kept as bytes. Documents made by valuesOf go in through the constructor, the
 * Builder or fromBytes and come out through toJson, job and toBytes, and most checks compare the
 * result with the JSON that went in. Records of a shape the job-by-job form does not cover still
 * come back as JSON, but isCompact answers false for them and there are no bytes to keep. The
 * damage tests depend on the layout of the bytes, in which the fields of the jobs come last.
 */
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonObject>

#include "portal_cache/HistoryValues.h"

namespace {

using QVDPortal::HistoryValues;

// Both members are text here. Cases that need a number, a null or a missing member build their
// object by hand.
QJsonObject field(const QString& key, const QString& value) { return {{"key", key}, {"value", value}}; }

// A record as the collection writes it.
QJsonObject collected(const QString& job, const QString& creator, const QJsonArray& colors, const QJsonArray& fields) {
  // The last character of the job id becomes the day, so "job-1" is dated 2026-01-01T10:00:00Z. An
  // id must therefore end in a digit from 1 to 9 to give a real date.
  return {{"job_id", job},
          {"capture_id", "capture-" + job},
          {"created_by", creator},
          {"updated_at", "2026-01-0" + job.right(1) + "T10:00:00Z"},
          {"colors", colors},
          {"fields", fields}};
}

// The total stays 3 however many records are passed, so a round trip also shows that it is carried
// along and not counted anew. The parameter is a plain JSON value so that a case can pass records
// that are no list.
QJsonObject valuesOf(const QJsonValue& records) {
  return {{"scope", "ws:user:True:True"}, {"total", 3}, {"creator_options", QJsonArray{}}, {"records", records}};
}

// The three records hold the awkward input the tests lean on: a colour named twice, blanks around
// a name, "Cyan" beside "cyan", an empty value, an empty key, and empty lists. The first and third
// share a creator, and the first two share the key "Press".
const QJsonArray kCollected{
    collected("job-1", "user-a", {"Cyan", " Magenta ", "Cyan"}, {field("Press", "Night"), field("Shift", "")}),
    collected("job-2", "user-b", {}, {field("Press", "Day"), field("", "odd")}),
    collected("job-3", "user-a", {"Black", "cyan"}, {}),
};

// A single record of another shape turns the whole document non-compact, even between two good
// ones. Members left out do not, but a member with an unknown name does.
TEST(HistoryValuesTest, GiveBackTheJsonTheyWereGivenWhateverItsShape) {
  struct Case {
    const char* what;
    QJsonObject json;
    // The answer expected of isCompact. The JSON must come back equal in either case.
    bool compact;
  };
  const QList<Case> cases{
      {"as the collection writes them", valuesOf(kCollected), true},
      {"members left out", valuesOf(QJsonArray{QJsonObject{{"created_by", "user-a"}},
                                               QJsonObject{{"colors", QJsonArray{"Cyan"}}, {"fields", QJsonArray{QJsonObject{}}}},
                                               QJsonObject{}}),
       true},
      {"no records", valuesOf(QJsonArray{}), true},
      {"a record that is no object", valuesOf(QJsonArray{kCollected.at(0), "job-2", kCollected.at(2)}), false},
      {"a colour that is no text", valuesOf(QJsonArray{kCollected.at(0), QJsonObject{{"colors", QJsonArray{"Cyan", 4}}}}), false},
      {"a member the collection does not write", valuesOf(QJsonArray{QJsonObject{{"job_id", "job-1"}, {"note", "x"}}}), false},
      {"a job id that is a number", valuesOf(QJsonArray{QJsonObject{{"job_id", 17}}}), false},
      {"a field that is no object",
       valuesOf(QJsonArray{QJsonObject{{"fields", QJsonArray{field("Press", "Day"), QJsonValue::Null}}}}), false},
      {"a field value that is a number", valuesOf(QJsonArray{QJsonObject{{"fields", QJsonArray{QJsonObject{{"key", "n"}, {"value", 2}}}}}}),
       false},
      {"records that are no list", valuesOf(QJsonObject{{"job-1", kCollected.at(0)}}), false},
      {"without records", QJsonObject{{"scope", "ws:user:True:True"}}, false},
  };
  for (const Case& test : cases) {
    const HistoryValues values(test.json);
    // The comparison tells a member left out from one that is an empty list, so the values may not
    // fill in what a record lacked.
    EXPECT_EQ(values.toJson(), test.json) << test.what;
    EXPECT_EQ(values.isCompact(), test.compact) << test.what;
    // Members beside the records are looked up directly, also when the document has no records at
    // all.
    EXPECT_EQ(values.value(QLatin1String("scope")), test.json.value("scope")) << test.what;
  }
  // Values made from nothing give an empty object, without an empty list of records in it.
  EXPECT_EQ(HistoryValues().toJson(), QJsonObject());
}

// A job holds numbers that text() turns into strings. Two members with the same text carry the
// same number, which is why several checks compare numbers and not strings.
TEST(HistoryValuesTest, JobsReadBackTheirTextsAndListsEachTextHeldOnce) {
  const HistoryValues values(valuesOf(kCollected));
  ASSERT_EQ(values.jobCount(), 3);
  const HistoryValues::Job first = values.job(0);
  EXPECT_EQ(values.text(first.jobID).toString(), "job-1");
  EXPECT_EQ(values.text(first.captureID).toString(), "capture-job-1");
  EXPECT_EQ(values.text(first.updatedAt).toString(), "2026-01-01T10:00:00Z");
  ASSERT_TRUE(first.colors);
  // Sharing a text does not shorten the list: "Cyan", " Magenta ", "Cyan" remains three entries,
  // of which the first and the last are the same number.
  ASSERT_EQ(first.colors->size(), 3u);
  EXPECT_EQ(values.text((*first.colors)[1]).toString(), " Magenta ") << "as given, blanks kept";
  EXPECT_EQ((*first.colors)[0], (*first.colors)[2]) << "a colour named twice is one text";
  ASSERT_TRUE(first.fields);
  EXPECT_EQ(values.text((*first.fields)[1].value).toString(), "");
  EXPECT_EQ(first.createdBy, values.job(2).createdBy);
  EXPECT_EQ(values.job(1).fields->front().key, (*first.fields)[0].key) << "a key of two jobs is one text";
  EXPECT_TRUE(values.job(1).colors->empty());
  // The number for "no text" reads as an empty string, just as the empty value of "Shift" does, so
  // a caller who must tell them apart has to compare with kNone.
  EXPECT_EQ(values.text(HistoryValues::kNone).toString(), "");

  const HistoryValues lacking(valuesOf(QJsonArray{QJsonObject{{"created_by", "user-a"}}}));
  const HistoryValues::Job bare = lacking.job(0);
  EXPECT_EQ(bare.jobID, HistoryValues::kNone);
  EXPECT_FALSE(bare.colors) << "no colours is not an empty list of them";
  EXPECT_FALSE(bare.fields);
}

// The builder takes a job from other values, from a JSON record or from plain texts, and the three
// may be mixed. The result must equal the JSON with the same records in the order they were
// appended.
TEST(HistoryValuesTest, BuiltAJobAtATimeFromRecordsTextsAndOtherValues) {
  const HistoryValues earlier(valuesOf(kCollected));
  const QJsonObject fresh = collected("job-4", "user-c", {"Magenta", "Orange"}, {field("Press", "Dusk")});
  const HistoryValues::JobTexts texts{"job-5", "capture-job-5", "user-a", "2026-01-05T10:00:00Z",
                                      {"Cyan", "Cyan"}, {{"Press", "Dusk"}, {"Shift", ""}}};
  // What the plain texts above must read back as, so that a job given as texts is
  // indistinguishable from one given as JSON.
  const QJsonObject textsRecord =
      collected("job-5", "user-a", {"Cyan", "Cyan"}, {field("Press", "Dusk"), field("Shift", "")});
  HistoryValues::Builder builder;
  // Jobs are taken out of their first order on purpose: 2, then a new one, then 0. The numbers of
  // the earlier values cannot be assumed to hold in the new ones.
  builder.append(earlier, 2);
  builder.append(fresh);
  builder.append(earlier, 0);
  builder.append(texts);
  EXPECT_EQ(builder.size(), 4);
  const QJsonObject members{{"scope", "ws:user:True:True"}, {"total", 3}};
  // Finishing consumes the builder, hence the move. The members are taken as given: the total
  // stays 3 although four records were appended.
  const HistoryValues built = std::move(builder).finish(members);
  QJsonObject expected = members;
  expected.insert("records", QJsonArray{kCollected.at(2), fresh, kCollected.at(0), textsRecord});
  EXPECT_EQ(built.toJson(), expected);
  EXPECT_TRUE(built.isCompact());
  EXPECT_EQ(built.job(0).createdBy, built.job(2).createdBy) << "a creator copied twice is one text";
  EXPECT_EQ(built.job(3).createdBy, built.job(0).createdBy) << "and one given as text the same";
  EXPECT_EQ(built.job(3).colors->front(), built.job(3).colors->back()) << "a colour named twice is one text";

  // A record of another shape after some of the collection's: every record is kept as given.
  HistoryValues::Builder mixed;
  mixed.append(earlier, 1);
  // Here the colours are a text and not a list. The job appended before it and the three after it
  // must then come back as JSON too, from whichever source they came.
  mixed.append(QJsonObject{{"colors", "Cyan"}});
  mixed.append(earlier, 0);
  mixed.append(fresh);
  mixed.append(texts);
  const HistoryValues asGiven = std::move(mixed).finish(members);
  expected.insert("records",
                  QJsonArray{kCollected.at(1), QJsonObject{{"colors", "Cyan"}}, kCollected.at(0), fresh, textsRecord});
  EXPECT_EQ(asGiven.toJson(), expected);
  EXPECT_FALSE(asGiven.isCompact());
  // Five records are held, yet none as a job, so code that walks the jobs finds nothing and has to
  // use the JSON.
  EXPECT_EQ(asGiven.jobCount(), 0);
}

// The kept bytes made a slice at a time join up to the whole, whatever the slices' size, so that
// the lists a slice starts or ends inside, or steps over, are neither cut nor written twice.
TEST(HistoryValuesTest, KeptBytesMadeInSlicesJoinUpToTheWhole) {
  const HistoryValues values(valuesOf(kCollected));
  const QByteArray whole = values.toBytes();
  // The size is told without making the bytes, and a caller going slice by slice ends by it, so it
  // must match exactly.
  ASSERT_EQ(values.keptSize(), whole.size());
  // Slices of one byte start inside each number, and 3 and 25 are out of step with the four-byte
  // numbers, so that the cuts fall at changing places.
  for (const qsizetype slice : {qsizetype(1), qsizetype(3), qsizetype(25), whole.size() / 2, whole.size()}) {
    QByteArray joined;
    for (qsizetype from = 0; from < whole.size(); from += slice) joined += values.toBytes(from, slice);
    EXPECT_EQ(joined, whole) << "in slices of " << slice;
  }
  EXPECT_TRUE(values.toBytes(whole.size(), 10).isEmpty()) << "past the end";
  EXPECT_EQ(values.toBytes(whole.size() - 4, 10), whole.last(4)) << "running past the end";
  EXPECT_EQ(HistoryValues(valuesOf(QJsonArray{"job-2"})).keptSize(), 0) << "values not held job by job";
}

// The kept bytes given a piece at a time, as a file's pieces expand.
class Pieces : public HistoryValues::KeptPieces {
public:
  // The claimed size is separate from the bytes held, so that a test can make a source that
  // promises more or less than it delivers.
  Pieces(const QByteArray& bytes, qsizetype pieceSize, qsizetype claimed)
      : mBytes(bytes), mPieceSize(pieceSize), mClaimed(claimed) {}
  qsizetype size() const override { return mClaimed; }
  // Gives at most one piece's length and moves on; once the bytes are used up it gives empty
  // pieces, which is how a reader meets an early end.
  QByteArray next() override {
    const QByteArray piece = mBytes.mid(mAt, mPieceSize);
    mAt += piece.size();
    return piece;
  }

private:
  // A copy and not a reference, since one test passes a temporary made by first().
  QByteArray mBytes;
  qsizetype mPieceSize, mClaimed, mAt = 0;
};

// Read a piece at a time, the values are the same wherever the pieces end, inside a number or a
// list; pieces that end before the bytes they claim, or claim fewer than the values take, read as
// none.
TEST(HistoryValuesTest, KeptBytesReadPieceByPieceWhereverThePiecesEnd) {
  const QJsonObject json = valuesOf(kCollected);
  const QByteArray bytes = HistoryValues(json).toBytes();
  for (const qsizetype pieceSize : {qsizetype(1), qsizetype(3), qsizetype(7), bytes.size() / 2, bytes.size()}) {
    // Made anew for each size, as the position only moves forward and a source can be read once.
    Pieces pieces(bytes, pieceSize, bytes.size());
    const auto kept = HistoryValues::fromBytes(pieces);
    ASSERT_TRUE(kept) << "in pieces of " << pieceSize;
    EXPECT_EQ(kept->toJson(), json) << "in pieces of " << pieceSize;
  }
  Pieces endingEarly(bytes.first(bytes.size() - 5), 4, bytes.size());
  EXPECT_FALSE(HistoryValues::fromBytes(endingEarly)) << "ending before the bytes they claim";
  // The bytes are complete here, but the claim is eight short, the room of one field's key and
  // value, so the claim itself must be held against what the values take.
  Pieces claimingFewer(bytes, 4, bytes.size() - 8);
  EXPECT_FALSE(HistoryValues::fromBytes(claimingFewer)) << "claiming fewer bytes than the values take";
}

// Kept between runs as bytes, the values read back as they were; bytes cut short, damaged in a
// place or length, or of another form read as none, never as values pointing outside their lists.
TEST(HistoryValuesTest, KeptAsBytesTheyReadBackAndDamagedBytesReadAsNone) {
  // Members left out, including a field without its value, must stay left out after the way
  // through bytes.
  const QJsonObject lacking = valuesOf(QJsonArray{QJsonObject{{"created_by", "user-a"}},
                                                  QJsonObject{{"fields", QJsonArray{QJsonObject{{"key", "Press"}}}}}});
  for (const QJsonObject& json : {valuesOf(kCollected), lacking, valuesOf(QJsonArray{})}) {
    const auto kept = HistoryValues::fromBytes(HistoryValues(json).toBytes());
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->toJson(), json);
  }
  EXPECT_TRUE(HistoryValues(valuesOf(QJsonArray{"job-2"})).toBytes().isEmpty()) << "values not held job by job";

  const QByteArray bytes = HistoryValues(valuesOf(kCollected)).toBytes();
  // Tries each shorter length from nothing up to one byte less than the whole, so that a cut
  // inside a length, a text or a list is met as well as one between them.
  for (qsizetype size = 0; size < bytes.size(); ++size)
    ASSERT_FALSE(HistoryValues::fromBytes(bytes.first(size))) << "cut to " << size << " bytes";
  // Changes a copy, so each case carries one damaged byte and the whole bytes stay as they were.
  const auto changed = [&](qsizetype at, quint8 byte) {
    QByteArray damaged = bytes;
    damaged[at] = char(byte);
    return damaged;
  };
  // At the end lie the fields' length and their four pairs of places, the colours' before them.
  const qsizetype fields = bytes.size() - 4 * 2 * 4;
  struct Case {
    const char* what;
    QByteArray bytes;
  };
  // The records have 2 + 2 + 0 fields, each two numbers of four bytes, so with n bytes the fields
  // start at n - 32, their length ends at n - 33 and the last colour ends at n - 37. A byte of
  // 0x7f makes a number of at least 127, while the records hold 21 different texts and four
  // fields.
  const QList<Case> cases{
      {"another form", changed(4 + 7, '9')},
      {"a field's value beyond the texts", changed(bytes.size() - 1, 0x7f)},
      {"a colour beyond the texts", changed(fields - 4 - 1, 0x7f)},
      {"the fields' length beyond the bytes", changed(fields - 1, 0x7f)},
      {"a byte after the end", bytes + '\0'},
  };
  for (const Case& test : cases) EXPECT_FALSE(HistoryValues::fromBytes(test.bytes)) << test.what;
}

}  // namespace
