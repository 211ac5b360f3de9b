#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>
#include <utility>

#include "io/ImportReport.h"
#include "io/XMLFILE.h"

class CMColor;
class CMLab;
class cmSpectral;

// A CxF3 colour exchange file read into the program's colour values: its ColorSpecification
// elements by identifier and its colour objects, each a spectrum (its first usable
// reflectance, placed by its StartWL and Increment, else by those of its ColorSpecification
// element's wavelength range) or else a Lab value.
class CxF3 : public XMLFILE {
public:
  using ColorSpec = std::pair<QString, std::shared_ptr<XmlDictionary>>;
  using Device = std::pair<QString, QString>;  // model, serial number

  CxF3(const QByteArray& bytes, const QString& fileName);

  // The colours of the file in object order, each tagged with its object type; an empty list
  // when none can be read. Why objects were left out is in `report` when one is given.
  static QList<std::shared_ptr<CMColor>> ImportCxF(const QByteArray& bytes, const QString& fileName,
                                                   ImportReport* report = nullptr);
  // The same for a file on disk; a file that cannot be read gives an empty list.
  static QList<std::shared_ptr<CMColor>> ImportCxF(const QString& path, ImportReport* report = nullptr);

  // The file's name without a final ".cxf".
  QString DisplayName() const;

  // The illuminant and observer ("2" or "10") of the ColorSpecification element with that
  // identifier over the caller's values; the caller's stay where it says nothing or is missing.
  void getIlluminnantAndObserverFromColorSpecification(const QString& colorSpecId, QString& illuminant,
                                                       QString& observer) const;
  // That element's measurement condition ("M0".."M3", "SPIN", "SPEX"; "M?" when it
  // cannot be told) and instrument.
  QString GetMConditionFromColorSpecificationWithID(const QString& colorSpecId, Device& device) const;

  QString Creator;
  QString Description;
  QList<ColorSpec> ColorSpecifications;
  QList<std::pair<QString, std::shared_ptr<CMColor>>> ColorDataObjects;  // object type, colour
  ImportReport report;

private:
  void Event_Parse();
  void findColorSpecifications();
  static std::optional<ColorSpec> CreateColorSpecificationFromNode(const XmlNode& node);
  const XmlDictionary* colorSpec(const QString& colorSpecId) const;

  bool FindColorData();
  // One object's colour, or none with the reason in `problem`. Why each of its reflectances
  // that was not taken was refused goes to `refusedSpectra`, whether or not a colour results.
  std::shared_ptr<CMColor> FindColorDataInObjectNode(const XmlNode& object, QStringList& refusedSpectra,
                                                     QString& problem) const;
  // The first reflectance that can be placed; why those before it could not, in `refused`.
  std::shared_ptr<cmSpectral> CxF3ObjectNodeToCMSpectral(const XmlNode& colorValues, QStringList& refused) const;
  std::shared_ptr<CMLab> CxF3ObjectNodeToLab(const XmlNode& colorValues, QString& problem) const;
  // The spectrum of one reflectance element, or none with the reason in `problem`.
  std::shared_ptr<cmSpectral> reflectance(const XmlNode& element, QString& problem) const;
  // An attribute of the wavelength range of the ColorSpecification element with that
  // identifier ("StartWL", "Increment"); empty when it gives none.
  QString wavelengthRange(const QString& colorSpecId, const QString& attribute) const;
};
