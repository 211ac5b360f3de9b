/*
 * Drives an i1Pro instrument through functions looked up by name in the vendor's library.
 * ConnectAni1Pro opens the first instrument found, reads its abilities as text options and makes
 * it the shared current one. A one-second timer then checks that it is still there and whether its
 * button was pressed; a press leads through TriggerMeasurement to pushMeasurements, which
 * announces the spectra to the VEXO notifiers. Busy and inMeasure keep that timer away while other
 * work runs. The shared state has no lock, so these calls belong on one thread.
 */
#include "instruments/i1Pro.h"

#include <QCoreApplication>
#include <QDebug>
#include <QHash>
#include <QPointer>

#include "colour/cmSpectral.h"
#include "colour/cmSpectralSet.h"
#include "instruments/ThirdPartyLibraries.h"
#include "instruments/VEXODriver.h"
#include "platform/ProcessState.h"
#include "platform/SystemBeep.h"

namespace {

constexpr int kPollMilliseconds = 1000;
constexpr qint64 kOptionSize = 256;
// More instruments or samples than this mean a faulty library; nothing is read for them.
constexpr qint64 kMaxDevices = 64;
constexpr qint64 kMaxSamples = 1000;

// `current` is the instrument in use, `registry` the ones opened and not yet removed. The poller
// is owned by the application object, so it is held by a QPointer, which turns null if Qt destroys
// the timer first.
struct SharedState {
  std::shared_ptr<i1Pro> current;
  QList<std::shared_ptr<i1Pro>> registry;
  bool inMeasure = false;
  QString mcondition = QStringLiteral("M0");
  QPointer<i1Poller> poller;
};

SharedState& shared() {
  static SharedState state;
  return state;
}

// Looks the function up at each call. The template type must match the export's real signature,
// since nothing can check it at run time.
template <class Function>
Function bind(const char* exportName) {
  return ThirdPartyLibraries::bind<Function>(QLatin1String(i1Pro::kLibrary), exportName);
}

void dropPoller() {
  if (i1Poller* poller = shared().poller) {
    poller->stop();
    poller->deleteLater();  // it may be running its own action right now
  }
  // Emptying the pointer is what ends the polling: an Action still running compares itself with
  // Poller() and, finding a difference, does not start the timer again.
  shared().poller = nullptr;
}

bool contains(const QString& text, const char* word) { return text.contains(QLatin1String(word), Qt::CaseInsensitive); }

const QHash<qint64, QString>& resultTexts() {
  static const QHash<qint64, QString> texts{
      {0, QStringLiteral("OK")},
      {1, QStringLiteral("Exception!")},
      {2, QStringLiteral("Bad buffer")},
      {9, QStringLiteral("Invalid handle")},
      {10, QStringLiteral("Invalid argument")},
      {11, QStringLiteral("Device not open")},
      {12, QStringLiteral("Device not connected")},
      {13, QStringLiteral("Device not calibrated")},
      {14, QStringLiteral("No data available")},
      {15, QStringLiteral("No measurement mode set")},
      {17, QStringLiteral("No reference chart line.")},
      {18, QStringLiteral("No substrate white")},
      {20, QStringLiteral("Device already open")},
      {51, QStringLiteral("Device already in use")},
      {52, QStringLiteral("Device communication error")},
      {53, QStringLiteral("USB power problem")},
      {54, QStringLiteral("Not on white tile")},
      {60, QStringLiteral("Strip recognition failed")},
      {61, QStringLiteral("Chart correlation failed")},
      {62, QStringLiteral("Insufficient movement")},
      {63, QStringLiteral("Excessive movement")},
      {64, QStringLiteral("Scan started too early")},
      {65, QStringLiteral("User timeout")},
      {66, QStringLiteral("Incomplete scan")},
      {67, QStringLiteral("Device didn't move:")},
      {71, QStringLiteral("Device corrupt")},
      {72, QStringLiteral("Wavelength shift")},
  };
  return texts;
}

// Sets the flag for the length of a scope, whatever way the scope ends.
class Mark {
public:
  explicit Mark(bool& flag) : mFlag(flag) { mFlag = true; }
  // Clears the flag instead of restoring its earlier value, so two marks on the same flag must not
  // overlap: the inner one would clear it too early.
  ~Mark() { mFlag = false; }
  Mark(const Mark&) = delete;
  Mark& operator=(const Mark&) = delete;

private:
  bool& mFlag;
};

}  // namespace

// ---- The poller.

