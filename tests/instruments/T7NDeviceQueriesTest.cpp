#include "support/InstrumentTestSupport.h"
#include "instruments/i1Pro.h"
#include "instruments/T7NDeviceQueries.h"
#include "model/StripReference.h"
#include "support/SimulatedLibrary.h"

// The maker's simulated library together with the simulated i1Pro 3 library.
class T7NDeviceQueriesTest : public SimulatedVexoTest {
protected:
  void SetUp() override {
    SimulatedVexoTest::SetUp();
    mI1Pro.setFileName(ThirdPartyLibraries::filePath(QString::fromLatin1(i1Pro::kLibrary)));
    ASSERT_TRUE(mI1Pro.load()) << mI1Pro.errorString().toStdString();
    i1ProCall<void (*)()>("SimI1Pro_Reset")();
    ASSERT_TRUE(i1ProCall<bool (*)(const char*, int32_t)>("SimI1Pro_SetDelay")("all", kQuickStepMilliseconds));
    i1Pro::reset();
  }
  void TearDown() override {
    i1ProCall<void (*)()>("SimI1Pro_Reset")();
    SimulatedVexoTest::TearDown();
  }

  void connectI1Pro() {
    i1ProCall<int32_t (*)(const char*, const char*, const char*)>("SimI1Pro_Attach")(
        "i1Pro3", "1001234", "ReflectanceSpot;ReflectanceScan");
    ASSERT_EQ(i1Pro::ConnectAni1Pro(), i1Pro::ConnectCodes::ConnectedI1Pro3);
  }
  QString i1ProCalls() {
    char buffer[4096];
    i1ProCall<int64_t (*)(char*, int64_t)>("SimI1Pro_Calls")(buffer, sizeof buffer);
    return QString::fromUtf8(buffer);
  }
  void clearI1ProCalls() { i1ProCall<void (*)()>("SimI1Pro_ClearCalls")(); }

  static std::shared_ptr<const StripReference> strip(qint64 selectedRowPatches) {
    auto reference = std::make_shared<StripReference>();
    reference->PatchesPerRow = selectedRowPatches;
    reference->SelectedRowPatchCount = selectedRowPatches;
    return reference;
  }

private:
  template <class Function>
  Function i1ProCall(const char* name) {
    auto function = reinterpret_cast<Function>(mI1Pro.resolve(name));
    EXPECT_TRUE(function) << name;
    return function;
  }
  QLibrary mI1Pro;
};

TEST_F(T7NDeviceQueriesTest, WithNothingConnectedThereIsNothingToPrepare) {
  EXPECT_EQ(T7NDevice::GetConnectedDeviceType(), VEXO::DeviceType::Unknown);
  EXPECT_FALSE(T7NDevice::HasStripReader());
  EXPECT_TRUE(T7NDevice::SetStripReaderConfiguration(strip(12)));
}

TEST_F(T7NDeviceQueriesTest, AnI1ProIsPreparedForStripsAndForSpots) {
  connectI1Pro();
  EXPECT_EQ(T7NDevice::GetConnectedDeviceType(), VEXO::DeviceType::i1Pro3);
  EXPECT_TRUE(T7NDevice::HasStripReader());

  EXPECT_TRUE(T7NDevice::SetStripReaderConfiguration(strip(12)));
  EXPECT_EQ(i1Pro::i1()->PatchesPerRow, 12);
  EXPECT_EQ(i1Pro::i1()->GetMode(), "ReflectanceScan");
  clearI1ProCalls();
  EXPECT_TRUE(T7NDevice::SetStripReaderConfiguration(strip(12)));  // already so: nothing changes
  EXPECT_FALSE(i1ProCalls().contains("SetOption"));

  EXPECT_TRUE(T7NDevice::SetStripReaderConfiguration(nullptr));
  EXPECT_EQ(i1Pro::i1()->GetMode(), "ReflectanceSpot");
}

TEST_F(T7NDeviceQueriesTest, TheMakersInstrumentComesFirst) {
  connectI1Pro();
  EventLog log;
  connectInstrument(log);
  EXPECT_EQ(T7NDevice::GetConnectedDeviceType(), VEXO::DeviceType::VexoTorvik2);
  EXPECT_FALSE(T7NDevice::HasStripReader());
  EXPECT_TRUE(T7NDevice::SetStripReaderConfiguration(strip(8)));
}
