/*
 * Builds a density value from four numbers, another value or a JSON record, and derives figures
 * such as grayness and hue error from it. The constructors that receive densities pass through
 * build, which stores the coordinates and settles the channel, so Channel is upper case whichever
 * way the value was made. The descriptive fields are filled in afterwards, by takeRecordFrom for
 * copies and field by field for JSON. Writing goes through one template that serves both kinds of
 * JSON record.
 */
#include "colour/cmDensity.h"

#include <algorithm>

#include "colour/ColourJson.h"
#include "colour/T7NCMDensity.h"
#include "platform/JsonWriter.h"

namespace {

bool isChannelLetter(const QString& channel) {
  return channel == QLatin1String("C") || channel == QLatin1String("M") || channel == QLatin1String("Y") ||
         channel == QLatin1String("V");
}

}  // namespace

cmDensity::cmDensity(double C, double M, double Y, double V, const QString& channel) { build(C, M, Y, V, channel); }

cmDensity::cmDensity(const std::shared_ptr<const cmDensity>& other) {
  const cmDensity& that = required(other, "density value to copy");
  // The densities are read through the accessors, so copying a value without coordinates raises. A
  // source channel of "-" is no channel letter, and build chooses again from the densities.
  build(that.C(), that.M(), that.Y(), that.V(), that.Channel);
  takeRecordFrom(that);
}

cmDensity::cmDensity(const QJsonObject* json) {
  using namespace ColourJson;
  // Returning before build leaves Channel empty too, not "-", and C() to V() raise on such a
  // value.
  if (!json || !hasType(*json, QStringLiteral("density"))) return;
  build(number(*json, QStringLiteral("c"), 0), number(*json, QStringLiteral("m"), 0),
        number(*json, QStringLiteral("y"), 0), number(*json, QStringLiteral("v"), 0),
        text(*json, QStringLiteral("channel")));
  name = text(*json, QStringLiteral("name"));
  Comment = text(*json, QStringLiteral("comment"));
  DeviceName = text(*json, QStringLiteral("devicename"));
  DeviceSN = text(*json, QStringLiteral("devicesn"));
  GUID = text(*json, QStringLiteral("guid"));
  setCreationDate(text(*json, QStringLiteral("created")));
}

void cmDensity::build(double C, double M, double Y, double V, const QString& channel) {
  // The order C, M, Y, V is the one the accessors index as 0 to 3.
  setCoordinates({C, M, Y, V}, QStringLiteral("Density"));
  Channel = channel.toUpper();
  if (!isChannelLetter(Channel)) {
    double chosenDensity = 0;
    // The visual density comes first in this call, unlike in the coordinates. chosenDensity only
    // receives an output that is not needed here, since Density() looks the value up by channel.
    Channel = T7NCM::AutoDensityFilter(V, C, M, Y, chosenDensity, QString());
  }
}

std::shared_ptr<cmDensity> cmDensity::Copy() const {
  auto copy = std::make_shared<cmDensity>(C(), M(), Y(), V(), Channel);
  copy->takeRecordFrom(*this);
  return copy;
}

// Name, instrument, comment and creation time; GUID, aperture and calibration stay new.
void cmDensity::takeRecordFrom(const cmDensity& other) {
  name = other.name;
  DeviceName = other.DeviceName;
  DeviceSN = other.DeviceSN;
  Created = other.Created;
  Comment = other.Comment;
}

double cmDensity::Density(const QString& channel) const {
  // An own channel of "-" matches no letter below and so gives 0.
  const QString letter = (channel.isEmpty() ? Channel : channel).toUpper();
  if (letter == QLatin1String("C")) return C();
  if (letter == QLatin1String("M")) return M();
  if (letter == QLatin1String("Y")) return Y();
  if (letter == QLatin1String("V")) return V();
  return 0;
}

double cmDensity::Grayness() const {
  // With C 1.2, M 0.3 and Y 0.6 this is 0.3 / 1.2 * 100 = 25.
  return std::min({C(), M(), Y()}) / std::max({C(), M(), Y()}) * 100;
}

double cmDensity::HueError() const {
  double sorted[3] = {C(), M(), Y()};
  std::sort(std::begin(sorted), std::end(sorted));
  const auto [low, middle, high] = sorted;
  // With C 1.2, M 0.3 and Y 0.6 the sorted values are 0.3, 0.6 and 1.2, giving 0.3 / 0.9 * 100,
  // about 33.3.
  return (middle - low) / (high - low) * 100;
}

QJsonObject cmDensity::toJSON() const { return JsonWriter::nested<QJsonObject>(*this); }

template <typename Record>
void cmDensity::writeJson(Record& json) const {
  // The JSON constructor accepts a record only with this type text, and it reads the keys below by
  // the same names; change both sides together.
  json.insert(QStringLiteral("type"), QStringLiteral("density"));
  json.insert(QStringLiteral("channel"), Channel);
  json.insert(QStringLiteral("c"), C());
  json.insert(QStringLiteral("m"), M());
  json.insert(QStringLiteral("y"), Y());
  json.insert(QStringLiteral("v"), V());
  json.insert(QStringLiteral("devicename"), DeviceName);
  json.insert(QStringLiteral("devicesn"), DeviceSN);
  json.insert(QStringLiteral("name"), name);
  json.insert(QStringLiteral("guid"), GUID);
  writeCommentAndCreated(json);
}

// The template's body is visible only here, so each record type that other sources use needs its
// own instantiation.
template void cmDensity::writeJson(QJsonObject&) const;
template void cmDensity::writeJson(JsonWriter::QtObject&) const;

std::shared_ptr<cmDensity> cmDensity::fromJSON(const QJsonObject* parent, const QString& key) {
  return ColourJson::readChild<cmDensity>(parent, key, QStringLiteral("density"));
}