i1Poller::i1Poller() : QTimer(QCoreApplication::instance()) {
  setInterval(kPollMilliseconds);
  // Single shot, so the next second starts counting after Action has finished. A long reading
  // delays the next poll instead of piling polls up.
  setSingleShot(true);
  connect(this, &QTimer::timeout, this, &i1Poller::Action);
  start();
}

void i1Poller::Action() {
  try {
    // This copy keeps the instrument alive for the whole action, even if the poll finds it lost
    // and drops the shared references.
    const std::shared_ptr<i1Pro> current = i1Pro::i1();
    if (current && !current->Busy) i1Pro::Poll();
  } catch (const std::exception& failure) {
    // The poll goes on: a failure costs this action only.
    qDebug() << "i1Pro poll failed:" << failure.what();
  }
  if (i1Pro::Poller() == this) start();
}

// ---- Shared state.

std::shared_ptr<i1Pro> i1Pro::i1() { return shared().current; }
QList<std::shared_ptr<i1Pro>> i1Pro::i1s() { return shared().registry; }
bool i1Pro::inMeasure() { return shared().inMeasure; }
QString i1Pro::mcondition() { return shared().mcondition; }
i1Poller* i1Pro::Poller() { return shared().poller; }

// The poller goes first: assigning a fresh state would just empty the QPointer and leave the timer
// running under the application object.
void i1Pro::reset() {
  dropPoller();
  shared() = SharedState();
}
const ProcessState::OnReset kResetWithTheProcess(&i1Pro::reset, ProcessState::Stage::StopWork);

void i1Pro::Registeri1Pro(const std::shared_ptr<i1Pro>& instrument) {
  if (!shared().registry.contains(instrument)) shared().registry.append(instrument);
}

// An instrument that is not in the registry changes nothing, so a second removal cannot clear a
// newer current instrument.
void i1Pro::Removei1Pro(const std::shared_ptr<i1Pro>& instrument) {
  if (!shared().registry.removeOne(instrument)) return;
  shared().current.reset();
}

void i1Pro::ResetALL() { bind<i1ProLibrary::SetGlobalOptionFunction>("I1PRO3_SetGlobalOption")("Reset", "All"); }

// The handles are copied out of the library's array at once. A failure, a null array or a count
// above the limit (64 passes, 65 does not) gives an empty list, which callers treat as no
// instrument attached.
QList<i1ProLibrary::Handle> i1Pro::i1ProHandles() {
  try {
    i1ProLibrary::Handle* devices = nullptr;
    i1ProLibrary::Count count = 0;
    bind<i1ProLibrary::GetDevicesFunction>("I1PRO3_GetDevices")(&devices, &count);
    if (count <= 0 || !devices) return {};
    if (count > kMaxDevices) {
      qDebug() << "I1PRO3_GetDevices reported" << count << "devices";
      return {};
    }
    return QList<i1ProLibrary::Handle>(devices, devices + count);
  } catch (const std::exception&) {
    return {};
  }
}

qint64 i1Pro::Geti1ProCount() { return i1ProHandles().size(); }

bool i1Pro::IsI1ProConnected() {
  const std::shared_ptr<i1Pro> current = shared().current;
  return current && current->Connected();
}

// Unlike IsI1ProConnected(), this also drops an instrument found gone and announces its loss.
bool i1Pro::Hasi1Pro() {
  const std::shared_ptr<i1Pro> current = shared().current;
  if (!current) return false;
  if (current->Connected()) return true;
  forgetLost(current);
  return false;
}

// Pass a local copy, as the callers here do, never shared().current itself: the reset below would
// empty the reference before it is used again. Clearing comes before the announcement so that a
// listener asking i1() no longer gets the lost instrument.
void i1Pro::forgetLost(const std::shared_ptr<i1Pro>& instrument) {
  if (shared().current == instrument) shared().current.reset();
  instrument->AnnounceDisconnection();
  Removei1Pro(instrument);
}

