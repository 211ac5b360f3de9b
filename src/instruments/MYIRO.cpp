/*
 * Drives a strip and spot instrument through a C library whose functions are looked up by name.
 * Connect makes its object current, registers the event handler and only then opens the port.
 * Library events enter at deviceEvent, move to the application's thread and reach the current
 * callback, which either reads the finished data or disconnects. ProcessMeasurement turns the
 * library's float buffers into spectra and passes them to VEXO. The current instrument, callback
 * and library sit in function-local statics, so the connection state is shared by the whole
 * program.
 */
#include "instruments/MYIRO.h"

#include <QCoreApplication>
#include <QDebug>
#include <QFile>
#include <QLibrary>
#include <QThread>
#include <QtEndian>
#include <algorithm>
#include <cstring>

#include "colour/cmSpectral.h"
#include "colour/cmSpectralSet.h"
#include "instruments/DeferredCalls.h"
#include "instruments/MYIROLibrary.h"
#include "instruments/ThirdPartyLibraries.h"
#include "instruments/VEXODriver.h"

#if defined(Q_OS_LINUX)
#include <elf.h>
#endif

namespace {

// More patches than any strip holds, or more ports than any computer has, mean a faulty
// library; nothing is allocated for them.
constexpr qint64 kMaxPatches = 1000;
constexpr qint64 kMaxPorts = 1000;

// Returns a reference so that Connect, Disconnect and the destructor can fill or empty the slot
// itself. The slot owns its object: an instrument nobody else holds lives until the slot is
// cleared.
std::shared_ptr<MYIRO>& current() {
  static std::shared_ptr<MYIRO> instrument;
  return instrument;
}

std::shared_ptr<MYIROCallback>& currentCallback() {
  static std::shared_ptr<MYIROCallback> callback;
  return callback;
}

// Disconnect leaves this slot filled; the next successful BuildCallback replaces it.
std::shared_ptr<QLibrary>& currentLibrary() {
  static std::shared_ptr<QLibrary> library;
  return library;
}

// A C export carries no signature to check, so Function has to be the MYIROLibrary alias that
// belongs to the given name.
template <class Function>
Function bind(const char* exportName) {
  return ThirdPartyLibraries::bind<Function>(QLatin1String(MYIRO::kLibrary), exportName);
}

// The C entry point the library calls, on any thread. It never lets a failure into the library.
void deviceEvent(std::int32_t event, std::uint32_t second, std::int32_t third) {
  // Widened to qint64 because Callback reads the event with toLongLong. The lambda below copies
  // the list, since a posted call runs after this frame has gone.
  const QList<QVariant> arguments{QVariant(qint64(event)), QVariant(qint64(second)), QVariant(qint64(third))};
  const auto deliver = [arguments] {
    // The local pointer keeps the callback alive while it runs: an instrument-gone event clears
    // the shared callback slot from inside this very call.
    if (const std::shared_ptr<MYIROCallback> callback = MYIRO::CurrentCallback()) callback->Callback(arguments);
  };
  QCoreApplication* application = QCoreApplication::instance();
  if (!application) return;
  if (QThread::currentThread() != application->thread()) {
    DeferredCalls::post(0, deliver);
    return;
  }
  try {
    deliver();
  } catch (const std::exception& failure) {
    qDebug() << "MYIRO device event" << event << "failed:" << failure.what();
  }
}

// The names a shared library's dynamic symbol table defines.
QStringList exportedNames(const QString& path) {
  QStringList names;
#if defined(Q_OS_LINUX)
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return names;
  const QByteArray image = file.readAll();
  // Subtracts instead of adding offset and size, so huge values from a damaged file cannot wrap
  // round and pass. With a 100-byte image, offset 90 and size 20, the test is 20 <= 10 and fails.
  const auto fits = [&](quint64 offset, quint64 size) { return offset <= quint64(image.size()) && size <= quint64(image.size()) - offset; };
  // The structures below are the 64-bit ones, so a 32-bit file, or one that is not ELF at all,
  // gives an empty list.
  if (!fits(0, sizeof(Elf64_Ehdr)) || !image.startsWith(ELFMAG) || image.at(EI_CLASS) != ELFCLASS64) return names;
  Elf64_Ehdr header;
  memcpy(&header, image.constData(), sizeof header);
  // Copies section header number index into out. False means that the index lies beyond the table
  // or the header beyond the file, and out is then unchanged.
  const auto section = [&](quint64 index, Elf64_Shdr* out) {
    const quint64 offset = header.e_shoff + index * sizeof(Elf64_Shdr);
    if (index >= header.e_shnum || !fits(offset, sizeof(Elf64_Shdr))) return false;
    memcpy(out, image.constData() + offset, sizeof *out);
    return true;
  };
  Elf64_Shdr symbols, strings;
  for (quint64 i = 0; i < header.e_shnum; ++i) {
    if (!section(i, &symbols) || symbols.sh_type != SHT_DYNSYM) continue;
    // In a dynamic symbol section sh_link is the index of its string table. Checking both ranges
    // once here lets the loop below read entries without testing each against the file size.
    if (!section(symbols.sh_link, &strings) || !fits(symbols.sh_offset, symbols.sh_size) ||
        !fits(strings.sh_offset, strings.sh_size)) {
      break;
    }
    // Stops before a cut-off last entry. Entries take 24 bytes, so a section of 50 bytes yields
    // those at 0 and 24, while 48 + 24 exceeds 50.
    for (quint64 at = 0; at + sizeof(Elf64_Sym) <= symbols.sh_size; at += sizeof(Elf64_Sym)) {
      Elf64_Sym symbol;
      memcpy(&symbol, image.constData() + symbols.sh_offset + at, sizeof symbol);
      // Undefined symbols are those the library imports from elsewhere, not names it offers.
      if (symbol.st_shndx == SHN_UNDEF || symbol.st_name >= strings.sh_size) continue;
      const char* start = image.constData() + strings.sh_offset + symbol.st_name;
      // The length is bounded by what remains of the string table, so a last name without its NUL
      // cannot run past the end.
      names.append(QString::fromUtf8(start, qsizetype(qstrnlen(start, strings.sh_size - symbol.st_name))));
    }
    break;
  }
#else
  Q_UNUSED(path);
#endif
  return names;
}

// Copies the values into a list of its own, so the caller may reuse the buffer afterwards. The
// pointer must have kBands floats behind it.
std::shared_ptr<cmSpectral> spectrum(const float* values, const QString& mode, qint64 serialNumber, bool calibrated) {
  QList<double> reflectances;
  for (int band = 0; band < MYIROLibrary::kBands; ++band) reflectances.append(values[band]);
  auto spectral = std::make_shared<cmSpectral>(reflectances, mode);
  spectral->MeasurementMode = mode;
  spectral->DeviceName = QStringLiteral("MYIRO-1");
  spectral->DeviceSN = QString::number(serialNumber);
  spectral->calibrationStatus = calibrated ? VEXO::CalibrationStatus::Plus : VEXO::CalibrationStatus::Minus;
  spectral->aperture = T7NCM::apertures::mm3_5;
  return spectral;
}

}  // namespace

