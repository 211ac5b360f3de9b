// The cloud history values held compactly, and given back as JSON.

#include "portal_cache/HistoryValues.h"

#include <QJsonDocument>
#include <QtEndian>
#include <algorithm>
#include <cstring>
#include <utility>

namespace QVDPortal {

namespace {

const QLatin1String kRecords("records");
const QLatin1String kJobID("job_id");
const QLatin1String kCaptureID("capture_id");
const QLatin1String kCreatedBy("created_by");
const QLatin1String kUpdatedAt("updated_at");
const QLatin1String kColors("colors");
const QLatin1String kFields("fields");
const QLatin1String kKey("key");
const QLatin1String kValue("value");

enum Lists : quint8 { kHasColors = 1, kHasFields = 2 };

// A job's texts, and where its colours and fields end in the values' lists of them.
struct Entry {
  HistoryValues::TextID jobID;
  HistoryValues::TextID captureID;
  HistoryValues::TextID createdBy;
  HistoryValues::TextID updatedAt;
  quint32 colorsEnd;
  quint32 fieldsEnd;
  quint8 lists;
};

bool allStrings(const QJsonArray& array) {
  for (const QJsonValue& item : array) {
    if (!item.isString()) return false;
  }
  return true;
}

bool isField(const QJsonValue& field) {
  if (!field.isObject()) return false;
  const QJsonObject object = field.toObject();
  for (auto it = object.begin(); it != object.end(); ++it) {
    if ((it.key() != kKey && it.key() != kValue) || !it.value().isString()) return false;
  }
  return true;
}

// Whether the record is one the collection writes: its members among those it writes, each of
// the type it writes. Anything else is kept as JSON so that it reads back as it was.
bool hasTheCollectionsShape(const QJsonObject& record) {
  for (auto it = record.begin(); it != record.end(); ++it) {
    const QString name = it.key();
    const QJsonValue member = it.value();
    if (name == kJobID || name == kCaptureID || name == kCreatedBy || name == kUpdatedAt) {
      if (!member.isString()) return false;
    } else if (name == kColors) {
      if (!member.isArray() || !allStrings(member.toArray())) return false;
    } else if (name == kFields) {
      if (!member.isArray()) return false;
      for (const QJsonValue& field : member.toArray()) {
        if (!isField(field)) return false;
      }
    } else {
      return false;
    }
  }
  return true;
}

}  // namespace

struct HistoryValues::Data {
  QJsonObject members;  // when compact, all but "records"; else the whole object as given
  bool compact = true;
  QString chars;         // every text, one after another
  QList<quint32> ends;   // where each text ends in chars; it starts where the one before ends
  QList<Entry> jobs;
  QList<TextID> colors;  // every job's, one job after another
  QList<Field> fields;
};

struct HistoryValues::Builder::State {
  std::shared_ptr<Data> data = std::make_shared<Data>();
  QHash<QString, TextID> shared;  // the texts many jobs name: creators, colours, keys, values
  std::optional<QJsonArray> asGiven;  // the records, once one did not have the collection's shape
  std::shared_ptr<const Data> copiedFrom;  // the values jobs were last copied from, and
  QHash<TextID, TextID> copiedTexts;       // their shared texts' places here

  TextID add(QStringView text) {
    data->chars.append(text);
    data->ends.append(quint32(data->chars.size()));
    return TextID(data->ends.size() - 1);
  }
  TextID addShared(const QString& text) {
    auto known = shared.constFind(text);
    if (known == shared.constEnd()) known = shared.insert(text, add(text));
    return *known;
  }
  TextID addMember(const QJsonObject& record, QLatin1String name, bool isShared) {
    const QJsonValue member = record.value(name);
    if (member.isUndefined()) return kNone;
    return isShared ? addShared(member.toString()) : add(member.toString());
  }
  TextID copy(const HistoryValues& from, TextID id, bool isShared) {
    if (id == kNone) return kNone;
    if (!isShared) return add(from.text(id));
    auto known = copiedTexts.constFind(id);
    if (known == copiedTexts.constEnd()) known = copiedTexts.insert(id, addShared(from.text(id).toString()));
    return *known;
  }
  void close(Entry entry) {
    entry.colorsEnd = quint32(data->colors.size());
    entry.fieldsEnd = quint32(data->fields.size());
    data->jobs.append(entry);
  }