i1Pro::ConnectCodes i1Pro::ConnectAni1Pro() {
  try {
    // A lost instrument is cleared away first, so that its stale entry does not stand in the way
    // of opening a new one.
    if (const std::shared_ptr<i1Pro> current = shared().current; current && !current->Connected()) forgetLost(current);
    if (Hasi1Pro()) return ConnectCodes::NotConnected;
    if (Geti1ProCount() == 0) return ConnectCodes::NotConnected;
    const auto instrument = std::make_shared<i1Pro>();
    if (!instrument->Connect()) return ConnectCodes::NotConnected;
    // Strip reading is required here. Connect() has already made the instrument current, so it has
    // to be disconnected again and not merely dropped.
    if (!instrument->ReflectanceScan) {
      if (const std::shared_ptr<i1Pro> current = shared().current) current->Disconnect();
      shared().current.reset();
      return ConnectCodes::NoStripSupport;
    }
    // Connect() selected the first mode on offer, which is a spot mode where there is one. This
    // switches to scanning and sets the strip recognition along with it.
    instrument->SetMode(QStringLiteral("ReflectanceScan"));
    shared().current = instrument;
    VEXO::announceThirdPartyStatusChanged();
    return instrument->isV3Plus ? ConnectCodes::ConnectedI1Pro3Plus : ConnectCodes::ConnectedI1Pro3;
  } catch (const std::exception& failure) {
    qDebug() << "i1Pro connection failed:" << failure.what();
    return ConnectCodes::NotConnected;
  }
}

// ---- Connection.

bool i1Pro::Connect() {
  // Keeps the poller away while the options are being read; each way out below clears it again.
  Busy = true;
  try {
    const QList<i1ProLibrary::Handle> handles = i1ProHandles();
    const bool connected = !handles.isEmpty() && Connect(handles.first());
    if (connected) VEXO::announceThirdPartyStatusChanged();
    Busy = false;
    return connected;
  } catch (const std::exception&) {
    Busy = false;
    return false;
  }
}

bool i1Pro::Connect(i1ProLibrary::Handle handle) {
  try {
    // Abilities left from an earlier connection would otherwise survive a failed opening.
    ClearAll();
    if (!shared().poller) shared().poller = new i1Poller();
    if (!handle) return false;
    const i1ProLibrary::Result opened = bind<i1ProLibrary::HandleFunction>("I1PRO3_OpenDevice")(handle);
    ProcessResult(opened);
    if (opened != 0) {
      shared().current.reset();
      return false;
    }
    // Must be set before the options are read, because getOption() passes this member to the
    // library.
    Handle = handle;
    // Needs an instrument already owned by a shared_ptr, as make_shared gives in ConnectAni1Pro;
    // otherwise shared_from_this() throws and the opening fails.
    shared().current = shared_from_this();

    SerialNumber = getOption(QStringLiteral("SerialNumber"), kOptionSize);
    const QString modes = getOption(QStringLiteral("AvailableMeasurementModes"), kOptionSize);
    ReflectanceSpot = contains(modes, "ReflectanceSpot");
    ReflectanceScan = contains(modes, "ReflectanceScan");
    EmissionSpot = contains(modes, "EmissionSpot");
    EmissionScan = contains(modes, "EmissionScan");
    AmbientLightSpot = contains(modes, "AmbientLightSpot");
    AmbientLightScan = contains(modes, "AmbientLightScan");
    DualReflectanceSpot = contains(modes, "DualReflectanceSpot");
    DualReflectanceScan = contains(modes, "DualReflectanceScan");
    const auto present = [&](const char* key) { return getOption(QLatin1String(key), kOptionSize) == QLatin1String("1"); };
    Has964Reporting = present("964Reporting");
    HasAmbientLight = present("HasAmbientLight");
    HasLowResolution = present("HasLowResolution");
    MaxRulerLength = ThirdPartyLibraries::leadingWholeNumber(getOption(QStringLiteral("MaxRulerLength"), kOptionSize));
    HasHeadSensor = present("HasHeadSensor");
    HasPolarizer = present("HasPolarizer");
    deviceType = getOption(QStringLiteral("DeviceTypeKey"), kOptionSize);
    isV3Plus = deviceType.compare(QLatin1String("i1Pro3(LA)"), Qt::CaseInsensitive) == 0;
    i1Pro3ApertureLarge = isV3Plus;
    isV3Pro = !isV3Plus;
    usingZebra = true;
    mmodes = getOption(QStringLiteral("AvailableIlluminationsKey"), kOptionSize).split(QLatin1Char(';'));

    // The order is the preference for the starting mode. For "ReflectanceScan;EmissionSpot" the
    // first entry is unavailable, so ReflectanceScan is selected and the loop ends there.
    // EmissionScan is not listed, so an instrument offering nothing else is closed again.
    const std::pair<bool, const char*> offered[] = {{ReflectanceSpot, "ReflectanceSpot"},
                                                    {ReflectanceScan, "ReflectanceScan"},
                                                    {EmissionSpot, "EmissionSpot"},
                                                    {AmbientLightSpot, "AmbientLightSpot"},
                                                    {AmbientLightScan, "AmbientLightScan"}};
    for (const auto& [available, mode] : offered) {
      if (!available) continue;
      Registeri1Pro(shared_from_this());
      return SetOption(QStringLiteral("MeasurementMode"), QLatin1String(mode));
    }
    // Nothing this program can measure with: the device is closed again.
    bind<i1ProLibrary::HandleFunction>("I1PRO3_CloseDevice")(Handle);
    Handle = nullptr;
    shared().current.reset();
    return false;
  } catch (const std::exception& failure) {
    qDebug() << "i1Pro could not be opened:" << failure.what();
    return false;
  }
}

