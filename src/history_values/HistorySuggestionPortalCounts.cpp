#include "history_values/HistorySuggestionPortalCounts.h"

#include <QJsonArray>
#include <QJsonObject>
#include <algorithm>
#include <map>
#include <optional>
#include <vector>

#include "platform/Errors.h"
#include "platform/WorkPool.h"
#include "portal_state/QVDPortal.h"
#include "storage/T7NApp.h"

namespace T7NApp::SuggestionCounting {

bool Visibility::operator()(const QString& creator) {
  auto answer = mAnswers.find(creator);
  if (answer == mAnswers.end())
    answer = mAnswers.insert(creator, mPortal && mPortal->HistoryCreatorIsVisible(creator));
  return answer.value();
}

bool Visibility::stillHolds() const {
  for (auto it = mAnswers.cbegin(); it != mAnswers.cend(); ++it) {
    if (!mPortal || mPortal->HistoryCreatorIsVisible(it.key()) != it.value()) return false;
  }
  return true;
}

namespace {

QJsonArray arrayMember(const QJsonObject& object, const QString& name) {
  const QJsonValue value = object.value(name);
  if (!value.isArray()) throw JSONException(QStringLiteral("The portal's history values lack \"%1\".").arg(name));
  return value.toArray();
}

QJsonObject objectOf(const QJsonValue& value) {
  if (!value.isObject())
    throw JSONException(QStringLiteral("The portal's history values hold an entry that is no object."));
  return value.toObject();
}

void countFields(const QJsonArray& fields, CreatorCounts& counts) {
  for (const QJsonValue& fieldValue : fields) {
    const QJsonObject field = objectOf(fieldValue);
    const QString key = field.value(QLatin1String("key")).toString().trimmed();
    if (!key.isEmpty()) ++counts.keys[key];
    const QString value = field.value(QLatin1String("value")).toString().trimmed();
    if (!value.isEmpty()) ++counts.values[NormalizedText(key)][value];
  }
}

void countRecord(const QJsonObject& record, const QString& createdBy, PortalCounts& portal) {
  CreatorCounts& counts = portal.creators[createdBy];
  try {
    for (const QJsonValue& color : arrayMember(record, QStringLiteral("colors"))) {
      const QString text = color.toString().trimmed();
      if (!text.isEmpty()) ++counts.colors[text];
    }
  } catch (const JSONException&) {
    portal.unreadableColors.insert(createdBy);
  }
  try {
    countFields(arrayMember(record, QStringLiteral("fields")), counts);
  } catch (const JSONException&) {
    portal.unreadableFields.insert(createdBy);
  }
}

void countPortal(const QJsonObject& data, PortalCounts& portal) {
  CaptureSet::Builder captures;
  try {
    for (const QJsonValue& entry : arrayMember(data, QStringLiteral("records"))) {
      const QJsonObject record = objectOf(entry);
      const QString createdBy = NormalizedUserID(record.value(QLatin1String("created_by")).toString());
      if (!portal.visible(createdBy)) continue;
      captures.insert(QVDPortal::CaptureIDForHistoryJob(record.value(QLatin1String("capture_id")).toString()));
      countRecord(record, createdBy, portal);
    }
  } catch (const JSONException&) {
    portal.unreadable = true;
  }
  portal.captures = std::move(captures).finish();
}

// The texts counted, colour names and metadata keys, numbered one after another as first met.
// A creator's counters in a share are then as many as these texts, a few thousand, and not as
// many as all the values' texts, most of them each job's own identifiers and times: at 100,000
// jobs over three hundred thousand, a megabyte and more of counters for each creator and share.
class CountedTexts {
public:
  using TextID = QVDPortal::HistoryValues::TextID;
  static constexpr quint32 kNotCounted = ~quint32(0);

  explicit CountedTexts(qsizetype textCount) : mNumbers(size_t(textCount), kNotCounted) {}
  void note(TextID place) {
    if (size_t(place) < mNumbers.size() && mNumbers[place] == kNotCounted) {
      mNumbers[place] = quint32(mPlaces.size());
      mPlaces.push_back(place);
    }
  }
  qsizetype size() const { return qsizetype(mPlaces.size()); }
  // The counter of a text noted; kNotCounted for any other place (kNone among them).
  quint32 numberOf(TextID place) const { return size_t(place) < mNumbers.size() ? mNumbers[place] : kNotCounted; }
  TextID placeOf(quint32 number) const { return mPlaces[number]; }

private:
  std::vector<quint32> mNumbers;  // by the text's place among the values
  std::vector<TextID> mPlaces;    // by number
};

// Occurrences of the texts counted, one counter a text: a colour bar's two dozen colours in each
// of a hundred thousand jobs are millions of increments, which a hash table took tens of
// milliseconds for.
class CountsByPlace {
public:
  explicit CountsByPlace(const CountedTexts& texts) : mTexts(&texts), mCounts(size_t(texts.size()), 0) {}
  // A text not noted (a member the record lacks) is not counted.
  void add(QVDPortal::HistoryValues::TextID place) {
    if (const quint32 number = mTexts->numberOf(place); number != CountedTexts::kNotCounted) ++mCounts[number];
  }
  void addTo(CountsByPlace& total) const {
    for (size_t number = 0; number < mCounts.size(); ++number) total.mCounts[number] += mCounts[number];
  }
  template <typename Visit> void forEach(Visit visit) const {
    for (size_t number = 0; number < mCounts.size(); ++number) {
      if (const quint32 count = mCounts[number]) visit(mTexts->placeOf(quint32(number)), qint64(count));
    }
  }

private:
  const CountedTexts* mTexts;
  std::vector<quint32> mCounts;
};

// One creator's occurrences in values held job by job, by the texts' places among them.
struct PlaceCounts {
  using TextID = QVDPortal::HistoryValues::TextID;
  explicit PlaceCounts(const CountedTexts& texts) : colors(texts), keys(texts) {}
  CountsByPlace colors;
  CountsByPlace keys;
  QHash<quint64, qint64> values;  // by the key's place in the high half, the value's in the low

