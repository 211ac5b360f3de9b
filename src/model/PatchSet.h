#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <memory>

#include "colour/PatchTypes.h"
#include "colour/T7NCMTypes.h"

class CMColor;
class ColorBarPatchDefinition;
class cmSpectral;
class WorkPool;

namespace T7NCM {
class ToleranceSet;
class ToleranceSetHolder;
}  // namespace T7NCM

// One colour bar or one measured job: its patches in colour-bar order (`Strip`), the same patches
// filed again by role, one tolerance holder shared with every patch, metadata, a change list with
// a change counter, and the descriptive fields of the bar or job. A recorded job (`fixed`) takes
// no measurement and refuses structural edits until clearFixed.
//
// Not made for two threads at once: a set that another thread must read is copied (or its JSON
// made) on the user-interface thread first.
class PatchSet {
public:
  using Patch = std::shared_ptr<ColorBarPatchDefinition>;
  using PatchList = QList<Patch>;
  // One metadata entry: the key as first, the value as second. Keys need not be unique.
  using MetadataPair = QPair<QString, QString>;

  // The answer of canApplySCCA.
  enum class SCCAOption : qint64 {
    SubstrateRequired = 0,       // no substrate patch
    SubstrateNotDefined = 1,     // the substrate patch has no reference colour
    IncompleteMeasurements = 2,  // a process patch has no sample
    AlreadyAdapted = 3,          // the set has been corrected already
    ReferencesModified = 4,      // a process patch has no process aim
    CanApply = 5,
  };

  PatchSet();
  // Reads the patch-set record (none: the defaults). `fixed` becomes the flag, and every patch is
  // read with it. Unreadable members and patches are skipped; only the substrate update that ends
  // the reading can raise.
  PatchSet(const QJsonObject* record, bool fixed);
  ~PatchSet();
  // A copy would share its patches and tolerance holder; copies for other threads go through
  // the JSON record.
  PatchSet(const PatchSet&) = delete;
  PatchSet& operator=(const PatchSet&) = delete;

  // --- Content ---------------------------------------------------------------------------------

  // Appends the patch to Strip and to its role list, giving it the set's tolerance holder (which
  // gets a copy of the current tolerance set when it has none of its own). With notify the
  // change is propagated (PatchChanged). No patch: nothing is filed.
  void addPatch(const Patch& patch, bool notify);
  // Marks the patch changed.
  void updatePatch(const Patch& patch);

  qint64 count() const { return Strip.size(); }
  PatchList getAllPatches() const { return Strip; }
  // None for -1 and past the end; any other negative index is an OutOfBoundsException.
  Patch getPatchAtIdx(qint64 index) const;
  // A copy of the solids' role list of Substrate, Spot, Primary, Black or Overprint; empty for
  // every other type.
  PatchList getPatchesByType(PatchTypes type) const;
  // Position of the first occurrence in Strip; -1 when absent.
  qint64 getPatchPosition(const Patch& patch) const;
  // Every patch of a non-empty bar has a measured sample.
  bool complete() const;

  // --- Change tracking -------------------------------------------------------------------------

  bool GetDidChange(const Patch& patch) const;
  // Empties Changed; UpdateVersion keeps its value.
  void clearChanged() { Changed.clear(); }

  // --- Metadata (ignored while fixed) ----------------------------------------------------------

  QList<MetadataPair> getMetadata() const { return metadata; }
  void setMetadata(const QList<MetadataPair>& pairs);
  void clearMetadata();

  // --- Tolerances ------------------------------------------------------------------------------

  // The holder's own tolerance set, else the current default set. Makes an undefined holder
  // when the set has none.
  std::shared_ptr<T7NCM::ToleranceSet> getTolerances();
  // Gives the holder this very set and recomputes every patch against it.
  void setTolerances(const std::shared_ptr<T7NCM::ToleranceSet>& set);
  // Gives the holder this set. Only when the set had no holder yet are the patches handed the
  // new holder and marked changed; they are not recomputed.
  void updateTolerances(const std::shared_ptr<T7NCM::ToleranceSet>& set);
  // A new, undefined holder for the set; the patches keep the one they share.
  void ClearTolerances();

