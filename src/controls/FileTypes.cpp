/*
 * Keeps one registry of file type records and answers filter questions from it. _Initialize fills
 * it through make, which enters each record in a list (for order) and in a hash by display name
 * (for lookup). A filter text is a ";"-separated list of those names; join writes it, and typesOf
 * reads it back for nameFilters and passes. Before _Initialize or after reset, the accessors
 * return null and no name is found.
 */
#include "controls/FileTypes.h"

#include <QHash>

#include "platform/ProcessState.h"

namespace FileTypes {

namespace {

struct Registry {
  QList<Type> order;
  QHash<QString, Type> byName;
  Type cxf3, measuredSheet, colorBar, icc, any, text, pdf, library, ase, mif, excel, aco, jpeg, png;
};

// A function-local static is built on the first call, so the registry exists however early another
// static object or start-up step asks for it.
Registry& registry() {
  static Registry r;
  return r;
}

// The display name must be unique: a second record of the same name would replace the first in the
// hash while both stayed in the ordered list.
Type make(const char* name, const char* extensions, const char* macType, bool imported, const char* conformsTo,
          const QString& uti) {
  auto type = std::make_shared<FileType>();
  type->DisplayName = QString::fromUtf8(name);
  type->Extensions = QString::fromUtf8(extensions);
  type->MacType = QString::fromUtf8(macType);
  type->IsImported = imported;
  type->ConformsTo = QString::fromUtf8(conformsTo);
  type->UTI = uti;
  registry().order.append(type);
  registry().byName.insert(type->DisplayName, type);
  return type;
}

QString own(const char* suffix) { return QLatin1String(kApplicationIdentifier) + QLatin1String(suffix); }

}  // namespace

QStringList FileType::extensionList() const {
  QStringList list;
  for (const QString& extension : Extensions.split(u';', Qt::SkipEmptyParts)) {
    // Brings both spellings to one form: ".txt;.csv" gives "txt" and "csv", "icc;icm" stays as it
    // is, and ".*" becomes the "*" that matches and nameFilters test for.
    const QString bare = extension.trimmed().startsWith(u'.') ? extension.trimmed().mid(1) : extension.trimmed();
    if (!bare.isEmpty()) list.append(bare);
  }
  return list;
}

bool FileType::matches(const QString& fileName) const {
  for (const QString& extension : extensionList()) {
    // The dot is part of the comparison, so "a.CXF" matches "cxf" but a file named plainly "cxf"
    // does not.
    if (extension == u'*' || fileName.endsWith(u'.' + extension, Qt::CaseInsensitive)) return true;
  }
  return false;
}

Type CxF3() { return registry().cxf3; }
Type VexoOrvelMeasuredSheet() { return registry().measuredSheet; }
Type VexoOrvelColorBar() { return registry().colorBar; }
Type ICC() { return registry().icc; }
Type Any() { return registry().any; }
Type Text() { return registry().text; }
Type Pdf() { return registry().pdf; }
Type VexoOrvelSpotColorLibrary() { return registry().library; }
Type ASE() { return registry().ase; }
Type MIF() { return registry().mif; }
Type ApplicationVndMsExcel() { return registry().excel; }
Type ACO() { return registry().aco; }
Type Jpeg() { return registry().jpeg; }
Type Png() { return registry().png; }

void _Initialize() {
  // Starting from an empty registry keeps a repeated call from listing each type twice. Records
  // handed out earlier stay alive through their shared pointers but are no longer the registered
  // ones.
  reset();
  Registry& r = registry();
  r.cxf3 = make("CxF3", "cxf", "CXF", true, ", public.data", QStringLiteral("public.cxf"));
  r.measuredSheet = make("Vexo Measured Sheet", "vexom", "VEXOM", false, ", public.data", own("-Vexo-Measured-Sheet"));
  r.colorBar = make("Vexo Color Bar Template", "vexob", "VEXOB", false, ", public.data", own("-Vexo-Color-Bar-Template"));
  r.icc = make("ICC Profile", "icc;icm", "????", true, ", public.data", QStringLiteral("public.icc"));
  r.any = make("special/any", ".*", "????", true, ", public.data", QStringLiteral("public.data"));
  r.text = make("text/plain", ".txt;.csv", "TEXT", true, "public.data, public.content", QStringLiteral("public.text"));
  r.pdf = make("application/pdf", ".pdf", "PDF ", true, "public.data, public.composite-content",
               QStringLiteral("com.adobe.pdf"));
  r.library = make("vexo", "vexo", "VEXO", false, ", public.data", own("-vexo-spot-library"));
  r.ase = make("ASE", ".ase", "ASEF", true, "public.data, public.composite-content", QStringLiteral("com.adobe.ase"));
  r.mif = make("MIF", "mif", "MIF", true, ", public.data", QStringLiteral("public.mif"));
  r.excel = make("Excel", ".xlsx", "xlsx", true, ", public.data", QString());
  r.aco = make("ACO", ".aco", "8BCO", true, "public.data, public.composite-content", QStringLiteral("com.adobe.aco"));
  r.jpeg = make("image/jpeg", ".jfif;.jpe;.jpeg;.jpg", "JPEG", true, "public.image, public.data",
                QStringLiteral("public.jpeg"));
  r.png = make("image/png", ".png", "PNGf", true, "public.image, public.data", QStringLiteral("public.png"));
}

QList<Type> registered() { return registry().order; }

// Assigning a fresh Registry clears the list, the hash and the named slots together, so they
// cannot disagree.
void reset() { registry() = Registry(); }
const ProcessState::OnReset kResetWithTheProcess(&reset);

QString join(const QList<Type>& types) {
  QStringList names;
  for (const Type& type : types)
    if (type) names.append(type->DisplayName);
  return names.join(u';');
}

QList<Type> typesOf(const QString& filter) {
  QList<Type> types;
  // Names are looked up exactly, letter case and spaces included. A name given twice yields its
  // type twice.
  for (const QString& name : filter.split(u';', Qt::SkipEmptyParts))
    if (const Type type = registry().byName.value(name)) types.append(type);
  return types;
}

// For example, "text/plain;special/any" gives "text/plain (*.txt *.csv)" and "special/any (*)".
QStringList nameFilters(const QString& filter) {
  QStringList filters;
  for (const Type& type : typesOf(filter)) {
    QStringList patterns;
    for (const QString& extension : type->extensionList())
      patterns.append(extension == u'*' ? QStringLiteral("*") : QStringLiteral("*.") + extension);
    filters.append(QStringLiteral("%1 (%2)").arg(type->DisplayName, patterns.join(u' ')));
  }
  return filters;
}

// One matching type is enough. A filter text that is empty or names no registered type passes no
// file.
bool passes(const QString& filter, const QString& fileName) {
  for (const Type& type : typesOf(filter))
    if (type->matches(fileName)) return true;
  return false;
}

}  // namespace FileTypes