  static quint64 fieldPlace(const QVDPortal::HistoryValues::Field& field) {
    return quint64(field.key) << 32 | field.value;
  }
  void addTo(PlaceCounts& total) const {
    colors.addTo(total.colors);
    keys.addTo(total.keys);
    for (auto it = values.cbegin(); it != values.cend(); ++it) total.values[it.key()] += it.value();
  }
  // Into counts by text: once for each text, not for each occurrence.
  void addTo(CreatorCounts& counts, const QVDPortal::HistoryValues& texts) const {
    colors.forEach([&](TextID place, qint64 count) {
      const QString text = texts.text(place).trimmed().toString();
      if (!text.isEmpty()) counts.colors[text] += count;
    });
    keys.forEach([&](TextID place, qint64 count) {
      const QString key = texts.text(place).trimmed().toString();
      if (!key.isEmpty()) counts.keys[key] += count;
    });
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
      const QString value = texts.text(TextID(it.key())).trimmed().toString();
      if (!value.isEmpty())
        counts.values[NormalizedText(texts.text(TextID(it.key() >> 32)).trimmed().toString())][value] += it.value();
    }
  }
};

}  // namespace

namespace {

// What one share of the jobs counts, by normalised creator.
struct ShareCounts {
  std::map<QString, PlaceCounts> places;
  CaptureSet::Builder captures;
  QSet<QString> unreadableColors;
  QSet<QString> unreadableFields;
};

// Jobs counted on one thread each, a share of at least this many. The allocator keeps what each
// thread used for the rest of the run (at 100,000 jobs, sixteen threads left some 40 MB more
// resident than one), and four give most of the gain.
constexpr qsizetype kJobsAShare = 10000;
constexpr qsizetype kMostShares = 4;

}  // namespace

// As above, for values held job by job: the same counts, without a string made or looked up for
// each of a hundred thousand jobs' colours and fields, and in shares side by side (the counts of
// a hundred thousand jobs took a quarter of a second on one thread) on the pool.
void countPortal(const QVDPortal::HistoryValues& values, PortalCounts& portal, WorkPool* pool) {
  if (!values.isCompact()) return countPortal(values.toJson(), portal);
  // Each creator's visibility first, on this thread (the answers are asked of the portal's
  // state), and the texts counted numbered.
  QHash<PlaceCounts::TextID, std::optional<QString>> creators;  // the normalised creator while visible
  CountedTexts counted(values.textCount());
  for (qsizetype index = 0; index < values.jobCount(); ++index) {
    const QVDPortal::HistoryValues::Job job = values.job(index);
    if (job.colors) {
      for (const PlaceCounts::TextID color : *job.colors) counted.note(color);
    }
    if (job.fields) {
      for (const QVDPortal::HistoryValues::Field& field : *job.fields) counted.note(field.key);
    }
    if (creators.contains(job.createdBy)) continue;
    const QString creator = NormalizedUserID(values.text(job.createdBy).toString());
    creators.insert(job.createdBy, portal.visible(creator) ? std::optional(creator) : std::nullopt);
  }
  const auto count = [&](qsizetype from, qsizetype to, ShareCounts& share) {
    for (qsizetype index = from; index < to; ++index) {
      const QVDPortal::HistoryValues::Job job = values.job(index);
      const std::optional<QString>& creator = *creators.constFind(job.createdBy);
      if (!creator) continue;
      share.captures.insert(QVDPortal::CaptureIDForHistoryJob(values.text(job.captureID).toString()));
      PlaceCounts& places = share.places.try_emplace(*creator, counted).first->second;
      if (job.colors) {
        for (const PlaceCounts::TextID color : *job.colors) places.colors.add(color);
      } else {
        share.unreadableColors.insert(*creator);
      }
      if (job.fields) {
        for (const QVDPortal::HistoryValues::Field& field : *job.fields) {
          places.keys.add(field.key);
          ++places.values[PlaceCounts::fieldPlace(field)];
        }
      } else {
        share.unreadableFields.insert(*creator);
      }
    }
  };
  const qsizetype shareCount = std::min(WorkPool::sharesOn(pool, values.jobCount(), kJobsAShare), kMostShares);
  const qsizetype shareSize = (values.jobCount() + shareCount - 1) / shareCount;
  std::vector<ShareCounts> shares(static_cast<size_t>(shareCount));
  WorkPool::runOn(pool, shareCount, [&](qsizetype share) {
    count(share * shareSize, std::min(values.jobCount(), (share + 1) * shareSize), shares[size_t(share)]);
  });

  std::map<QString, PlaceCounts> counts;
  CaptureSet::Builder captures;
  for (ShareCounts& share : shares) {
    for (const auto& [creator, places] : share.places)
      places.addTo(counts.try_emplace(creator, counted).first->second);
    captures.insert(std::move(share.captures));
    portal.unreadableColors.unite(share.unreadableColors);
    portal.unreadableFields.unite(share.unreadableFields);
  }
  for (const auto& [creator, places] : counts) places.addTo(portal.creators[creator], values);
  portal.captures = std::move(captures).finish();
}

}  // namespace T7NApp::SuggestionCounting
