/*
 * Writes measured jobs and bar templates to a temporary folder, reads them back, and pins both the
 * file format and the inputs that loading refuses. A file is a JSON wrapper that names its kind
 * and holds the set's record, enciphered with the password that ModelSettings keeps for that kind.
 * Job files return fixed and with their measurements, templates open and without them. Most tests
 * start from measuredJob(), which puts each kind of patch into one set so that a field lost on the
 * way shows up.
 */
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QTemporaryDir>

#include "platform/T7NPrivacy.h"
#include "support/PatchSetFixture.h"

class PatchSetFilesTest : public PatchSetTest {
protected:
  void SetUp() override {
    PatchSetTest::SetUp();
    // A fatal failure in SetUp keeps the test body from running, so nothing is written when the
    // folder could not be made.
    ASSERT_TRUE(folder.isValid());
  }

  QString file(const QString& name) const { return QDir(folder.path()).filePath(name); }

  // A measured job with every kind of patch.
  std::shared_ptr<PatchSet> measuredJob() {
    auto job = std::make_shared<PatchSet>();
    // The local paper hides the fixture function of the same name, which is why the readings below
    // spell out PatchSetTest::paper.
    const Patch paper = substratePatch(), cyan = processPatch(0), tint = processPatch(0, 50), black = processPatch(3),
                blackTint = processPatch(3, 40), red = overprintPatch(0), gray = grayPatch(50, 40, 40),
                build = buildPatch(60, 60, 0, 0, "Build"), spot = spotPatch("Orange"),
                spotTint = spotPatch("Orange", 50), other = gradedPatch(Types::Unspecified, Results::None);
    other->Title = "Other";
    for (const Patch& patch : {paper, cyan, tint, black, blackTint, red, gray, build, spot, spotTint, other})
      job->addPatch(patch, false);
    job->setMeasurement(paper, PatchSetTest::paper());
    for (const Patch& patch : {cyan, tint}) job->setMeasurement(patch, ink(0, patch->TintValue / 100));
    for (const Patch& patch : {black, blackTint}) job->setMeasurement(patch, ink(3, patch->TintValue / 100));
    job->setMeasurement(other, PatchSetTest::paper(-0.2));  // without an aim, the first reading becomes it
    // The untyped patch is measured a second time here. Its first reading (-0.2) became the aim,
    // so this one (-0.3) is compared with something different from itself.
    for (const Patch& patch : {red, gray, build, other}) job->setMeasurement(patch, PatchSetTest::paper(-0.3));
    for (const Patch& patch : {spot, spotTint}) job->setMeasurement(patch, orange(patch->TintValue / 100));
    job->Notes = "Checked by night shift";
    job->setMetadata({{"Press", "4"}, {"Paper", "Gloss 115"}});
    return job;
  }

  // The text is written without enciphering. The function has to return void because ASSERT_TRUE
  // leaves it with a plain return, which ends this helper but not the calling test.
  static void writeText(const QString& path, const QString& text) {
    QFile out(path);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(text.toUtf8());
  }

  QTemporaryDir folder;
};

TEST_F(PatchSetFilesTest, JobFileComesBackWithEverythingAndFixed) {
  const auto job = measuredJob();
  ASSERT_TRUE(job->saveJobFile(file("Night run.vexom")));
  const auto loaded = PatchSet::LoadJobFile(file("Night run.vexom"));
  ASSERT_TRUE(loaded);
  EXPECT_TRUE(loaded->fixed);
  // The job was never given a name; the loaded one takes it from the file name without its
  // extension.
  EXPECT_EQ(loaded->Name, "Night run");
  EXPECT_EQ(loaded->Notes, job->Notes);
  EXPECT_EQ(loaded->getMetadata(), job->getMetadata());
  EXPECT_EQ(loaded->stamp, job->stamp);
  EXPECT_NE(loaded->ID, job->ID);  // every file carries a fresh identifier
  // A fatal check, because the loop below indexes both strips by the same position.
  ASSERT_EQ(loaded->count(), job->count());
  for (qint64 i = 0; i < job->count(); ++i) {
    const Patch mine = job->Strip[i], theirs = loaded->Strip[i];
    SCOPED_TRACE(mine->Title.toStdString());
    EXPECT_EQ(theirs->Title, mine->Title);
    EXPECT_EQ(theirs->PatchType, mine->PatchType);
    EXPECT_EQ(theirs->TintValue, mine->TintValue);
    ASSERT_TRUE(theirs->SampleValue());
    EXPECT_EQ(theirs->SampleValue()->GetCoordinates(), mine->SampleValue()->GetCoordinates());
    EXPECT_DOUBLE_EQ(theirs->computedDE, mine->computedDE);
    EXPECT_EQ(theirs->Result, mine->Result);
    // The fixed mark reaches each patch, not just the set, so a loaded job is closed at both
    // levels.
    EXPECT_TRUE(theirs->fixed);
    // Everything else the patch stores as well: aims, contour, measured substrate and solid,
    // weighted differences, tone values and the optimal density.
    EXPECT_EQ(theirs->toJson(true), mine->toJson(true));
  }
  EXPECT_EQ(loaded->getOveralStatus(), job->getOveralStatus());

  // The file is one enciphered line.
  QFile raw(file("Night run.vexom"));
  ASSERT_TRUE(raw.open(QIODevice::ReadOnly));
  const QByteArray content = raw.readAll();
  // The marker at the start is readable as it stands; the enciphered text follows it.
  EXPECT_TRUE(content.startsWith("t7n"));
  EXPECT_FALSE(content.contains('\n'));
}

