// The preferences dictionary, plain and enciphered.
#include <QFile>

#include "fuzz/FuzzTarget.h"
#include "preferences/T7NDictionary.h"

ORVEL_FUZZ_TARGET(Dictionary) {
  for (const QString& key : {QString(), QStringLiteral("fuzz key")}) {
    T7NDictionary dictionary(FuzzInput::asFile(data, size, QStringLiteral("fuzz.dictionary")), key);
    for (auto entry = dictionary.cbegin(); entry != dictionary.cend(); ++entry) {
      dictionary.BooleanValue(entry.key());
      dictionary.DoubleValue(entry.key());
      dictionary.integerValue(entry.key());
      dictionary.StringValue(entry.key());
    }
    // Written back as the program does on quitting; a damaged file was moved aside.
    dictionary.save();
    if (dictionary.wasDamaged()) QFile::remove(dictionary.damagedFile());
  }
}
