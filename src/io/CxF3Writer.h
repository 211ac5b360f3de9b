#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <memory>

#include "io/XMLFILE.h"

class CMColor;

// Writes Lab values and reflectance spectra as a CxF3 colour exchange document. Every colour
// becomes one object referring to a ColorSpecification element; colours of one kind, illuminant,
// observer, condition, instrument and serial number share one. The document is built in
// memory and then saved.
class CxF3Writer {
public:
  // A new document of the colours in list order, as standards or as samples ("trial"), each
  // under its own name. A missing colour, or one that is neither Lab nor spectral, is a
  // NilObjectException; a colour with a value that is no number (NaN, infinite) an
  // UnsupportedOperationException, since no reader would take it back.
  void create(const QList<std::shared_ptr<CMColor>>& colours, bool standard);
  // A new document of standard i then sample i for every index, both named names[i] (the
  // patch's name) where that is not empty, else by their own names; missing entries write
  // nothing.
  void Create(const QList<std::shared_ptr<CMColor>>& standards, const QList<std::shared_ptr<CMColor>>& samples,
              const QStringList& names = {});
  // The document as UTF-8 XML; a NilObjectException before any build.
  QByteArray bytes() const;
  // Replaces the file only once the new one is completely written; an IOException when it
  // cannot be, a NilObjectException before any build.
  void Save(const QString& path) const;
  bool Valid() const { return CxF3Doc != nullptr; }

private:
  struct ColorSpec {
    bool spectral;
    QString illuminant;
    QString observer;
    QString condition;
    QString instrument;
    QString serialNumber;
  };

  void initialize();
  static XmlNode& AddElement(XmlNode& parent, const QString& name);
  static void AddTextNode(XmlNode& parent, const QString& name, const QString& value);
  void createObjectNode(XmlNode& collection, const std::shared_ptr<CMColor>& colour, bool standard,
                        const QString& name);
  qsizetype GetColorSpecificationIndex(const ColorSpec& wanted);
  void Finalize();
  void createColorSpecifications(XmlNode& collection, qsizetype k) const;

  std::unique_ptr<XmlNode> CxF3Doc;
  XmlNode* ObjectCollection = nullptr;
  XmlNode* csc = nullptr;
  qint64 id = 0;
  QList<ColorSpec> colorSpecs;
};