  // --- Clearing --------------------------------------------------------------------------------

  // Every patch drops its sample (fixed patches keep it) and its substrate and solid
  // measurements, and is marked changed. Not blocked by fixed.
  void clearAllMeasurements();
  // Unlocks the set and every patch.
  void clearFixed();

  // --- Compatibility ---------------------------------------------------------------------------

  // Whether the other set holds the same patches by matching key, in any order, and, when asked,
  // an equivalent tolerance set. No other set: false.
  bool compatible(const std::shared_ptr<PatchSet>& other, bool withTolerances);
  // Whether the colour was taken under the set's measurement condition (and, for a Lab value,
  // its illuminant and observer). Only spectra and Lab values can be compatible.
  bool isCompatible(const std::shared_ptr<CMColor>& colour);

  // --- Matching keys ---------------------------------------------------------------------------

  // The first patch of Strip whose matching key equals the key, letter case ignored.
  Patch getGeneralized(const QString& key) const;
  QStringList getGeneralizedPatches() const;
  bool hasGeneralized(const QString& key) const { return getGeneralized(key) != nullptr; }

  // --- Measurement and propagation -------------------------------------------------------------

  // Labels the spectrum with the set's illuminant and observer, stores it as the patch's sample
  // (or as its reference when the patch has no aim and is no substrate) and propagates the
  // change. Nothing on a fixed set or for no patch; no spectrum is a NilObjectException.
  void setMeasurement(const Patch& patch, const std::shared_ptr<cmSpectral>& spectrum);
  // Carries a change of the patch to the patches that depend on it: a substrate to every other
  // patch, a solid to its tints, and a tint fetches its solid and the substrate.
  void PatchChanged(const Patch& patch);
  // Gives every patch that is not a substrate the substrate measurement in effect.
  void SubstrateChanged();

  // --- Overprint, channel and presence lookups -------------------------------------------------

  Patch Red() const;
  Patch Green() const;
  Patch Blue() const;
  // The solids (or tints) of one process channel; channel 3 searches the black role lists.
  PatchList PrimaryForChannel(qint64 channel, bool tints) const;
  bool hasPatchWithName(const QString& name) const;
  // Whether a patch of the bar has the same process CMYK at two decimals.
  bool hasProcessPatch(const Patch& patch) const;
  // A spot solid of the name (tint exactly 100) or a spot tint of the name (its spotKey, since
  // its title carries the percentage) and exact tint.
  bool hasSpotColor(const QString& name, double tint) const;

  // --- Substrate-corrected aims ----------------------------------------------------------------

  // May choose the first substrate patch as the substrate in effect; changes nothing else.
  SCCAOption canApplySCCA();
  // Replaces the aim of every process patch by its substrate-corrected aim. False, with nothing
  // corrected, when canApplySCCA refuses or the set is a recorded job.
  bool ApplySCCA();

  // --- Tint association ------------------------------------------------------------------------

  // The tints of a solid (or of a spot tint's colour), smallest tint value first.
  PatchList getAssociatedTints(const Patch& solid) const;
  // The solids that have tints: black, yellow, magenta, cyan, then the spot solids whose tints
  // carry a solid measurement, in the order first found.
  PatchList GetPatchesWithTints() const;
  PatchList GetProcessTints() const { return PrimaryTints; }

  // --- Statistics (T7NCM::kNotComputed when nothing counts) ------------------------------------

  double calculateAverageDE() const;
  double calculateMaxDE() const;
  double calculateAverageWCH() const;
  double calculateMaxWCH() const;
  double calculateAverageWL() const;
  double calculateMaxWL() const;
  double calculateAverageWLBlack() const;
  double calculateMaxWLBlack() const;
  double getMaxDeltaEByType(PatchTypes type) const;
  double GetBlackDEMax() const;
  T7NCM::DEResults GetMaxBlackDEResults() const;
  qint64 SpotsMeasured() const;
  qint64 SpotsPassed() const;
  qint64 SpotsFail() const;
  qint64 SpotsCaution() const;
  // Caution when no spot has a result.
  T7NCM::DEResults SpotResult() const;

