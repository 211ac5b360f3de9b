/*
 * Collects the operating system, processor, machine model and memory size from Qt, kernel files
 * and sysconf; a kernel file or memory figure that cannot be read gives an empty string or 0, not
 * an error.
 */
#include <QFile>
#include <QSysInfo>
#include <unistd.h>

#include "analytics/GA4Client.h"

namespace {

// A small text file of the kernel's, trimmed; empty when it cannot be read (no
// right, no file).
QString readSystemFile(const char *path) {
  QFile file(QString::fromLatin1(path));
  if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
    return {};
  return QString::fromUtf8(file.readAll()).trimmed();
}

QString processorModel() {
  const QString cpuInfo = readSystemFile("/proc/cpuinfo");
  // The first match is enough, though the file repeats it per processor. The views point into
  // cpuInfo, which must outlive the loop.
  for (const QStringView line : QStringView(cpuInfo).split(u'\n'))
    if (line.startsWith(u"model name"))
      return line.mid(line.indexOf(u':') + 1).trimmed().toString();
  return {};
}

double physicalMemory() {
  const long pages = sysconf(_SC_PHYS_PAGES);
  const long pageSize = sysconf(_SC_PAGE_SIZE);
  // sysconf gives -1 on failure. Multiplying as doubles avoids integer overflow: 4194304 pages of
  // 4096 bytes make 17179869184.
  return pages > 0 && pageSize > 0 ? double(pages) * double(pageSize) : 0;
}

} // namespace

namespace GA4 {

SystemFacts ReadSystemFacts() {
  SystemFacts facts;
  facts.osName = QSysInfo::productType();
  facts.osVersion = QSysInfo::productVersion();
  facts.cpuBrand = processorModel();
  facts.machineModel = readSystemFile("/sys/class/dmi/id/product_name");
  facts.physicalMemory = physicalMemory();
  return facts;
}

} // namespace GA4
