// The cloud colour-library service's replies: the status that decides whether a reply is an
// answer at all, then library lists, collections and colours.
//
// An input may begin with a status line, "<HTTP status>[ <character set>]": the rest is the body
// of a reply of that status. Without one the whole input is the body of a 200 reply.
#include <QJsonObject>
#include <cstdlib>

#include "fuzz/FuzzTarget.h"
#include "cloud_libraries/TintoryCatalogue.h"
#include "cloud_libraries/TintoryManager.h"
#include "platform/Errors.h"

namespace {

struct Reply {
  int status = 200;
  QByteArray charset;
  QByteArray body;
};

Reply replyOf(const QByteArray& input) {
  const qsizetype end = input.indexOf('\n');
  const QList<QByteArray> line = input.left(end).trimmed().split(' ');
  bool number = false;
  const int status = line.first().toInt(&number);
  if (end < 0 || !number) return {200, {}, input};
  return {status, line.size() > 1 ? line[1] : QByteArray(), input.mid(end + 1)};
}

}  // namespace

// A short colour limit, so that refusals are reached with inputs of a fuzzer's size.
constexpr qint64 kColourLimit = 16;

ORVEL_FUZZ_TARGET(CloudReplies) {
  Tintory::ServiceSettings settings = Tintory::Settings();
  settings.maxColours = kColourLimit;
  Tintory::setSettings(settings);
  const Reply reply = replyOf(FuzzInput::bytes(data, size));
  // A reply refused from its text is never read; one let through is still never built past the
  // limit.
  const bool refused = !Tintory::Manager::ColourReplyRefusal(reply.body).isEmpty();
  // One session for the run: each reply is read as one more request of it.
  static Tintory::Catalogue catalogue;
  const std::optional<QJsonObject> answer =
      Tintory::Manager(catalogue).AnswerOf(reply.status, reply.body, reply.charset);
  // A reply of an error status is never an answer (it would be cached as the library's content)
  // and always tells the caller why.
  const bool success = reply.status >= 200 && reply.status < 300;
  if (!success && (answer || (!Tintory::Manager::FailedToConnect(catalogue) && !Tintory::Manager::Unauthorized(catalogue))))
    std::abort();
  if (!answer) return;
  const QJsonObject* given = &*answer;
  for (const auto& library : Tintory::Library::LibraryListFromJSON(given)) library->Copy();
  Tintory::Collection::CollectionsFromJSON(given);
  if (!refused) {
    try {
      if (Tintory::VexoColor::ColorsFromJSON(given).size() > kColourLimit) std::abort();
    } catch (const JSONException&) {
      // more colours than the limit, refused after parsing
    }
  }
  // One library's answer is refused with a JSONException when a member has the wrong kind, as its
  // callers expect; anything else escaping is a fault.
  try {
    Tintory::Library library(given);
  } catch (const JSONException&) {
  }
}
