#pragma once

#include <QColor>
#include <QJsonObject>
#include <QList>
#include <QMetaType>
#include <QString>
#include <memory>

class CMLab;

// The records of the maker's cloud colour-library service and the codes it answers with. Records
// are shared objects (std::shared_ptr); the list readers hand out new lists of records, never
// copies of records. Copy() makes a separate record where one thread hands records to another.
namespace Tintory {

// The codes are the service's own; a field may hold a value that is no member.
enum class ILLUMINANT : qint64 { Unrecognised = 0, A = 1, C = 2, D50 = 3, D55 = 4, D65 = 5, D75 = 6, F2 = 7, F7 = 8, F11 = 9 };
enum class OBSERVER_ANGLE : qint64 { Unrecognised = -1, Degree2 = 1, Degree10 = 4 };
// The service counts M1 first: M0 is 2.
enum class MEASUREMENT_MODE : qint64 { Unrecognised = 0, M1 = 1, M0 = 2, M2 = 3 };
// Library kinds: the program gives them no meaning, it keeps and sends back what it reads.
enum class LIBRARY_TYPES : qint64 {
  Unrecognised = -1,
  Type1 = 1,
  Type2 = 2,
  Type4 = 4,
  Type6 = 6,
  Type8 = 8,
  Type9 = 9
};
// The maker's instruments a library may be restricted to (nothing reads or fills the list yet).
enum class VexoDeviceTypes : qint64 { Unknown = 0, Vexo1 = 1, Vexo2 = 2 };

ILLUMINANT IlluminantFromInteger(qint64 code);
QString IlluminantToString(ILLUMINANT illuminant);
OBSERVER_ANGLE ObserverFromInteger(qint64 code);
QString ObserverToString(OBSERVER_ANGLE observer);
MEASUREMENT_MODE MeasurementModeFromInteger(qint64 code);
QString MeasurementModeToString(MEASUREMENT_MODE mode);
LIBRARY_TYPES LibraryTypeFromInteger(qint64 code);

class VexoColor;
class Library;
class Collection;
using ColorPtr = std::shared_ptr<VexoColor>;
using LibraryPtr = std::shared_ptr<Library>;
using CollectionPtr = std::shared_ptr<Collection>;

// One colour of the service.
class VexoColor {
public:
  VexoColor() = default;
  // Fills the record from a colour object; none leaves the initial values. A "labValue" or
  // "xyzValue" that is no object, or a member that cannot be read as the text or number wanted,
  // is a JSONException.
  explicit VexoColor(const QJsonObject* json);

  // The Lab value for colour bars, made on the first call and the same object ever after. An
  // OutOfBoundsException while `Lab` holds fewer than three numbers (nothing is kept then).
  std::shared_ptr<CMLab> CMLabalue();
  // The colour to paint: `HexString` read as #RRGGBB; white when it cannot be read so.
  QColor ColorValue() const;
  // A separate record with the same fields (its Lab value is made anew when asked for).
  ColorPtr Copy() const;

  // The colours of an answer's "data" array. Elements that are no object are passed over, and
  // so are colours with a coordinate that is not finite (logged); a colour without a Lab value
  // is kept. The list ends before a colour that cannot be read. An answer of more colours than
  // the settings allow (ServiceSettings::maxColours) is a JSONException naming the setting,
  // nothing built.
  static QList<ColorPtr> ColorsFromJSON(const QJsonObject* answer);

  QString ccode;
  QString createdByUserId;
  QString customCollectionId;
  QString customLibraryId;
  QList<double> density;
  QString HexString;
  QString id;
  ILLUMINANT illuminant = ILLUMINANT::Unrecognised;
  QList<double> Lab;  // L*, a*, b*
  QList<double> lch;  // no answer carries it; kept empty
  MEASUREMENT_MODE MeasurementMode = MEASUREMENT_MODE::Unrecognised;
  QString name;
  QString Note;
  // 0 in a record made without JSON, -1 (unrecognised) when an answer leaves it out.
  OBSERVER_ANGLE observer = OBSERVER_ANGLE(0);
  QString organizationId;
  QList<double> xyz;  // X, Y, Z

private:
  std::shared_ptr<CMLab> mCMLabValue;
};

// A named group of colours inside a library.
class Collection {
public:
  Collection() = default;
  explicit Collection(const QJsonObject* json);
  CollectionPtr Copy() const { return std::make_shared<Collection>(*this); }

  static QList<CollectionPtr> CollectionsFromJSON(const QJsonObject* answer);

  QString CreatedByUserId;
  QString CustomLIbraryID;  // the library that holds it
  QString ID;
  QString Name;
  QString OrganizationID;
};

// One library of the service: its identity and version, its conditions and limits and, once
// loaded, its collections and colours.
class Library {
public:
  // The groups in which the service lists libraries.
  enum class Categories : qint64 { Custom = 0, Shared = 1, Purchased = 2, OtherMaterials = 3 };
  enum class Comparisons : qint64 { NotSameLibrary = 0, SameVersion = 1, NewerThanOther = 2, OlderThanOther = 3 };

  Library() = default;
  explicit Library(const QJsonObject* json);

  bool CheckCurrent() const { return false; }
  // How this copy's version stands to another copy of the same library.
  Comparisons Compare(const LibraryPtr& other) const;
  // The colours of one collection (all colours for an empty identifier), in stored order.
  QList<ColorPtr> GetColors(const QString& collectionID) const;
  // A separate record whose collections and colours are separate records too.
  LibraryPtr Copy() const;

  static QList<LibraryPtr> LibraryListFromJSON(const QJsonObject* answer);

  QList<VexoDeviceTypes> AllowedVexoDevices;
  Categories Category = Categories::Custom;
  QList<CollectionPtr> Collections;
  QList<ColorPtr> Colors;
  QString CountryID;
  QString CreatedByUserId;
  QString CustomLibraryFileID;
  qint64 CustomLibraryFileVersion = 0;
  double ExcellentMax = 2.0;
  double GoodMax = 5.0;
  bool hasLoaded = false;
  QString ID;
  ILLUMINANT Illuminant = ILLUMINANT::Unrecognised;
  LIBRARY_TYPES LibraryType = LIBRARY_TYPES(0);
  double MarginalThreshold = 5.0;
  MEASUREMENT_MODE MeasurementMode = MEASUREMENT_MODE::Unrecognised;
  qint64 MultiPointAverageCount = 1;
  QString Name;
  OBSERVER_ANGLE ObserverAngle = OBSERVER_ANGLE(0);
  QString OrganizationId;
  double PassableMax = 10.0;
  double PassThreshold = 2.0;
};

}  // namespace Tintory

Q_DECLARE_METATYPE(Tintory::LibraryPtr)
Q_DECLARE_METATYPE(Tintory::CollectionPtr)
Q_DECLARE_METATYPE(Tintory::ColorPtr)