// ---- Ports.

MYIROPortInfo::MYIROPortInfo(const QByteArray& record) {
  if (record.isEmpty()) {
    qDebug() << "MYIRO Port Info Constructor - Memory block empty";
    return;
  }
  QByteArray full = record;
  // Pads a short record with zeros and cuts a long one, which keeps every fixed offset below
  // inside the buffer. mem still receives the record as it came.
  full.resize(sizeof(MYIROLibrary::PortRecord), '\0');
  const char* bytes = full.constData();
  State = qFromLittleEndian<qint32>(bytes + offsetof(MYIROLibrary::PortRecord, state));
  const char* name = bytes + offsetof(MYIROLibrary::PortRecord, name);
  Name = QString::fromLatin1(name, qsizetype(qstrnlen(name, sizeof(MYIROLibrary::PortRecord::name)))).trimmed();
  serialNumber = QString::number(qFromLittleEndian<qint32>(bytes + offsetof(MYIROLibrary::PortRecord, serialNumber)));
  mem = record;
}

// Asks twice: first with no array to learn the count, then with room for that many records.
QList<MYIROPortInfo> MYIRO::GetDevicePortList(bool retry) {
  const auto list = bind<MYIROLibrary::GetDevicePortListFunction>("FDX_GetDevicePortList");
  MYIROLibrary::PortCount count = 0;
  list(nullptr, &count, 0);
  if (count <= 0) return {};
  if (count > kMaxPorts) {
    qDebug() << "FDX_GetDevicePortList reported" << count << "ports";
    return {};
  }
  constexpr qsizetype recordSize = sizeof(MYIROLibrary::PortRecord);
  QByteArray records(count * recordSize, '\0');
  MYIROLibrary::PortCount filled = 0;
  list(reinterpret_cast<MYIROLibrary::PortRecord*>(records.data()), &filled, MYIROLibrary::Capacity(count));
  // More ports may turn up between the two calls. If the first reported 2 and the second 3, the
  // exchange is repeated once with retry off; a second mismatch gives an empty list.
  if (filled > count) return retry ? GetDevicePortList(false) : QList<MYIROPortInfo>();
  QList<MYIROPortInfo> ports;
  for (qint64 i = 0; i < count; ++i) {
    const MYIROPortInfo port(records.mid(i * recordSize, recordSize));
    // Drops records the library left untouched: they are still zero and so have an empty name. The
    // serial number would not show it, as a zero field reads "0".
    if (!port.Name.trimmed().isEmpty() && !port.serialNumber.trimmed().isEmpty()) ports.append(port);
  }
  return ports;
}

