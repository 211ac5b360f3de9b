// What the densitometer service sends, cut into frames and parsed as the client does.
#include "fuzz/FuzzTarget.h"
#include "instruments/DensitometerClient.h"
#include "instruments/DensitometerMessage.h"

ORVEL_FUZZ_TARGET(DensitometerFrames) {
  QByteArray buffered = FuzzInput::bytes(data, size);
  for (;;) {
    const qsizetype length = SDMessage::FrameLength(buffered);
    if (length < 0 || length > SD::MaxFrameBytes) return;
    const SDMessage message(buffered.left(length));
    message.toFrame();
    buffered.remove(0, length);
  }
}