bool i1Pro::Connected() {
  if (!Handle) return false;
  if (bind<i1ProLibrary::HandleFunction>("I1PRO3_GetConnectionStatus")(Handle) == i1ProLibrary::kStatusConnected) {
    return true;
  }
  // Gone: the library's hold on it is released.
  const i1ProLibrary::Handle lost = Handle;
  // Cleared before the close, so that a failure in that call cannot leave a dead handle behind to
  // be used or closed a second time.
  Handle = nullptr;
  bind<i1ProLibrary::HandleFunction>("I1PRO3_CloseDevice")(lost);
  return false;
}

void i1Pro::Disconnect() {
  Busy = false;
  if (!Handle) return;
  // Removing the instrument from the registry and from `current` may release the last other
  // references; this one keeps the object alive until the method ends.
  const std::shared_ptr<i1Pro> self = shared_from_this();
  // Reset before closing, while the device still answers.
  SetOption(QStringLiteral("Reset"), QStringLiteral("All"));
  bind<i1ProLibrary::HandleFunction>("I1PRO3_CloseDevice")(Handle);
  Handle = nullptr;
  Removei1Pro(self);
  // The timer is shared, so it stops when no opened instrument remains.
  if (shared().registry.isEmpty()) dropPoller();
  shared().current.reset();
  VEXO::announceThirdPartyStatusChanged();
}

void i1Pro::ClearAll() {
  ReflectanceSpot = ReflectanceScan = EmissionSpot = EmissionScan = false;
  AmbientLightSpot = AmbientLightScan = DualReflectanceSpot = DualReflectanceScan = false;
  ReflectanceM3Spot = ReflectanceM3Scan = false;
  Has964Reporting = HasAmbientLight = HasLowResolution = HasHeadSensor = HasPolarizer = false;
  HasIndicatorLed = hasWavelengthLED = false;
  isV2 = isV3Plus = isV3Pro = i1Pro3ApertureLarge = usingZebra = false;
  deviceType.clear();
  SerialNumber.clear();
}

// ---- Options.

QString i1Pro::getOption(const QString& key, qint64 size) {
  if (size <= 0) return {};
  QByteArray buffer(size, '\0');
  // Passed by address, so the library may change it. The text's end is therefore searched for
  // within `size`, not within this count.
  i1ProLibrary::Count bufferSize = size;
  const QByteArray name = key.toUtf8();
  const i1ProLibrary::Result result =
      bind<i1ProLibrary::GetOptionFunction>("I1PRO3_GetOption")(Handle, name.constData(), buffer.data(), &bufferSize);
  ProcessResult(result);
  if (result != 0) return {};
  // Never past the buffer, whatever the library wrote into it.
  return QString::fromUtf8(buffer.constData(), qsizetype(qstrnlen(buffer.constData(), size_t(size))));
}

// A failure is told by the return value alone. Unlike getOption(), this does not update
// lastMessage or lastErrorMessage.
bool i1Pro::SetOption(const QString& key, const QString& value) {
  const QByteArray name = key.toUtf8(), text = value.toUtf8();
  return bind<i1ProLibrary::SetOptionFunction>("I1PRO3_SetOption")(Handle, name.constData(), text.constData()) == 0;
}

QString i1Pro::GetMode() { return getOption(QStringLiteral("MeasurementMode"), kOptionSize); }

bool i1Pro::SetMode(const QString& mode) {
  if (!SetOption(QStringLiteral("MeasurementMode"), mode)) return false;
  // Strip reading also needs a recognition method, chosen by usingZebra, which Connect() sets. The
  // answer is then that of the second option, so false can mean that the mode itself was already
  // changed.
  if (mode.compare(QLatin1String("ReflectanceScan"), Qt::CaseInsensitive) == 0) {
    return SetOption(QStringLiteral("RecognitionKey"),
                     usingZebra ? QStringLiteral("RecognitionPositionDark") : QStringLiteral("RecognitionBasic"));
  }
  return true;
}