  // --- Tests and overall status ----------------------------------------------------------------

  // The worst own grade of the patches that have one.
  T7NCM::DEResults test(const PatchList& patches) const;
  T7NCM::DEResults TestAverageCMYK() const;
  T7NCM::DEResults TestMaxCMYK() const;
  T7NCM::DEResults testAverageNeutralWCH() const;
  T7NCM::DEResults testAverageNeutralWL() const;
  T7NCM::DEResults testAverageNeutralWLBlack() const;
  T7NCM::DEResults testMaxNeutralsWCH() const;
  T7NCM::DEResults testMaxNeutralsWL() const;
  T7NCM::DEResults testMaxNeutralsWLBlack() const;
  // The worst of the role tests of substrates, primaries, overprints, blacks and spots and of the
  // CMYK and grey-balance tests.
  T7NCM::DEResults getOveralStatus() const;

  // --- Editing (ignored while fixed, except updatePatchOrder) ----------------------------------

  void RemovePatch(const Patch& patch);
  // Empties the patches and role lists; metadata, ID, Name, Notes, stamp and Rows stay.
  void RemoveAll();
  // Keep the tints of a channel, or the black tints, in step when a primary or black leaves.
  void ClearPrimary(const Patch& patch);
  void ClearBlack(const Patch& patch);
  // Replaces Strip by a permutation of it, then picks the substrate again and propagates every
  // primary. Always answers false.
  bool UpdateOrder(const PatchList& newOrder);
  // Replaces Strip by a permutation of it and nothing more; open on a fixed set.
  void updatePatchOrder(const PatchList& newOrder);

  // --- JSON form and files ---------------------------------------------------------------------

  // The patch-set record. May give the set a stamp and an identifier when it has none. A set
  // without a tolerance holder is a NilObjectException.
  QJsonObject toJSON(bool withResults, bool newID, bool withNotes, bool withMetadata);
  // The colour-bar template form: no measurements, a fresh identifier, notes and metadata.
  QJsonObject toColorBarJSON() { return toJSON(false, true, true, true); }
  // The same record as Qt's compact JSON text, byte for byte, written directly: a large job's
  // QJsonObject costs more to build and write than the text alone.
  QByteArray toJSONText(bool withResults, bool newID, bool withNotes, bool withMetadata);
  // The text of a record that toJSON has just made, with that record's identifier, and the texts
  // of its parts as they stand in it: a copy read from the parts on several threads at once is
  // the copy read from the whole text, in a fraction of the time.
  struct RecordText {
    QByteArray text;             // the whole record
    QByteArray header;           // the record without its patches
    QList<QByteArray> patches;   // each patch's record, in Strip order
  };
  RecordText toRecordText(bool withResults, const QString& id, bool withNotes, bool withMetadata);
  // The patches' texts of a large job may be written on several threads at once, since they take
  // most of the writing: readyToWritePatchesApart works out here what writing a patch would work
  // out on first use (its contour begun, its density curves) and answers whether writing each
  // patch then only reads it, which is not so while a patch is missing or a curve could not be
  // worked out (writing tries it again). recordPatchText writes one patch's text as toRecordText
  // does, and the overload below puts the record together around the texts so written, in Strip
  // order, each with the results.
  bool readyToWritePatchesApart();
  static QByteArray recordPatchText(const ColorBarPatchDefinition& patch, bool withResults);
  RecordText toRecordText(const QString& id, bool withNotes, bool withMetadata, QList<QByteArray> patchTexts);
  // One patch read from its text in a RecordText as reading the whole record reads it; none when
  // it cannot be read (the whole record's reading leaves it out). Safe on any thread.
  static Patch readRecordPatch(const QByteArray& text, bool fixed);
  // The set read from a RecordText: its header, and its patches as readRecordPatch read them, in
  // Strip order, with none where a patch could not be read. The same set as the whole text gives.
  PatchSet(const QJsonObject& header, const PatchList& patches, bool fixed);