TEST_F(PatchSetFilesTest, TemplateFileComesBackWithoutMeasurementsAndOpen) {
  const auto job = measuredJob();
  // The extension is accepted in capitals, both when saving and when loading, and is still cut
  // from the name.
  ASSERT_TRUE(job->saveColorBar(file("Bar.VEXOB")));
  const auto bar = PatchSet::LoadColorBar(file("Bar.VEXOB"));
  ASSERT_TRUE(bar);
  EXPECT_FALSE(bar->fixed);
  EXPECT_EQ(bar->Name, "Bar");
  ASSERT_EQ(bar->count(), job->count());
  for (qint64 i = 0; i < job->count(); ++i) {
    EXPECT_EQ(bar->Strip[i]->Title, job->Strip[i]->Title);
    // The job was fully measured when it was saved, so an empty sample here shows that the
    // template leaves readings out.
    EXPECT_EQ(bar->Strip[i]->SampleValue(), nullptr);
    EXPECT_EQ(bar->Strip[i]->Result, Results::None);
  }
}

TEST_F(PatchSetFilesTest, WrapperHoldsTheKindBeforeTheRecord) {
  const auto job = measuredJob();
  ASSERT_TRUE(job->saveColorBar(file("Bar.vexob")));
  const QString text = T7NPrivacy::ReadFile(file("Bar.vexob"), ModelSettings::colorBarFilePassword());
  // The order of the members matters. A QJsonObject sorts its keys and would put colorbardata
  // before patchsettype, so the wrapper can't be produced by simply serialising one.
  EXPECT_TRUE(text.startsWith(R"({"patchsettype":"Vexo Orvel Colorbar","colorbardata":{)")) << text.left(80).toStdString();
}

TEST_F(PatchSetFilesTest, FileIsTheEncipheredCompactWrapperOfTheRecord) {
  // Byte for byte: the marker and the enciphered wrapper, whose record is Qt's compact text of the
  // set's record (members in Qt's order) with the file's fresh identifier; no line ending.
  const auto job = measuredJob();
  // Umlauts, quotes, a line break, a tab and Japanese characters exercise both JSON escaping and
  // UTF-8 in the byte comparison.
  job->Notes = QString::fromUtf8("Grün \"night\" shift\n\t日本");
  const struct {
    bool (PatchSet::*save)(const QString&);
    QString type, member, password;
    // A plain function pointer, so the lambdas in the table can't capture anything and get the set
    // as an argument.
    QJsonObject (*record)(PatchSet&);
  } kinds[] = {
      {&PatchSet::saveColorBar, "Vexo Orvel Colorbar", "colorbardata", ModelSettings::colorBarFilePassword(),
       [](PatchSet& set) { return set.toColorBarJSON(); }},
      {&PatchSet::saveJobFile, "Vexo Orvel Measured Job", "jobdata", ModelSettings::jobFilePassword(),
       [](PatchSet& set) { return set.toJSON(true, true, true, true); }},
  };
  for (const auto& kind : kinds) {
    SCOPED_TRACE(kind.member.toStdString());
    ASSERT_TRUE(((*job).*kind.save)(file("Pinned.vexob")));
    QFile raw(file("Pinned.vexob"));
    ASSERT_TRUE(raw.open(QIODevice::ReadOnly));
    const QByteArray content = raw.readAll();
    const QString text = T7NPrivacy::Decrypt(QString::fromLatin1(content), kind.password);
    // The identifier is new with every save and can't be predicted. It is read from the file and
    // put into the expected record, otherwise the two texts could never match.
    const QString id = QJsonDocument::fromJson(text.toUtf8())[kind.member][QStringLiteral("id")].toString();
    // An identifier that could not be read would come back as an empty string and make the
    // comparison below fail for a misleading reason.
    ASSERT_EQ(id.size(), 32);

    QJsonObject record = kind.record(*job);
    record.insert(QStringLiteral("id"), id);
    // The wrapper is joined by hand to fix the member order, while the record inside is left to
    // Qt's compact writer.
    const QByteArray expected = R"({"patchsettype":")" + kind.type.toUtf8() + R"(",")" + kind.member.toUtf8() +
                                "\":" + QJsonDocument(record).toJson(QJsonDocument::Compact) + '}';
    EXPECT_EQ(text.toUtf8(), expected);
    // This holds only while enciphering the same text with the same password gives the same
    // result; adding a random part to it would break the comparison.
    EXPECT_EQ(content, T7NPrivacy::Encrypt(QString::fromUtf8(expected), kind.password).toLatin1());
  }
}

