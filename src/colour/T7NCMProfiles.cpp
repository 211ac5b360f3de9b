/*
 * Keeps the process-wide colour-management state: profile folders, the shipped and user-added CMYK
 * profiles, and the fixed Little CMS transforms between CMYK, Lab, XYZ and sRGB. Initialize fills
 * the profile store, scans and sorts it, builds the transforms and installs the default tolerance
 * set, so the folders must be set before it runs. Later conversions take their transform from that
 * state, or from the caller, check that it exists, and pass raw pixel buffers through it. Profile
 * and transform handles are owned by wrapper objects that release them on destruction. The state
 * has no lock of its own.
 */
#include "colour/T7NCMProfiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <array>
#include <utility>
#include <vector>

#include "colour/CMCMYK.h"
#include "colour/CMLab.h"
#include "colour/CMRGB.h"
#include "colour/ProfileExtensions.h"
#include "colour/T7NCMGrading.h"
#include "colour/T7NCMToleranceSet.h"
#include "platform/Errors.h"
#include "platform/Folders.h"
#include "platform/ProcessState.h"

namespace T7NCM {

namespace {

// Looked up in the resource folder, not in the profile store, so a copy the user replaced in the
// store does not change the built-in CMYK transforms.
const QString kDefaultCmykProfileFile = QStringLiteral("Generic CMYK Profile.icc");
const QString kLinuxSystemProfileFolder = QStringLiteral("/usr/share/color/icc");

// Everything here goes back to its default in resetColourManagement, which assigns a fresh
// instance. A new field is therefore reset without further code, provided its default value means
// "not initialised".
struct ColourManagementState {
  QString systemFolder;
  QString cmykFolder;
  QString systemProfileFolder;  // empty: the system's own
  QList<std::shared_ptr<ICCProfile>> appProfiles;
  QList<std::shared_ptr<ICCProfile>> addedProfiles;
  std::shared_ptr<ColorTransform> cmykToLab;
  std::shared_ptr<ColorTransform> cmykToScreenRGB;
  std::shared_ptr<ColorTransform> labToSRGB;
  std::shared_ptr<ColorTransform> labToXYZ;
  std::shared_ptr<ColorTransform> xyzToLab;
};

// A function-local static is constructed at the first call, so code that runs during static
// initialisation can use it whatever the order of the source files.
ColourManagementState& state() {
  static ColourManagementState instance;
  return instance;
}

// Surrounding blanks and letter case are ignored, so "Press.ICC" counts. This narrower test picks
// what is copied from the resources; the scan of the store uses the wider one below.
bool isIccFileName(const QString& name) { return name.trimmed().toLower().endsWith(QLatin1String(".icc")); }
// The store also keeps ".icm" profiles the user added, which must survive a restart.
bool isProfileFileName(const QString& name) {
  return isIccFileName(name) || name.trimmed().toLower().endsWith(QLatin1String(".icm"));
}

bool folderExists(const QString& folder) { return !folder.isEmpty() && QFileInfo(folder).isDir(); }

// For start-up: a transform Little CMS refuses to build becomes an exception here, so Initialize
// stops instead of leaving a null that would surface only at the first conversion.
std::shared_ptr<ColorTransform> requiredTransform(const ICCProfile& input, const ICCProfile& output, const char* what) {
  auto transform = createTransform(input, output);
  if (!transform)
    throw RuntimeException(QStringLiteral("The %1 colour transform could not be made.").arg(QLatin1String(what)));
  return transform;
}

// For conversions: null here means Initialize has not run, or that it found no default CMYK
// profile. The returned reference does not keep the transform alive; the shared pointer passed in,
// or another owner, must outlast its use.
const ColorTransform& requireTransform(const std::shared_ptr<ColorTransform>& transform, const char* what) {
  if (!transform)
    throw NilObjectException(
        QStringLiteral("The %1 colour transform does not exist; colour management is not initialised.")
            .arg(QLatin1String(what)));
  return *transform;
}

// ColorTransform::apply takes untyped pointers, so a transform with another pixel layout would
// read or write beyond the caller's arrays. Transforms handed in from outside go through this
// check before their first use.
const ColorTransform& requireLayout(const ColorTransform& transform, cmsUInt32Number inputChannels,
                                    cmsUInt32Number inputBytes, cmsUInt32Number outputChannels,
                                    cmsUInt32Number outputBytes, const char* what) {
  if (!transform.hasLayout(inputChannels, inputBytes, outputChannels, outputBytes))
    throw UnsupportedOperationException(
        QStringLiteral("The colour transform given does not convert %1 pixels.").arg(QLatin1String(what)));
  return transform;
}

// One pixel of three doubles through a transform; the Little CMS double-precision layout.
std::array<double, 3> transformTriple(const ColorTransform& transform, const std::array<double, 3>& input) {
  // The layout is not checked here, so pass only transforms with three doubles on both sides. The
  // fixed Lab, XYZ and sRGB ones qualify, because createTransform gives every colour space but
  // CMYK 8 bytes per channel.
  std::array<double, 3> output{};
  transform.apply(input.data(), output.data());
  return output;
}

// Takes the highest byte first: 0x434D594B yields 43, 4D, 59, 4B, which reads "CMYK".
QString signatureLetters(quint32 signature) {
  QString letters;
  for (int shift = 24; shift >= 0; shift -= 8) letters.append(QChar(char((signature >> shift) & 0xFF)));
  return letters;
}

// 1-9 and A-F, the channel-count digit of the 'MCHx' and 'xCLR' signatures.
int channelDigit(QChar digit) {
  // 'A' gives 10 and 'F' gives 15. Zero means "not a channel digit", which callers test with > 0;
  // lower-case letters also give 0.
  if (digit >= QLatin1Char('1') && digit <= QLatin1Char('9')) return digit.unicode() - '0';
  if (digit >= QLatin1Char('A') && digit <= QLatin1Char('F')) return digit.unicode() - 'A' + 10;
  return 0;
}

}  // namespace

// --- ICCProfile ------------------------------------------------------------------------------

ICCProfile::ICCProfile(cmsHPROFILE handle, const QString& file) : mHandle(handle), mFile(file) {}

// The object owns the handle from adopt onwards, so nothing else may close it.
ICCProfile::~ICCProfile() { cmsCloseProfile(mHandle); }

// The factories all pass through here, so a null handle raises before an object exists and the
// destructor never has to deal with one.
std::shared_ptr<ICCProfile> ICCProfile::adopt(cmsHPROFILE handle, const QString& file) {
  if (!handle) throw RuntimeException(QStringLiteral("Little CMS could not create the ICC profile."));
  return std::shared_ptr<ICCProfile>(new ICCProfile(handle, file));
}

std::shared_ptr<ICCProfile> ICCProfile::openFile(const QString& path) {
  // The name is encoded the way the file system expects, so paths with non-ASCII letters open too.
  // Little CMS keeps the file open and reads tags on demand until the profile is closed.
  cmsHPROFILE handle = cmsOpenProfileFromFile(QFile::encodeName(path).constData(), "r");
  if (!handle)
    throw IOException(QStringLiteral("\"%1\" could not be opened as an ICC profile.").arg(QDir::toNativeSeparators(path)));
  return adopt(handle, QFileInfo(path).absoluteFilePath());
}

std::shared_ptr<ICCProfile> ICCProfile::createLab4() { return adopt(cmsCreateLab4Profile(nullptr)); }
std::shared_ptr<ICCProfile> ICCProfile::createSRGB() { return adopt(cmsCreate_sRGBProfile()); }
std::shared_ptr<ICCProfile> ICCProfile::createXYZ() { return adopt(cmsCreateXYZProfile()); }

QString ICCProfile::description() const {
  // A zeroed three-byte code asks for the first entry whatever its language; Little CMS reads two
  // bytes of each code, so a one-byte "" would be read past its end.
  const char noCode[3] = {0, 0, 0};
  // The first call has no buffer and only returns the size needed, in bytes; the second fills the
  // text.
  const cmsUInt32Number bytes = cmsGetProfileInfo(mHandle, cmsInfoDescription, noCode, noCode, nullptr, 0);
  if (bytes == 0) return {};
  // Bytes are turned into characters, with one spare zero so that the text is terminated in any
  // case. With a 4-byte wchar_t, a 4-letter description needs 20 bytes including its terminator,
  // giving 20 / 4 + 1 = 6 elements.
  std::vector<wchar_t> text(bytes / sizeof(wchar_t) + 1, L'\0');
  cmsGetProfileInfo(mHandle, cmsInfoDescription, noCode, noCode, text.data(), cmsUInt32Number(text.size() * sizeof(wchar_t)));
  return QString::fromWCharArray(text.data());
}

QString ICCProfile::name() const {
  const QString text = description();
  return text.isEmpty() ? QFileInfo(mFile).fileName() : text;
}

cmsColorSpaceSignature ICCProfile::colorSpace() const { return cmsGetColorSpace(mHandle); }

cmsProfileClassSignature ICCProfile::deviceClass() const { return cmsGetDeviceClass(mHandle); }

// The channel count comes from the profile's own colour space: a CMYK profile with 4 bytes gives
// 16-byte pixels, a Lab profile with 8 gives 24-byte pixels.
cmsUInt32Number ICCProfile::floatFormat(cmsUInt32Number bytesPerChannel) const {
  // Little CMS encodes doubles as 0 bytes; an 8 would spill into the channel-count bits.
  return cmsFormatterForColorspaceOfProfile(mHandle, bytesPerChannel == 8 ? 0 : bytesPerChannel, TRUE);
}

// --- ColorTransform --------------------------------------------------------------------------

std::shared_ptr<ColorTransform> ColorTransform::create(const ICCProfile& input, cmsUInt32Number inputFormat,
                                                       const ICCProfile& output, cmsUInt32Number outputFormat,
                                                       cmsUInt32Number intent, cmsUInt32Number flags) {
  // A transform does not need its profiles once it is made, so callers may let both go afterwards.
  // Failure is reported as null, leaving it to the caller whether that is an error.
  cmsHTRANSFORM handle = cmsCreateTransform(input.handle(), inputFormat, output.handle(), outputFormat, intent, flags);
  if (!handle) return nullptr;
  return std::shared_ptr<ColorTransform>(new ColorTransform(handle));
}

ColorTransform::~ColorTransform() { cmsDeleteTransform(mHandle); }

bool ColorTransform::hasLayout(cmsUInt32Number inputChannels, cmsUInt32Number inputBytes,
                               cmsUInt32Number outputChannels, cmsUInt32Number outputBytes) const {
  // Only the memory layout is compared: floating point, interleaved, no extra channels, and the
  // given count and width. Lab and XYZ look alike here, so the caller still has to supply a
  // transform for the right colour spaces.
  auto matches = [](cmsUInt32Number format, cmsUInt32Number channels, cmsUInt32Number bytes) {
    const cmsUInt32Number width = T_BYTES(format) == 0 ? 8 : T_BYTES(format);  // 0 encodes doubles
    return T_FLOAT(format) && !T_PLANAR(format) && T_EXTRA(format) == 0 && T_CHANNELS(format) == channels &&
           width == bytes;
  };
  return matches(cmsGetTransformInputFormat(mHandle), inputChannels, inputBytes) &&
         matches(cmsGetTransformOutputFormat(mHandle), outputChannels, outputBytes);
}

// Both buffers must hold the given number of pixels in the transform's own formats; nothing is
// checked at this point.
void ColorTransform::apply(const void* input, void* output, cmsUInt32Number pixels) const {
  cmsDoTransform(mHandle, input, output, pixels);
}

// CMYK sides use floats and all others doubles. CMYK2Lab and Lab2CMYK demand exactly these widths,
// so a change here makes their layout checks raise. The absolute intent keeps the paper's own tint
// instead of mapping it to pure white.
std::shared_ptr<ColorTransform> createTransform(const ICCProfile& input, const ICCProfile& output) {
  auto bytesPerChannel = [](const ICCProfile& profile) -> cmsUInt32Number {
    return profile.colorSpace() == cmsSigCmykData ? 4 : 8;
  };
  return ColorTransform::create(input, input.floatFormat(bytesPerChannel(input)), output,
                                output.floatFormat(bytesPerChannel(output)), INTENT_ABSOLUTE_COLORIMETRIC,
                                cmsFLAGS_BLACKPOINTCOMPENSATION);
}

// --- Folders and profile lists ---------------------------------------------------------------

QString systemFolder() { return state().systemFolder; }
// Only stores the text. Initialize reads both folders, so a later change does not rescan the store
// or reload the tolerances.
void setSystemFolder(const QString& folder) { state().systemFolder = folder; }
QString cmykFolder() { return state().cmykFolder; }
void setCmykFolder(const QString& folder) { state().cmykFolder = folder; }

// These are the live lists, not copies: what a caller changes is seen by everyone, and a reset
// empties them under a reference still held.
QList<std::shared_ptr<ICCProfile>>& appProfiles() { return state().appProfiles; }
QList<std::shared_ptr<ICCProfile>>& AddedProfiles() { return state().addedProfiles; }

// The first failed copy raises and ends the start-up. Profiles copied before it stay, and the next
// run skips them because their targets exist.
void EnsureProfilesLoaded() {
  const QDir resources(Folders::resources());
  const QDir store(cmykFolder());
  for (const QFileInfo& entry : resources.entryInfoList(QDir::Files, QDir::Name)) {
    if (!isIccFileName(entry.fileName())) continue;
    const QString target = store.filePath(entry.fileName());
    if (QFileInfo::exists(target)) continue;  // never overwrite a copy the user may have replaced
    // Cleared so that a "no space" code left by some earlier call is not taken for the cause of
    // this copy's failure.
    errno = 0;
    if (QFile::copy(entry.absoluteFilePath(), target)) continue;
    const QString folder = QDir::toNativeSeparators(store.absolutePath());
    if (isNoRoomError(errno))
      throw DiskFullException(QStringLiteral("The profile \"%1\" could not be copied to \"%2\": the disk is full.")
                                  .arg(entry.fileName(), folder));
    throw IOException(QStringLiteral("The profile \"%1\" could not be copied to \"%2\". Check that the folder is writable.")
                          .arg(entry.fileName(), folder));
  }
}

void scanProfileStore() {
  const QDir resources(Folders::resources());
  for (const QFileInfo& entry : QDir(cmykFolder()).entryInfoList(QDir::Files, QDir::Name)) {
    if (!isProfileFileName(entry.fileName())) continue;
    std::shared_ptr<ICCProfile> profile;
    try {
      profile = ICCProfile::openFile(entry.absoluteFilePath());
    } catch (const RuntimeException&) {
      continue;  // a damaged or foreign ".icc" file is simply not offered
    }
    // Only four-colour process profiles are offered. An RGB profile is dropped, and so is one with
    // signature '4CLR', whose name comes out as "4color".
    if (ColorSpaceName(profile).trimmed().toLower() != QLatin1String("cmyk")) continue;
    // Decided by file name alone, so a store copy the user replaced under a shipped name still
    // counts as shipped.
    const bool shipped = QFileInfo::exists(resources.filePath(entry.fileName()));
    (shipped ? state().appProfiles : state().addedProfiles).append(profile);
  }
}

// The order matters beyond display: Initialize gives the first shipped profile to the default
// tolerance set. Names are worked out once per profile, not at each comparison, and the stable
// sort leaves profiles with equal names in file-name order.
void sortAppProfiles() {
  auto sortByDisplayName = [](QList<std::shared_ptr<ICCProfile>>& profiles) {
    std::vector<std::pair<QString, std::shared_ptr<ICCProfile>>> keyed;
    keyed.reserve(size_t(profiles.size()));
    for (const auto& profile : profiles) keyed.emplace_back(T7NExtensions::DisplayName(profile), profile);
    std::stable_sort(keyed.begin(), keyed.end(), [](const auto& left, const auto& right) {
      return QString::compare(left.first, right.first, Qt::CaseInsensitive) < 0;
    });
    profiles.clear();
    for (auto& [key, profile] : keyed) profiles.append(std::move(profile));
  };
  sortByDisplayName(state().appProfiles);
  sortByDisplayName(state().addedProfiles);
}

QString getSystemProfileFolder() {
  return state().systemProfileFolder.isEmpty() ? kLinuxSystemProfileFolder : state().systemProfileFolder;
}

// An empty folder brings back the built-in default.
void setSystemProfileFolder(const QString& folder) { state().systemProfileFolder = folder; }

QString ColorSpaceName(const std::shared_ptr<ICCProfile>& profile) {
  if (!profile) throw NilObjectException(QStringLiteral("No ICC profile was given for its colour space."));
  // The multi-channel signatures are tested before the switch because their digit varies: 'MCH6'
  // is returned as it stands, '6CLR' becomes "6color" and 'ACLR' becomes "10color". The scan of
  // the store depends on the text "CMYK".
  const quint32 signature = profile->colorSpace();
  const QString letters = signatureLetters(signature);
  if (letters.startsWith(QLatin1String("MCH")) && channelDigit(letters.at(3)) > 0) return letters;
  if (letters.endsWith(QLatin1String("CLR")) && channelDigit(letters.at(0)) > 0)
    return QString::number(channelDigit(letters.at(0))) + QLatin1String("color");
  switch (signature) {
    case cmsSigXYZData: return QStringLiteral("XYZ");
    case cmsSigLabData: return QStringLiteral("Lab");
    case cmsSigLuvData: return QStringLiteral("Luv");
    case cmsSigYCbCrData: return QStringLiteral("YCbCr");
    case cmsSigYxyData: return QStringLiteral("Yxy");
    case cmsSigRgbData: return QStringLiteral("RGB");
    case cmsSigGrayData: return QStringLiteral("Gray");
    case cmsSigHsvData: return QStringLiteral("Hsv");
    case cmsSigHlsData: return QStringLiteral("Hls");
    case cmsSigCmykData: return QStringLiteral("CMYK");
    case cmsSigCmyData: return QStringLiteral("CMY");
    case cmsSigNamedData: return QStringLiteral("Named");
    case cmsSigLuvKData: return QStringLiteral("LuvK");
    default: return QStringLiteral("?");
  }
}

QString DeviceClassName(const std::shared_ptr<ICCProfile>& profile) {
  if (!profile) throw NilObjectException(QStringLiteral("No ICC profile was given for its device class."));
  switch (profile->deviceClass()) {
    case cmsSigInputClass: return QStringLiteral("Input");
    case cmsSigDisplayClass: return QStringLiteral("Display");
    case cmsSigOutputClass: return QStringLiteral("Output");
    case cmsSigLinkClass: return QStringLiteral("Link");
    case cmsSigColorSpaceClass: return QStringLiteral("ColorSpace");
    case cmsSigAbstractClass: return QStringLiteral("Abstract");
    case cmsSigNamedColorClass: return QStringLiteral("NamedColor");
    default: return QStringLiteral("?");
  }
}

// --- Start-up and fixed transforms -----------------------------------------------------------

void Initialize() {
  // Needs neither folders nor profiles. Until it has run, getCorrectionIcon raises
  // OutOfBoundsException.
  buildResultPictureLists();

  state().appProfiles.clear();
  // Without the store the lists stay empty, but every fixed transform and the current tolerance
  // set are still built: the rest of the program relies on them.
  if (folderExists(cmykFolder())) {
    // Copying comes first so that the scan also finds profiles that arrive on a first run, and
    // sorting last because the scan only appends.
    EnsureProfilesLoaded();
    scanProfileStore();
    sortAppProfiles();
  }

  const auto lab = ICCProfile::createLab4();
  const auto sRGB = ICCProfile::createSRGB();
  std::shared_ptr<ICCProfile> defaultCmyk;
  const QString defaultCmykFile = QDir(Folders::resources()).filePath(kDefaultCmykProfileFile);
  // Without this file both CMYK transforms stay null, and CMYK2Lab works only with a transform
  // from its caller. A file that exists but cannot be opened raises, unlike a damaged one in the
  // store.
  if (QFileInfo::exists(defaultCmykFile)) defaultCmyk = ICCProfile::openFile(defaultCmykFile);

  if (defaultCmyk) state().cmykToLab = requiredTransform(*defaultCmyk, *lab, "CMYK to Lab");
  state().labToSRGB = requiredTransform(*lab, *sRGB, "Lab to sRGB");
  if (defaultCmyk) state().cmykToScreenRGB = requiredTransform(*defaultCmyk, *sRGB, "CMYK to screen RGB");
  const auto xyz = ICCProfile::createXYZ();
  state().labToXYZ = requiredTransform(*lab, *xyz, "Lab to XYZ");
  state().xyzToLab = requiredTransform(*xyz, *lab, "XYZ to Lab");

  // An empty system folder must not reach QDir, which would take it for the working directory and
  // could pick up a tolerance file there.
  const QString toleranceFile =
      systemFolder().isEmpty() ? QString() : QDir(systemFolder()).filePath(QLatin1String(kToleranceFileName));
  // Null when the store folder is missing or holds no shipped CMYK profile.
  const auto firstShipped = state().appProfiles.isEmpty() ? nullptr : state().appProfiles.first();
  setDefaultTolerance(std::make_shared<ToleranceSet>(toleranceFile, firstShipped));
}

// Callers get a share in the transform, so one they hold outlives a reset. Null until Initialize
// has built it.
std::shared_ptr<ColorTransform> cmykToLabTransform() { return state().cmykToLab; }
std::shared_ptr<ColorTransform> CMYKtoScreenRGBTransform() { return state().cmykToScreenRGB; }
std::shared_ptr<ColorTransform> LabTosRGBTransform() { return state().labToSRGB; }
std::shared_ptr<ColorTransform> Lab2XYZTransform() { return state().labToXYZ; }
std::shared_ptr<ColorTransform> XYZ2LabTransform() { return state().xyzToLab; }

// The folders are cleared as well, so they have to be set again before the next Initialize.
void resetColourManagement() {
  setDefaultTolerance(nullptr);
  clearResultPictureLists();
  state() = ColourManagementState();
}
// Nothing here uses this object by name; its construction during static initialisation passes the
// reset function to ProcessState.
const ProcessState::OnReset kResetWithTheProcess(&resetColourManagement);

std::shared_ptr<CMLab> CMYK2Lab(const std::shared_ptr<CMCMYK>& cmyk, const std::shared_ptr<ColorTransform>& transform) {
  if (!cmyk) throw NilObjectException(QStringLiteral("No CMYK value was given to convert to Lab."));
  // The caller's transform takes precedence over the built-in one. The layout is four floats in
  // (16 bytes) and three doubles out (24 bytes), matching the two arrays below.
  const ColorTransform& through =
      requireLayout(requireTransform(transform ? transform : state().cmykToLab, "CMYK to Lab"), 4, 4, 3, 8, "CMYK to Lab");
  // Passed on unscaled: Little CMS reads floating-point CMYK as ink percentages from 0 to 100.
  const std::array<float, 4> pixel{float(cmyk->Cyan()), float(cmyk->Magenta()), float(cmyk->Yellow()),
                                   float(cmyk->Black())};
  std::array<double, 3> lab{};
  through.apply(pixel.data(), lab.data());
  // The transforms' Lab side is D50, so that is what the numbers are in.
  return std::make_shared<CMLab>(lab[0], lab[1], lab[2], QStringLiteral("D50"), QStringLiteral("2"));
}

std::shared_ptr<CMCMYK> Lab2CMYK(const std::shared_ptr<CMLab>& lab, const std::shared_ptr<ColorTransform>& transform) {
  // Missing input gives null here, whereas CMYK2Lab raises. There is no built-in Lab to CMYK
  // transform to fall back on, so the caller has to bring one.
  if (!lab || !transform) return nullptr;
  requireLayout(*transform, 3, 8, 4, 4, "Lab to CMYK");
  // L*, a*, b* read through the accessors so that a value without coordinates raises instead of
  // handing the transform a short block.
  const std::array<double, 3> input{lab->L(), lab->a(), lab->b()};
  // Room for one pixel of four floats, 16 bytes, written in place by the transform in the order
  // cyan, magenta, yellow, black.
  QByteArray output(4 * int(sizeof(float)), '\0');
  transform->apply(input.data(), output.data());
  return std::make_shared<CMCMYK>(output);
}

QList<double> XYZ2Lab(double X, double Y, double Z) {
  // Little CMS puts white at Y = 1 and this program at Y = 100. The D50 white 96.42, 100, 82.49
  // goes in as 0.9642, 1, 0.8249 and comes out as about L* 100, a* 0, b* 0. This overload knows
  // D50 only; the one with illuminant and observer serves other conditions.
  const auto lab = transformTriple(requireTransform(state().xyzToLab, "XYZ to Lab"), {X / 100, Y / 100, Z / 100});
  return {lab[0], lab[1], lab[2]};
}

QList<double> Lab2XYZ(double L, double a, double b) {
  const auto xyz = transformTriple(requireTransform(state().labToXYZ, "Lab to XYZ"), {L, a, b});
  // Back to the scale with white at 100, so that the result can be fed to XYZ2Lab unchanged.
  return {xyz[0] * 100, xyz[1] * 100, xyz[2] * 100};
}

std::shared_ptr<CMRGB> Lab2sRGB(const std::shared_ptr<CMLab>& lab) {
  if (!lab) throw NilObjectException(QStringLiteral("No Lab value was given to convert to sRGB."));
  const auto rgb = transformTriple(requireTransform(state().labToSRGB, "Lab to sRGB"), {lab->L(), lab->a(), lab->b()});
  // Floating-point RGB runs from 0 to 1, so 0.5 becomes 127.5. The values are neither rounded nor
  // clamped here.
  return std::make_shared<CMRGB>(rgb[0] * 255, rgb[1] * 255, rgb[2] * 255, QStringLiteral("sRGB"));
}

}  // namespace T7NCM