  void appendCompact(const QJsonObject& record) {
    Entry entry{.jobID = addMember(record, kJobID, false),
                .captureID = addMember(record, kCaptureID, false),
                .createdBy = addMember(record, kCreatedBy, true),
                .updatedAt = addMember(record, kUpdatedAt, false),
                .colorsEnd = 0,
                .fieldsEnd = 0,
                .lists = 0};
    if (record.contains(kColors)) {
      entry.lists |= kHasColors;
      for (const QJsonValue& color : record.value(kColors).toArray()) data->colors.append(addShared(color.toString()));
    }
    if (record.contains(kFields)) {
      entry.lists |= kHasFields;
      for (const QJsonValue& value : record.value(kFields).toArray()) {
        const QJsonObject field = value.toObject();
        data->fields.append({addMember(field, kKey, true), addMember(field, kValue, true)});
      }
    }
    close(entry);
  }

  // From here on every record is kept as given, those before as JSON again.
  void keepAsGiven() {
    const HistoryValues before(std::move(data));
    asGiven = QJsonArray();
    for (qsizetype job = 0; job < before.jobCount(); ++job) asGiven->append(before.jobJson(job));
    data = std::make_shared<Data>();
    shared.clear();
    copiedFrom.reset();
    copiedTexts.clear();
  }
};

HistoryValues::Builder::Builder() : s(std::make_unique<State>()) {}
HistoryValues::Builder::~Builder() = default;
HistoryValues::Builder::Builder(Builder&&) noexcept = default;
HistoryValues::Builder& HistoryValues::Builder::operator=(Builder&&) noexcept = default;

void HistoryValues::Builder::append(const QJsonValue& record) {
  if (!s->asGiven && (!record.isObject() || !hasTheCollectionsShape(record.toObject()))) s->keepAsGiven();
  if (s->asGiven) s->asGiven->append(record);
  else s->appendCompact(record.toObject());
}

void HistoryValues::Builder::append(const JobTexts& job) {
  if (s->asGiven) {
    QJsonArray fields;
    for (const auto& [key, value] : job.fields) fields.append(QJsonObject{{kKey, key}, {kValue, value}});
    return s->asGiven->append(QJsonObject{{kJobID, job.jobID},
                                          {kCaptureID, job.captureID},
                                          {kCreatedBy, job.createdBy},
                                          {kUpdatedAt, job.updatedAt},
                                          {kColors, QJsonArray::fromStringList(job.colors)},
                                          {kFields, fields}});
  }
  Entry entry{.jobID = s->add(job.jobID),
              .captureID = s->add(job.captureID),
              .createdBy = s->addShared(job.createdBy),
              .updatedAt = s->add(job.updatedAt),
              .colorsEnd = 0,
              .fieldsEnd = 0,
              .lists = quint8(kHasColors | kHasFields)};
  for (const QString& color : job.colors) s->data->colors.append(s->addShared(color));
  for (const auto& [key, value] : job.fields) s->data->fields.append({s->addShared(key), s->addShared(value)});
  s->close(entry);
}

void HistoryValues::Builder::append(const HistoryValues& from, qsizetype job) {
  if (s->asGiven) return s->asGiven->append(from.jobJson(job));
  if (s->copiedFrom != from.d) {
    s->copiedFrom = from.d;
    s->copiedTexts.clear();
  }
  const Job copied = from.job(job);
  Entry entry{.jobID = s->copy(from, copied.jobID, false),
              .captureID = s->copy(from, copied.captureID, false),
              .createdBy = s->copy(from, copied.createdBy, true),
              .updatedAt = s->copy(from, copied.updatedAt, false),
              .colorsEnd = 0,
              .fieldsEnd = 0,
              .lists = 0};
  if (copied.colors) {
    entry.lists |= kHasColors;
    for (const TextID color : *copied.colors) s->data->colors.append(s->copy(from, color, true));
  }
  if (copied.fields) {
    entry.lists |= kHasFields;
    for (const Field& field : *copied.fields)
      s->data->fields.append({s->copy(from, field.key, true), s->copy(from, field.value, true)});
  }
  s->close(entry);
}

qsizetype HistoryValues::Builder::size() const { return s->asGiven ? s->asGiven->size() : s->data->jobs.size(); }

void HistoryValues::Builder::reserveFor(qsizetype jobs) {
  const qsizetype soFar = size();
  if (s->asGiven || soFar == 0 || jobs <= soFar) return;
  // A quarter more than the jobs so far promise: room never written to takes no memory, and what
  // is left over is given back when the values are finished.
  const auto room = [&](qsizetype used) { return used + (used * (jobs - soFar) / soFar) * 5 / 4; };
  Data& data = *s->data;
  data.chars.reserve(room(data.chars.size()));
  data.ends.reserve(room(data.ends.size()));
  data.jobs.reserve(room(data.jobs.size()));
  data.colors.reserve(room(data.colors.size()));
  data.fields.reserve(room(data.fields.size()));
}

HistoryValues HistoryValues::Builder::finish(QJsonObject members) && {
  std::shared_ptr<Data> data = std::move(s->data);
  if (s->asGiven) {
    members.insert(kRecords, *s->asGiven);
    data = std::make_shared<Data>();
    data->compact = false;
  }
  data->members = std::move(members);
  // What growing the lists left spare is given back: the values are held for a long time.
  data->chars.squeeze();
  data->ends.squeeze();
  data->jobs.squeeze();
  data->colors.squeeze();
  data->fields.squeeze();
  s = std::make_unique<State>();
  return HistoryValues(std::shared_ptr<const Data>(std::move(data)));
}

HistoryValues::HistoryValues() = default;

HistoryValues::HistoryValues(std::shared_ptr<const Data> data) : d(std::move(data)) {}

HistoryValues::HistoryValues(const QJsonObject& json) {
  const QJsonValue records = json.value(kRecords);
  if (!records.isArray()) {
    auto data = std::make_shared<Data>();
    data->members = json;
    data->compact = false;
    d = std::move(data);
    return;
  }
  Builder builder;
  for (const QJsonValue& record : records.toArray()) builder.append(record);
  QJsonObject members = json;
  members.remove(kRecords);
  *this = std::move(builder).finish(std::move(members));
}

QJsonObject HistoryValues::toJson() const {
  if (!d) return {};
  if (!d->compact) return d->members;
  QJsonArray records;
  for (qsizetype job = 0; job < jobCount(); ++job) records.append(jobJson(job));
  QJsonObject json = d->members;
  json.insert(kRecords, records);
  return json;
}

// --- Kept on disk ---------------------------------------------------------------------------
//
// The held form written out little-endian: a mark naming the form, the members besides "records"
// as JSON, then each list with its length ahead of it: the texts' ends, their characters (UTF-16),
// the jobs, their colours and their fields. A reader takes nothing a length claims before the
// bytes are there, and gives back only values whose every place lies within its list.

namespace {

const QByteArray kKeptMark = QByteArrayLiteral("OrvelHV1");

// Writes the slice of the kept bytes from `from` to `to` alone, so that the tens of megabytes of a
// hundred thousand jobs are made and compressed a slice at a time rather than held whole.
class KeptWriter {
public:
  KeptWriter(qsizetype from, qsizetype to) : mFrom(from), mTo(to) { mBytes.reserve(to - from); }
  void u8(quint8 value) { put(value); }
  void u16(quint16 value) { put(qToLittleEndian(value)); }
  void u32(quint32 value) { put(qToLittleEndian(value)); }
  void bytes(QByteArrayView bytes) {
    u32(quint32(bytes.size()));
    putBytes(bytes.data(), bytes.size());
  }
  // A list with its length ahead of it, each item of itemSize bytes written by write. Only the
  // items that reach into the slice are looked at: the values of a hundred thousand jobs are
  // kept in some thirty slices, and each that wrote every item of the lists it touched went
  // over millions of them.
  template <typename List, typename Write> void list(const List& items, qsizetype itemSize, Write write) {
    u32(quint32(items.size()));
    const qsizetype start = mAt;
    const qsizetype end = start + qsizetype(items.size()) * itemSize;
    if (end > mFrom && start < mTo) {
      const qsizetype first = std::max<qsizetype>(0, (mFrom - start) / itemSize);
      mAt = start + first * itemSize;
      for (qsizetype i = first; i < qsizetype(items.size()) && mAt < mTo; ++i) write(items[i]);
    }
    mAt = end;
  }
  QByteArray take() { return std::move(mBytes); }

private:
  template <typename T> void put(T value) { putBytes(reinterpret_cast<const char*>(&value), sizeof value); }
  void putBytes(const char* data, qsizetype size) {
    const qsizetype first = std::max(mFrom - mAt, qsizetype(0));
    const qsizetype last = std::min(mTo - mAt, size);
    if (first < last) mBytes.append(data + first, last - first);
    mAt += size;
  }
  qsizetype mFrom, mTo;
  qsizetype mAt = 0;
  QByteArray mBytes;
};

// Reads the kept bytes in order as their pieces come, each let go of once read, so that the
// tens of megabytes of a hundred thousand jobs are never held whole beside the values made of
// them. A read that straddles two pieces is put together from both.
class KeptReader {
public:
  explicit KeptReader(HistoryValues::KeptPieces& pieces) : mPieces(pieces), mLeft(pieces.size()) {}
  bool u8(quint8& value) { return get(value); }
  bool u16(quint16& value) { return get(value); }
  bool u32(quint32& value) { return get(value); }
  // A list's length, when the bytes left can hold that many items of the size.
  bool length(quint32& count, qsizetype itemSize) { return u32(count) && qsizetype(count) <= mLeft / itemSize; }
  bool bytes(QByteArray& bytes) {
    quint32 size = 0;
    if (!length(size, 1)) return false;
    bytes.resize(size);
    return read(bytes.data(), size);
  }
  // Every byte claimed read, and nothing left of the last piece.
  bool atEnd() const { return mLeft == 0 && mAt == mPiece.size(); }

private:
  template <typename T> bool get(T& value) {
    if (mPiece.size() - mAt >= qsizetype(sizeof value) && mLeft >= qsizetype(sizeof value)) {
      value = qFromLittleEndian<T>(mPiece.constData() + mAt);
      mAt += sizeof value;
      mLeft -= sizeof value;
      return true;
    }
    char straddling[sizeof value];
    if (!read(straddling, sizeof value)) return false;
    value = qFromLittleEndian<T>(straddling);
    return true;
  }
  bool read(char* to, qsizetype size) {
    if (size > mLeft) return false;
    while (size > 0) {
      if (mAt == mPiece.size()) {
        mPiece = mPieces.next();
        mAt = 0;
        if (mPiece.isEmpty()) return false;
      }
      const qsizetype taken = std::min(size, mPiece.size() - mAt);
      std::memcpy(to, mPiece.constData() + mAt, size_t(taken));
      mAt += taken;
      to += taken;
      size -= taken;
      mLeft -= taken;
    }
    return true;
  }