// ---- Shared state.

std::shared_ptr<MYIRO> MYIRO::CurrentMYIRO() { return current(); }
std::shared_ptr<MYIROCallback> MYIRO::CurrentCallback() { return currentCallback(); }
std::shared_ptr<QLibrary> MYIRO::CurrentDeclareLib() { return currentLibrary(); }

// Being current is not enough, because Connect fills the slot before the library has accepted the
// port.
bool MYIRO::IsMYIROConnected() {
  const std::shared_ptr<MYIRO> instrument = current();
  return instrument && instrument->isConnected;
}

// ---- Connection.

bool MYIRO::Connect(const MYIROPortInfo& port, qint64 value) {
  try {
    // The instrument this one replaces disconnects and announces before this one goes on.
    std::shared_ptr<MYIRO> replaced = std::move(current());
    current().reset();
    // If this was the last reference, the destructor runs here. It disconnects only when the
    // current slot is empty, so the slot must be cleared before this line and refilled after it.
    replaced.reset();
    current() = shared_from_this();
    // Comes before FDX_Connect so that events raised while the port opens already find a handler.
    BuildCallback();
    // The library reads a whole record, whatever the port was built from.
    QByteArray record = port.mem;
    record.resize(sizeof(MYIROLibrary::PortRecord), '\0');
    const MYIROLibrary::Result result = bind<MYIROLibrary::ConnectFunction>("FDX_Connect")(
        reinterpret_cast<const MYIROLibrary::PortRecord*>(record.constData()), std::int32_t(value));
    if (result != 0) {
      current().reset();
      return false;
    }
    GetDeviceInfo();
    // Set only once the device information has been read; an exception from that step goes to the
    // catch below, which clears the current slot.
    isConnected = true;
    VEXO::announceThirdPartyStatusChanged();
    return true;
  } catch (const std::exception& failure) {
    qDebug() << "MYIRO connection failed:" << failure.what();
    current().reset();
    return false;
  }
}

// Stores the new callback and library only after the handler was found and registered. When the
// lookup throws, the earlier pair stays in place and Connect reports failure.
void MYIRO::BuildCallback() {
  auto callback = std::make_shared<MYIROCallback>();
  auto library = std::make_shared<QLibrary>(ThirdPartyLibraries::filePath(QLatin1String(kLibrary)));
  const auto registerHandler = library->load() ? reinterpret_cast<MYIROLibrary::RegisterDeviceEventHandlerFunction>(
                                                     library->resolve("FDX_RegisterDeviceEventHandler"))
                                               : nullptr;
  if (!registerHandler) {
    throw FunctionNotFoundException(
        QStringLiteral("The function \"FDX_RegisterDeviceEventHandler\" was not found in the library \"%1\".")
            .arg(QLatin1String(kLibrary)));
  }
  // The handler type has no parameter for an object, which is why deviceEvent has to find its
  // target through the shared callback slot.
  registerHandler(&deviceEvent);
  currentCallback() = callback;
  currentLibrary() = library;
}

// A library failure returns early, with isConnected and the shared slots as they were. The
// destructor calls this too; there weak_from_this().lock() yields null, where shared_from_this()
// would throw.
void MYIRO::Disconnect() {
  try {
    bind<MYIROLibrary::NoArgumentFunction>("FDX_Disconnect")();
  } catch (const std::exception& failure) {
    qDebug() << "MYIRO disconnection failed:" << failure.what();
    return;
  }
  isConnected = false;
  // Held while the shared references go, in case they were the last holders of this object.
  const std::shared_ptr<MYIRO> self = weak_from_this().lock();
  current().reset();
  currentCallback().reset();
}