QStringList i1Pro::GetSupportedMConditions() {
  const QString reply = getOption(QStringLiteral("AvailableResultIndexesKey"), kOptionSize);
  if (reply.isEmpty()) return {};
  const QStringList conditions = reply.split(QLatin1Char(';'));
  const QString preferred = shared().mcondition.trimmed();
  // Asking for the list can change the shared preference: with "M0;M1;M2" on offer and "M3"
  // preferred, the preference becomes "M0". An empty reply leaves it alone.
  if (preferred.isEmpty() || !conditions.contains(shared().mcondition)) shared().mcondition = conditions.first();
  return conditions;
}

void i1Pro::ProcessResult(qint64 code) {
  lastMessage = code;
  // A code missing from the table leaves the earlier text in place, so lastMessage is the one to
  // trust for the latest result.
  if (const auto text = resultTexts().constFind(code); text != resultTexts().constEnd()) lastErrorMessage = *text;
}

// ---- Calibration.

bool i1Pro::Calibrate(bool) {
  if (!Handle) {
    Busy = false;
    return false;
  }
  try {
    // Keeps the poller from talking to the instrument during calibration, and is undone on failure
    // as well.
    Mark busy(Busy);
    const i1ProLibrary::Result result = bind<i1ProLibrary::HandleFunction>("I1PRO3_Calibrate")(Handle);
    ProcessResult(result);
    return result == 0;
  } catch (const std::exception&) {
    return false;
  }
}

// Asks for a margin before expiry: 301 left counts as calibrated, 300 does not. A failed query
// counts as not calibrated.
bool i1Pro::Calibrated() {
  try {
    return ThirdPartyLibraries::leadingWholeNumber(getOption(QStringLiteral("TimeUntilCalibrationExpire"), kOptionSize)) >
           300;
  } catch (const std::exception&) {
    return false;
  }
}

// ---- Poll.

void i1Pro::Poll() {
  const std::shared_ptr<i1Pro> current = shared().current;
  if (!current) return;
  if (current->Ping()) {
    current->Busy = false;
    return;
  }
  forgetLost(current);
}

// True means that the instrument is not known to be lost, not that anything was measured. Work in
// progress or a missing handle returns before the library is asked, so a poll cannot disturb a
// reading. False makes Poll() forget the instrument.
bool i1Pro::Ping() {
  if (shared().inMeasure || Busy || !Handle) return true;
  if (!Connected()) return false;
  if (!ButtonPressed()) return true;
  // A press on an instrument that is not calibrated is ignored.
  if (!Calibrated()) return true;
  if (GetMode().toLower().contains(QLatin1String("scan"))) SystemBeep::sound();
  if (TriggerMeasurement()) {
    pushMeasurements(false);
  } else {
    pass = 0;
  }
  return true;
}

bool i1Pro::ButtonPressed() {
  return bind<i1ProLibrary::HandleFunction>("I1PRO3_GetButtonStatusD")(Handle) == i1ProLibrary::kButtonPressed;
}

bool i1Pro::TriggerMeasurement() {
  // Covers the trigger alone and ends with this method; pushMeasurements() then sets Busy for the
  // time it reads the results.
  Mark measuring(shared().inMeasure);
  const QString mode = GetMode().toLower();
  if (mode.contains(QLatin1String("reflectance")) && mode.contains(QLatin1String("scan"))) {
    SystemBeep::sound();
    if (usingZebra) SetOption(QStringLiteral("PatchesPerLine"), QString::number(PatchesPerRow));
  }
  const i1ProLibrary::Result result = bind<i1ProLibrary::HandleFunction>("I1PRO3_TriggerMeasurement")(Handle);
  ProcessResult(result);
  return result == 0;
}

// Triggers in the three spot modes and does nothing in a scan mode. The reading reaches listeners
// through pushMeasurements(), not through the return value, which is false on every path.
bool i1Pro::AutomatedMeasurementCalled() {
  const QString mode = GetMode();
  for (const char* spot : {"ReflectanceSpot", "AmbientLightSpot", "EmissionSpot"}) {
    if (mode.compare(QLatin1String(spot), Qt::CaseInsensitive) != 0) continue;
    if (TriggerMeasurement()) pushMeasurements(false);
    break;
  }
  return false;
}

// ---- Readings.