  HistoryValues::KeptPieces& mPieces;
  qsizetype mLeft;  // of the bytes all pieces hold
  QByteArray mPiece;
  qsizetype mAt = 0;
};

// The bytes of one view as one piece, not copied.
class WholeBytes : public HistoryValues::KeptPieces {
public:
  explicit WholeBytes(QByteArrayView bytes) : mBytes(bytes) {}
  qsizetype size() const override { return mBytes.size(); }
  QByteArray next() override { return std::exchange(mGiven, true) ? QByteArray() : QByteArray::fromRawData(mBytes.data(), mBytes.size()); }

private:
  QByteArrayView mBytes;
  bool mGiven = false;
};

constexpr qsizetype kKeptEntrySize = 6 * sizeof(quint32) + 1;

}  // namespace

qsizetype HistoryValues::keptSize() const {
  if (!d || !d->compact) return 0;
  const qsizetype members = QJsonDocument(d->members).toJson(QJsonDocument::Compact).size();
  return 4 + kKeptMark.size() + 4 + members + 4 + 4 * d->ends.size() + 4 + 2 * d->chars.size() + 4 +
         kKeptEntrySize * d->jobs.size() + 4 + 4 * d->colors.size() + 4 + 8 * d->fields.size();
}

QByteArray HistoryValues::toBytes() const { return toBytes(0, keptSize()); }

QByteArray HistoryValues::toBytes(qsizetype from, qsizetype size) const {
  if (!d || !d->compact) return {};
  const qsizetype whole = keptSize();
  from = std::clamp(from, qsizetype(0), whole);
  KeptWriter out(from, from + std::clamp(size, qsizetype(0), whole - from));
  out.bytes(kKeptMark);
  out.bytes(QJsonDocument(d->members).toJson(QJsonDocument::Compact));
  out.list(d->ends, 4, [&](quint32 end) { out.u32(end); });
  out.list(d->chars, 2, [&](QChar c) { out.u16(c.unicode()); });
  out.list(d->jobs, kKeptEntrySize, [&](const Entry& job) {
    for (const quint32 value : {job.jobID, job.captureID, job.createdBy, job.updatedAt, job.colorsEnd, job.fieldsEnd})
      out.u32(value);
    out.u8(job.lists);
  });
  out.list(d->colors, 4, [&](TextID color) { out.u32(color); });
  out.list(d->fields, 8, [&](const Field& field) {
    out.u32(field.key);
    out.u32(field.value);
  });
  return out.take();
}

std::optional<HistoryValues> HistoryValues::fromBytes(QByteArrayView bytes) {
  WholeBytes whole(bytes);
  return fromBytes(whole);
}

std::optional<HistoryValues> HistoryValues::fromBytes(KeptPieces& pieces) {
  KeptReader in(pieces);
  QByteArray mark;
  QByteArray members;
  if (!in.bytes(mark) || mark != kKeptMark || !in.bytes(members)) return std::nullopt;
  const QJsonDocument document = QJsonDocument::fromJson(members);
  if (!document.isObject()) return std::nullopt;
  auto data = std::make_shared<Data>();
  data->members = document.object();
  quint32 count = 0;
  if (!in.length(count, sizeof(quint32))) return std::nullopt;
  data->ends.resize(count);
  for (quint32& end : data->ends) {
    if (!in.u32(end)) return std::nullopt;
  }
  if (!in.length(count, sizeof(quint16))) return std::nullopt;
  data->chars.resize(count);
  for (QChar& c : data->chars) {
    quint16 unit = 0;
    if (!in.u16(unit)) return std::nullopt;
    c = QChar(unit);
  }
  quint32 previousEnd = 0;
  for (const quint32 end : data->ends) {
    if (end < previousEnd || end > quint32(data->chars.size())) return std::nullopt;
    previousEnd = end;
  }
  const auto isText = [&](TextID id) { return id == kNone || id < quint32(data->ends.size()); };
  if (!in.length(count, kKeptEntrySize)) return std::nullopt;
  data->jobs.resize(count);
  for (Entry& job : data->jobs) {
    if (!in.u32(job.jobID) || !in.u32(job.captureID) || !in.u32(job.createdBy) || !in.u32(job.updatedAt) ||
        !in.u32(job.colorsEnd) || !in.u32(job.fieldsEnd) || !in.u8(job.lists))
      return std::nullopt;
    if (!isText(job.jobID) || !isText(job.captureID) || !isText(job.createdBy) || !isText(job.updatedAt) ||
        (job.lists & ~(kHasColors | kHasFields)))
      return std::nullopt;
  }
  if (!in.length(count, sizeof(TextID))) return std::nullopt;
  data->colors.resize(count);
  for (TextID& color : data->colors) {
    if (!in.u32(color) || color >= quint32(data->ends.size())) return std::nullopt;
  }
  if (!in.length(count, 2 * sizeof(TextID))) return std::nullopt;
  data->fields.resize(count);
  for (Field& field : data->fields) {
    if (!in.u32(field.key) || !in.u32(field.value) || !isText(field.key) || !isText(field.value)) return std::nullopt;
  }
  // Each job's lists start where the one before ends, and the last ends with the lists.
  quint32 colorsEnd = 0;
  quint32 fieldsEnd = 0;
  for (const Entry& job : data->jobs) {
    if (job.colorsEnd < colorsEnd || job.fieldsEnd < fieldsEnd) return std::nullopt;
    colorsEnd = job.colorsEnd;
    fieldsEnd = job.fieldsEnd;
  }
  if (colorsEnd != quint32(data->colors.size()) || fieldsEnd != quint32(data->fields.size()) || !in.atEnd())
    return std::nullopt;
  return HistoryValues(std::shared_ptr<const Data>(std::move(data)));
}

QJsonValue HistoryValues::value(QLatin1String member) const {
  return d ? d->members.value(member) : QJsonValue(QJsonValue::Undefined);
}

bool HistoryValues::isCompact() const { return !d || d->compact; }

qsizetype HistoryValues::jobCount() const { return d && d->compact ? d->jobs.size() : 0; }

HistoryValues::Job HistoryValues::job(qsizetype index) const {
  const Entry& entry = d->jobs.at(index);
  const quint32 colorsStart = index > 0 ? d->jobs.at(index - 1).colorsEnd : 0;
  const quint32 fieldsStart = index > 0 ? d->jobs.at(index - 1).fieldsEnd : 0;
  Job job{.jobID = entry.jobID, .captureID = entry.captureID, .createdBy = entry.createdBy, .updatedAt = entry.updatedAt};
  if (entry.lists & kHasColors)
    job.colors = std::span<const TextID>(d->colors.constData() + colorsStart, entry.colorsEnd - colorsStart);
  if (entry.lists & kHasFields)
    job.fields = std::span<const Field>(d->fields.constData() + fieldsStart, entry.fieldsEnd - fieldsStart);
  return job;
}

QStringView HistoryValues::text(TextID id) const {
  if (id == kNone || !d) return {};
  const quint32 start = id > 0 ? d->ends.at(id - 1) : 0;
  return QStringView(d->chars).sliced(start, d->ends.at(id) - start);
}

qsizetype HistoryValues::textCount() const { return d ? d->ends.size() : 0; }

QJsonObject HistoryValues::jobJson(qsizetype index) const {
  const Job listed = job(index);
  QJsonObject record;
  const auto insertText = [this](QJsonObject& object, QLatin1String name, TextID id) {
    if (id != kNone) object.insert(name, text(id).toString());
  };
  insertText(record, kJobID, listed.jobID);
  insertText(record, kCaptureID, listed.captureID);
  insertText(record, kCreatedBy, listed.createdBy);
  insertText(record, kUpdatedAt, listed.updatedAt);
  if (listed.colors) {
    QJsonArray colors;
    for (const TextID color : *listed.colors) colors.append(text(color).toString());
    record.insert(kColors, colors);
  }
  if (listed.fields) {
    QJsonArray fields;
    for (const Field& listedField : *listed.fields) {
      QJsonObject field;
      insertText(field, kKey, listedField.key);
      insertText(field, kValue, listedField.value);
      fields.append(field);
    }
    record.insert(kFields, fields);
  }
  return record;
}

}  // namespace QVDPortal