  // Enciphered template (".vexob") and measured-job (".vexom") files; false on any failure.
  bool saveColorBar(const QString& file);
  bool saveJobFile(const QString& file);
  // The set of such a file, named after the file; none on any failure or when it has no patch. A
  // job file of megabytes is deciphered on the pool, when one is given.
  static std::shared_ptr<PatchSet> LoadColorBar(const QString& file);
  static std::shared_ptr<PatchSet> LoadJobFile(const QString& file, WorkPool* pool = nullptr);

  // --- Data ------------------------------------------------------------------------------------

  PatchList Blacks;       // solid blacks
  PatchList blackTints;
  PatchList Builds;       // CMYK builds
  PatchList Changed;      // changed since last cleared, each once
  bool fixed = false;     // a recorded job
  PatchList Grays;
  QString ID;
  QString Name;
  QString Notes;
  PatchList others;       // Unspecified patches
  PatchList overprints;
  PatchList primaries;    // solid primaries
  PatchList PrimaryTints;
  qint64 Rows = 1;        // rows of the bar for strip reading
  bool SCCAApplied = false;
  PatchList spots;        // solid spot colours
  PatchList SpotTints;
  QDateTime stamp;        // invalid: none
  PatchList Strip;        // every patch in colour-bar order
  PatchList substrates;
  std::shared_ptr<T7NCM::ToleranceSetHolder> theTolerances;  // shared with every patch filed
  qint64 UpdateVersion = 0;  // rises with every change mark and removal

protected:
  // The set's own bookkeeping; protected so that tests can reach it through a subclass.
  void addChanged(const Patch& patch);
  void incrementUpdate() { ++UpdateVersion; }
  void RemovePatchFromArray(const Patch& patch, PatchList& list);
  // The graded black solid in effect; none on a fixed set.
  Patch FindBlack() const;
  // The first graded solid primary of the channel.
  Patch FindProcessSolidPrimary(qint64 channel) const;
  // The first spot solid whose spot key equals the name's.
  Patch FindSpotColorSolid(const QString& name) const;
  std::shared_ptr<cmSpectral> getSubstrateSpectral() const;
  // Makes the last measured substrate patch the one in effect, then runs SubstrateChanged.
  void UpdateSubtrates();

  Patch substrate;  // the substrate patch whose measurement is in effect

private:
  // The holder's set, or the current default set when the set has no holder yet;
  // NilObjectException when there is none at all.
  const T7NCM::ToleranceSet& gradingTolerances() const;
  // None for a statistic without value, else its grade (or its magnitude's) against one
  // tolerance of the set.
  T7NCM::DEResults gradeStatistic(double value, bool absolute, double T7NCM::ToleranceSet::*tolerance) const;
  // The role list a patch is filed in; none for a type outside the enumeration.
  PatchList* roleListFor(const ColorBarPatchDefinition& patch);
  // The solids' role list of a type (Substrate, Spot, Primary, Black, Overprint); none otherwise.
  const PatchList* solidsOfType(PatchTypes type) const;
  // Hands a spot solid's, primary's or black's sample to its tints.
  void handSampleToTints(const ColorBarPatchDefinition& solid);
  void clearTints(const Patch& patch, PatchTypes role);
  // Reads the record, or its header and the patches read from its other members; only the
  // substrate update of a failed reading may raise.
  void readRecord(const QJsonObject& record, const PatchList* readPatches = nullptr);
  // Fills either kind of record (QJsonObject or JsonWriter::QtObject); a `givenID` that is not
  // empty is written in place of the one `newID` chooses.
  template <typename Record>
  void writeRecord(Record& record, bool withResults, bool newID, bool withNotes, bool withMetadata,
                   const QString& givenID = {});
  // Every member of the record but the patches.
  template <typename Record>
  void writeHeader(Record& record, bool newID, bool withNotes, bool withMetadata, const QString& givenID);
  bool saveFile(const QString& file, bool job);
  static std::shared_ptr<PatchSet> loadFile(const QString& file, bool job, WorkPool* pool);

  // A name compared as the model compares names: trimmed, letter case folded.
  static QString nameKey(const QString& name);
  // The key by which a spot solid and its tints find each other in every direction: the name of
  // the patch's reference colour, else its title, as a name key.
  static QString spotKey(const ColorBarPatchDefinition& patch);

  QList<MetadataPair> metadata;
};