qint64 i1Pro::GetNumberOfAvailableSamples() {
  const qint64 samples = bind<i1ProLibrary::HandleFunction>("I1PRO3_GetNumberOfAvailableSamples")(Handle);
  // The beep makes this more than a query, so it is called once per reading.
  if (samples > 0) SystemBeep::sound();
  return samples;
}

// An empty list marks a failed read, which the caller skips. On success the floats are widened to
// doubles, always kBands of them.
QList<double> i1Pro::GetSpectrum(qint64 sample) {
  float spectrum[i1ProLibrary::kBands] = {};
  if (bind<i1ProLibrary::GetSpectrumFunction>("I1PRO3_GetSpectrum")(Handle, spectrum, sample) != 0) return {};
  return QList<double>(std::begin(spectrum), std::end(spectrum));
}

void i1Pro::pushMeasurements(bool) {
  qDebug() << "push measurements called";
  Mark busy(Busy);
  try {
    const QString mode = GetMode();
    const bool reflectance = contains(mode, "Reflectance");
    QStringList conditions;
    if (reflectance) {
      // A failed or empty option splits into one empty text. The trimming and removal below turn
      // that into an empty list, which ends the reading, and turn "M0; M1;" into "M0" and "M1".
      conditions = getOption(QStringLiteral("AvailableResultIndexesKey"), kOptionSize).split(QLatin1Char(';'));
    } else {
      conditions = {contains(mode, "emission") ? QStringLiteral("Emission") : QStringLiteral("Ambient")};
    }
    for (QString& condition : conditions) condition = condition.trimmed();
    conditions.removeAll(QString());
    if (conditions.isEmpty()) {
      qDebug() << "no measurements";
      return;
    }
    if (shared().mcondition.trimmed().isEmpty()) shared().mcondition = conditions.first();

    // Read once before the loop, so all spectra of one reading carry the same calibration status.
    const VEXO::CalibrationStatus calibration = Calibrated() ? VEXO::CalibrationStatus::Plus
                                                             : VEXO::CalibrationStatus::Minus;
    const qint64 samples = GetNumberOfAvailableSamples();
    if (samples > kMaxSamples) {
      qDebug() << "I1PRO3_GetNumberOfAvailableSamples reported" << samples << "samples";
      return;
    }
    QList<cmSpectralSet> sets;
    for (qint64 sample = 0; sample < samples; ++sample) {
      QList<std::shared_ptr<cmSpectral>> spectra;
      for (const QString& condition : conditions) {
        // Selects the condition the next GetSpectrum() reports, so it has to come before that call
        // for each condition.
        SetOption(QStringLiteral("ResultIndexKey"), condition);
        const QList<double> values = GetSpectrum(sample);
        if (values.isEmpty()) continue;
        auto spectral = std::make_shared<cmSpectral>(values, condition);
        spectral->DeviceName = isV3Plus ? QStringLiteral("i1Pro 3 Plus") : QStringLiteral("i1Pro 3");
        spectral->aperture = isV3Plus ? T7NCM::apertures::mm8 : T7NCM::apertures::mm4_5;
        spectral->calibrationStatus = calibration;
        spectral->DeviceSN = SerialNumber;
        spectra.append(spectral);
        qDebug().noquote() << "Processing" << condition;
      }
      // A sample that gave no spectrum at all tells the listeners nothing.
      if (spectra.isEmpty()) continue;
      qDebug() << "Adding a a set of measurements";
      cmSpectralSet set(spectra);
      set.HardwareDriven = true;
      sets.append(set);
    }
    // Leave the instrument reporting the preferred condition.
    if (reflectance) SetOption(QStringLiteral("ResultIndexKey"), shared().mcondition);
    // Announced after the loop, so a failure halfway sends nothing. One sample goes out as a
    // measurement; three samples under M0 and M1 go out as one scan of three sets with up to two
    // spectra each; none goes out as nothing.
    if (sets.size() == 1) {
      VEXO::AnnounceMeasurementComplete(sets.first());
    } else if (sets.size() > 1) {
      VEXO::AnnounceScanComplete(sets);
    }
  } catch (const std::exception& failure) {
    qDebug() << "i1Pro reading ended:" << failure.what();
  }
}

void i1Pro::AnnounceDisconnection() {
  // The callback is optional and is tested first, because calling an empty one would fail. It runs
  // before the notifiers are told.
  if (Disconnected) Disconnected();
  VEXO::announceThirdPartyStatusChanged();
}
