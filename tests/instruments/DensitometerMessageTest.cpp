/*
 * Checks the text format of the densitometer's messages in both directions: building a request
 * frame, finding where the first frame in a buffer ends, and parsing a received frame. A table of
 * frames with their expected fields covers the parser, including what stays in the fields of a
 * frame that is not valid. The numbering of received frames is shared by all messages, so the test
 * of it sets the counter first.
 */
#include <QByteArrayList>
#include <gtest/gtest.h>

#include "instruments/DensitometerMessage.h"

namespace {

// A frame as the service writes it: CR LF after every line.
QByteArray serviceFrame(const QList<QByteArray>& lines) { return lines.join("\r\n") + "\r\n"; }

}  // namespace

// Empty data still takes a line of its own, which makes up the seven; data of two lines gives
// eight. No line end follows the terminator.
TEST(DensitometerMessageTest, RequestFrameIsSevenLinesJoinedByLineFeeds) {
  EXPECT_EQ(SDMessage("GetProperty", "SerialNumber", "").toFrame(),
            QByteArray("BEGIN_MESSAGE\nTYPE: GetProperty\nNAME: SerialNumber\nBEGIN_DATA\n\nEND_DATA\nEND_MESSAGE"));
  EXPECT_EQ(SDMessage("SetProperty", "Values", "1\n2").toFrame(),
            QByteArray("BEGIN_MESSAGE\nTYPE: SetProperty\nNAME: Values\nBEGIN_DATA\n1\n2\nEND_DATA\nEND_MESSAGE"));
}

// The length includes the terminator and its CR LF and is -1 while those are missing, even by one
// byte. A terminator counts in any letter case and whatever stands before it: "x" with CR LF is 3
// bytes, the word 11 and its line end 2, together 16.
TEST(DensitometerMessageTest, FrameEndsAfterTheFirstTerminatorWithCarriageReturnLineFeed) {
  const QByteArray one = serviceFrame({"BEGIN_MESSAGE", "BEGIN_DATA", "END_DATA", "END_MESSAGE"});
  EXPECT_EQ(SDMessage::FrameLength(one), one.size());
  EXPECT_EQ(SDMessage::FrameLength(one + one + "BEGIN_MESS"), one.size());
  EXPECT_EQ(SDMessage::FrameLength(one.left(one.size() - 1)), -1);
  EXPECT_EQ(SDMessage::FrameLength("x\r\nend_message\r\n"), 16);
  // Lines ended by a bare line feed wait for a proper terminator.
  EXPECT_EQ(SDMessage::FrameLength("BEGIN_MESSAGE\nEND_MESSAGE\n"), -1);
}

// The expected fields matter for invalid frames too, since the parser keeps what it read before it
// gave up.
struct ParseCase {
  const char* what;
  QByteArray frame;
  bool valid;
  QString type, name, data;
};

class DensitometerMessageParseTest : public ::testing::TestWithParam<ParseCase> {};

TEST_P(DensitometerMessageParseTest, ReadsTheFrame) {
  const ParseCase& c = GetParam();
  const SDMessage message(c.frame);
  EXPECT_EQ(message.valid, c.valid) << c.what;
  EXPECT_EQ(message.MessageType, c.type) << c.what;
  EXPECT_EQ(message.Name, c.name) << c.what;
  EXPECT_EQ(message.Data, c.data) << c.what;
}

// A wrong first or last line leaves all fields empty, even where a NAME header is present, while a
// missing or unclosed data section keeps the name already read. Data ends at the first END_DATA
// line, and lines between it and the terminator are ignored. In the case with repeated headers the
// later TYPE has no value and so clears the earlier one.
INSTANTIATE_TEST_SUITE_P(
    DensitometerFrames, DensitometerMessageParseTest,
    ::testing::Values(
        ParseCase{"plain answer",
                  serviceFrame({"BEGIN_MESSAGE", "TYPE: GetProperty", "NAME: SerialNumber", "BEGIN_DATA", "SD-1",
                                "END_DATA", "END_MESSAGE"}),
                  true, "GetProperty", "SerialNumber", "SD-1"},
        ParseCase{"headers in either order, other lines ignored, data over several lines",
                  serviceFrame({"  begin_message ", "ID: 9", "NAME: SampleRemission", "TYPE: Values", "BEGIN_DATA",
                                "0.1\t0.2", " 0.3 ", "END_DATA", "END_MESSAGE"}),
                  true, "Values", "SampleRemission", "0.1\t0.2\n 0.3 "},
        ParseCase{"blank lines before the frame are harmless",
                  "\r\n  \r\n" + serviceFrame({"BEGIN_MESSAGE", "NAME: Measurement", "BEGIN_DATA", "END_DATA",
                                               "END_MESSAGE"}),
                  true, "", "Measurement", ""},
        ParseCase{"two words give the first, a second blank gives nothing, a later header wins",
                  serviceFrame({"BEGIN_MESSAGE", "TYPE: Get Property", "NAME:  Spaced", "NAME: Second", "TYPE:  ",
                                "BEGIN_DATA", "END_DATA", "END_MESSAGE"}),
                  true, "", "Second", ""},
        ParseCase{"a header line starting with a blank is no header",
                  serviceFrame({"BEGIN_MESSAGE", " TYPE: Hidden", "BEGIN_DATA", "x", "  end_data  ", "y",
                                "END_MESSAGE"}),
                  true, "", "", "x"},
        ParseCase{"a lone line feed stays inside its line",
                  serviceFrame({"BEGIN_MESSAGE", "BEGIN_DATA", "a\nb", "END_DATA", "END_MESSAGE"}), true, "", "",
                  "a\nb"},
        ParseCase{"text before the frame",
                  "garbage\r\n" + serviceFrame({"BEGIN_MESSAGE", "NAME: X", "BEGIN_DATA", "END_DATA", "END_MESSAGE"}),
                  false, "", "", ""},
        ParseCase{"no data section", serviceFrame({"BEGIN_MESSAGE", "NAME: X", "END_MESSAGE"}), false, "", "X", ""},
        ParseCase{"data never closed",
                  serviceFrame({"BEGIN_MESSAGE", "NAME: X", "BEGIN_DATA", "1", "END_MESSAGE"}), false, "", "X",
                  "1\nEND_MESSAGE"},
        ParseCase{"last line is not the end",
                  serviceFrame({"BEGIN_MESSAGE", "NAME: X", "BEGIN_DATA", "END_DATA", "END_MESSAGE", "more"}), false,
                  "", "", ""}));

TEST(DensitometerMessageTest, EveryReceivedFrameTakesTheNextNumberValidOrNot) {
  // The counter outlives each test, so it is put to a known start here.
  SDMessage::setLastID(0);
  const QByteArray good = serviceFrame({"BEGIN_MESSAGE", "BEGIN_DATA", "END_DATA", "END_MESSAGE"});
  EXPECT_EQ(SDMessage(good).id, 1);
  // Takes numbers 2 to 9, the even ones with junk, so the next good frame gets 10 only if junk was
  // counted as well.
  for (int i = 2; i < 10; ++i) SDMessage(i % 2 ? good : QByteArray("junk"));
  EXPECT_EQ(SDMessage(good).id, 10);
  EXPECT_EQ(SDMessage::lastID(), 10);
  // A request built for sending takes no number, and its valid flag stays false, as that flag is
  // about parsing.
  const SDMessage request("GetProperty", "SerialNumber", "");
  EXPECT_EQ(request.id, 0);
  EXPECT_FALSE(request.valid);
  EXPECT_EQ(SDMessage::lastID(), 10);
}