TEST_F(PatchSetFilesTest, LoadingRefusesWrongExtensionsKindsAndPasswords) {
  const auto job = measuredJob();
  ASSERT_TRUE(job->saveColorBar(file("Bar.vexob")));
  ASSERT_TRUE(job->saveJobFile(file("Job.vexom")));
  ASSERT_TRUE(job->saveJobFile(file("Renamed.vexob")));
  // An exact copy of a good file, so the extension is the one thing that can make loading fail.
  ASSERT_TRUE(QFile::copy(file("Bar.vexob"), file("Bar.vexob.txt")));

  EXPECT_FALSE(PatchSet::LoadColorBar(file("Bar.vexob.txt")));
  EXPECT_FALSE(PatchSet::LoadJobFile(file("Bar.vexob")));
  EXPECT_FALSE(PatchSet::LoadColorBar(file("Renamed.vexob")));  // the job password does not open it
  EXPECT_FALSE(PatchSet::LoadColorBar(file("Missing.vexob")));
  EXPECT_FALSE(PatchSet::LoadColorBar({}));
  EXPECT_FALSE(job->saveColorBar({}));

  // The passwords are settings: files follow them.
  ModelSettings::setColorBarFilePassword("another secret");
  // The file saved under the earlier password no longer opens, and saving it again makes it
  // readable. The password is therefore looked up at each call, and changing the setting shuts out
  // existing files.
  EXPECT_FALSE(PatchSet::LoadColorBar(file("Bar.vexob")));
  ASSERT_TRUE(job->saveColorBar(file("Bar.vexob")));
  EXPECT_TRUE(PatchSet::LoadColorBar(file("Bar.vexob")));
}

TEST_F(PatchSetFilesTest, PlainWrappersAreReadAndCheckedMemberByMember) {
  PatchSet bar;
  bar.addPatch(processPatch(0), false);
  // The record comes from a real bar with one patch, so in the refused cases that reuse it the
  // wrapper alone is to blame.
  const QString record = QString::fromUtf8(QJsonDocument(bar.toColorBarJSON()).toJson(QJsonDocument::Compact));
  const struct {
    QString wrapper;
    bool loads;
  } cases[] = {
      {R"({"patchsettype":"VEXO ORVEL COLORBAR","colorbardata":)" + record + "}", true},
      {R"({"patchsettype":"Vexo Orvel Measured Job","colorbardata":)" + record + "}", false},
      {R"({"colorbardata":)" + record + "}", false},
      {R"({"patchsettype":"Vexo Orvel Colorbar","colorbardata":"text"})", false},
      {R"({"patchsettype":"Vexo Orvel Colorbar","colorbardata":5})", false},
      {R"({"patchsettype":"Vexo Orvel Colorbar"})", false},
      {R"({"patchsettype":"Vexo Orvel Colorbar","colorbardata":{"name":"x","patch_0":[1]}})", false},
      {"not json", false},
  };
  // The first case shows that the kind is compared without regard to case. The others fail on a
  // wrong or absent kind, on a record that is absent or no object, on a patch given as an array,
  // or on text that is not JSON.
  for (const auto& c : cases) {
    // Opening for writing empties the file, so each case replaces the one before it under the same
    // name.
    writeText(file("Plain.vexob"), c.wrapper);
    EXPECT_EQ(PatchSet::LoadColorBar(file("Plain.vexob")) != nullptr, c.loads) << c.wrapper.left(60).toStdString();
  }
}

TEST_F(PatchSetFilesTest, EmptySetIsSavedButNotLoaded) {
  PatchSet empty;
  // Asking for the tolerances gives the set its holder, which saving needs. Without this call the
  // set would behave like withoutHolder below.
  empty.getTolerances();
  EXPECT_TRUE(empty.saveColorBar(file("Empty.vexob")));
  // A bar without patches can be written, but loading treats it as no bar at all.
  EXPECT_FALSE(PatchSet::LoadColorBar(file("Empty.vexob")));

  PatchSet withoutHolder;
  EXPECT_FALSE(withoutHolder.saveJobFile(file("Nothing.vexom")));
  // The refusal comes before the file is created, so no empty file stays behind.
  EXPECT_FALSE(QFile::exists(file("Nothing.vexom")));
}