MYIRO::~MYIRO() {
  // Nothing is left to tell once the application has gone.
  if (!QCoreApplication::instance()) return;
  // An object replaced while someone still held it must not end its successor's connection.
  if (!current()) Disconnect();
  // Destructors are noexcept by default, so an exception escaping from here would end the program.
  try {
    VEXO::announceThirdPartyStatusChanged();
  } catch (const std::exception& failure) {
    qDebug() << "A listener failed on the MYIRO status change:" << failure.what();
  }
}

void MYIRO::GetDeviceInfo() {
  QByteArray block(sizeof(MYIROLibrary::DeviceInfo), '\0');
  bind<MYIROLibrary::GetDeviceInfoFunction>("FDX_GetDeviceInfo")(reinterpret_cast<MYIROLibrary::DeviceInfo*>(block.data()));
  const char* bytes = block.constData();
  SerialNumber = qFromLittleEndian<quint32>(bytes + offsetof(MYIROLibrary::DeviceInfo, serialNumber));
  QStringList numbers;
  for (int i = 0; i < 3; ++i) {
    // The three numbers lie 4 bytes apart from the start of firmware; 1, 2 and 15 become "1.2.15".
    numbers.append(QString::number(qFromLittleEndian<quint32>(bytes + offsetof(MYIROLibrary::DeviceInfo, firmware) + 4 * i)));
  }
  firmwareVersion = numbers.join(QLatin1Char('.'));
}

qint64 MYIRO::GetError() {
  const qint64 error = bind<MYIROLibrary::NoArgumentFunction>("FDX_GetError")();
  qDebug().noquote() << QStringLiteral("MYIRO Error number = %1").arg(error);
  return error;
}

// Reads the names from the file itself without loading the library. On platforms other than Linux
// exportedNames finds nothing, so the list is empty.
QStringList MYIRO::ListFunctions() {
  QStringList names;
  for (QString name : exportedNames(ThirdPartyLibraries::filePath(QLatin1String(kLibrary)))) {
    if (!name.trimmed().isEmpty() && !name.startsWith(QLatin1Char('_'))) names.append(name);
  }
  std::sort(names.begin(), names.end());
  return names;
}

// ---- Measure condition and calibration.

bool MYIRO::SetMeasureCondition(qint64 patches) {
  // Skips the library only if a condition was sent before, the count is the same and the
  // instrument is calibrated. Until calibration succeeds, each call goes through.
  if (MeasCondSet && patches == patchCount && Calibrated) return true;
  try {
    bind<MYIROLibrary::NoArgumentFunction>("FDX_StopMeasurement")();
    QByteArray block(sizeof(MYIROLibrary::MeasureCondition), '\0');
    // A strip of 21 patches is sent as strip 1 with patchCount 21; zero or a negative count is
    // sent as 0 and 0, a single reading.
    qToLittleEndian<qint32>(patches > 0 ? 1 : 0, block.data() + offsetof(MYIROLibrary::MeasureCondition, strip));
    qToLittleEndian<quint32>(patches > 0 ? quint32(patches) : 0,
                             block.data() + offsetof(MYIROLibrary::MeasureCondition, patchCount));
    const MYIROLibrary::Result result = bind<MYIROLibrary::SetMeasureConditionFunction>("FDX_SetMeasureCondition")(
        reinterpret_cast<const MYIROLibrary::MeasureCondition*>(block.constData()));
    // Records that a condition was sent, accepted or not. patchCount changes only on acceptance,
    // so it keeps naming the last accepted count.
    MeasCondSet = true;
    if (result != 0) {
      qDebug().noquote() << QStringLiteral("FDX_SetMeasureCondition failed: %1").arg(result);
      return false;
    }
    patchCount = patches;
    return true;
  } catch (const std::exception& failure) {
    qDebug().noquote() << QStringLiteral("Exception in SetMeasureCondition: %1").arg(QString::fromUtf8(failure.what()));
    return false;
  }
}

