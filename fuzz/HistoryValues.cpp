// The cloud history values as a run keeps them for the next one, read back from the portal cache.
#include <QJsonObject>
#include <cstdlib>

#include "fuzz/FuzzTarget.h"
#include "portal_cache/HistoryValues.h"

ORVEL_FUZZ_TARGET(HistoryValues) {
  const auto values = QVDPortal::HistoryValues::fromBytes(FuzzInput::bytes(data, size));
  if (!values) return;
  // Every text the lists and the collection read of them, then kept again as they were.
  qsizetype characters = 0;
  for (qsizetype index = 0; index < values->jobCount(); ++index) {
    const QVDPortal::HistoryValues::Job job = values->job(index);
    for (const auto id : {job.jobID, job.captureID, job.createdBy, job.updatedAt}) characters += values->text(id).size();
    if (job.colors) {
      for (const auto color : *job.colors) characters += values->text(color).size();
    }
    if (job.fields) {
      for (const auto& field : *job.fields) characters += values->text(field.key).size() + values->text(field.value).size();
    }
  }
  if (characters < 0) std::abort();
  const QJsonObject json = values->toJson();
  const auto again = QVDPortal::HistoryValues::fromBytes(values->toBytes());
  if (!again || again->toJson() != json) std::abort();
}