// If the first call is refused, Calibrated keeps its former value. Otherwise the calibration
// result is saved before switching to single readings, so the answer does not depend on whether
// that switch was accepted.
bool MYIRO::Calibrate() {
  if (bind<MYIROLibrary::CalibrationFunction>("FDX_SetCalibration")(0) != 0) return false;
  const MYIROLibrary::Result result = bind<MYIROLibrary::CalibrationFunction>("FDX_Calibration")(0);
  SetMeasureCondition(0);
  Calibrated = result == 0;
  return Calibrated;
}

// ---- Readings.

void MYIRO::ProcessMeasurement() {
  // The first read, without a table, only asks for the patch count; one read for each of M0, M1
  // and M2 follows. Every failure returns before the announcement, so listeners never receive a
  // partial reading.
  const auto read = bind<MYIROLibrary::GetMeasureDataFunction>("FDX_GetMeasureData");
  MYIROLibrary::ReadCondition condition{};
  condition.ten = 10;
  std::uint32_t count = 0, second = 0;
  const MYIROLibrary::Result counted = read(nullptr, &count, &second, 0, &condition);
  if (counted != 0 || count == 0) {
    qDebug().noquote() << QStringLiteral("No patches detected or error: %1").arg(counted);
    return;
  }
  if (count > kMaxPatches) {
    qDebug().noquote() << QStringLiteral("FDX_GetMeasureData reported %1 patches").arg(count);
    return;
  }
  const std::uint32_t patches = count;
  QList<MYIROLibrary::DataTableEntry> table(patches);
  // One block holds all patches, patch i starting at i * 36, so patch 2 begins at value 72. The
  // table keeps raw pointers into it, so it must not be resized while the reads go on.
  QList<float> buffers(qsizetype(patches) * MYIROLibrary::kBands, 0.0f);
  for (std::uint32_t i = 0; i < patches; ++i) table[i] = {buffers.data() + i * MYIROLibrary::kBands, MYIROLibrary::kBands, 0};

  static const QString modes[3] = {QStringLiteral("M0"), QStringLiteral("M1"), QStringLiteral("M2")};
  QList<std::shared_ptr<cmSpectral>> spectra[3];
  for (std::uint32_t j = 0; j < 3; ++j) {
    condition.condition = j;
    // The library writes its own count here, so the expected one is put back before each read.
    count = patches;
    const MYIROLibrary::Result result =
        read(table.data(), &count, &second, MYIROLibrary::Capacity(patches), &condition);
    if (result != 0) {
      qDebug().noquote() << QStringLiteral("FDX_GetMeasureData failed illum %1 rc=%2").arg(j).arg(result);
      return;
    }
    // Every condition must describe the same patches, all within the table.
    if (count != patches) {
      qDebug().noquote() << QStringLiteral("FDX_GetMeasureData reported %1 patches for illum %2, expected %3")
                                .arg(count).arg(j).arg(patches);
      return;
    }
    // Read from the driver's own buffers: the library may have rewritten the table.
    for (std::uint32_t k = 0; k < patches; ++k) {
      spectra[j].append(spectrum(buffers.constData() + k * MYIROLibrary::kBands, modes[j], SerialNumber, Calibrated));
    }
  }

  QList<cmSpectralSet> sets;
  for (std::uint32_t m = 0; m < patches; ++m) {
    // The M0, M1 and M2 spectra of one patch are joined; index m means the same patch in all three
    // lists.
    cmSpectralSet set(QList<std::shared_ptr<cmSpectral>>{spectra[0][m], spectra[1][m], spectra[2][m]});
    set.HardwareDriven = true;
    sets.append(set);
  }
  if (sets.size() == 1) {
    VEXO::AnnounceMeasurementComplete(sets.first());
  } else if (sets.size() > 1) {
    VEXO::AnnounceScanComplete(sets);
  }
}

// ---- Device events.

void MYIROCallback::Callback(const QList<QVariant>& arguments) {
  ParametersReceived = arguments;
  // An empty argument list gives 0, which matches neither event.
  const qint64 event = arguments.value(0).toLongLong();
  // This reference keeps the instrument alive while Disconnect empties the shared slot. If it is
  // the last one, the object is destroyed as this method returns.
  const std::shared_ptr<MYIRO> instrument = MYIRO::CurrentMYIRO();
  if (!instrument) return;
  if (event == MYIROLibrary::kReadingReady) {
    instrument->ProcessMeasurement();
  } else if (event == MYIROLibrary::kInstrumentGone) {
    // No longer the connected instrument: it disconnects, and announces as it ends.
    instrument->Disconnect();
  }
}
