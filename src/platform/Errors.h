#pragma once

#include <QByteArray>
#include <QString>
#include <cerrno>
#include <exception>

// The program's error types. Operations raise them where something cannot be done and callers
// near the user interface catch them and tell the user.
class RuntimeException : public std::exception {
public:
  explicit RuntimeException(const QString& message = {})
      : mMessage(message), mWhat(message.toUtf8()) {}
  const QString& message() const noexcept { return mMessage; }
  const char* what() const noexcept override { return mWhat.constData(); }

private:
  QString mMessage;
  QByteArray mWhat;
};

// A value that must exist does not (a missing object, table or profile).
class NilObjectException : public RuntimeException {
  using RuntimeException::RuntimeException;
};

// An index or count outside what a list or buffer holds.
class OutOfBoundsException : public RuntimeException {
  using RuntimeException::RuntimeException;
};

// A file or stream could not be read or written.
class IOException : public RuntimeException {
  using RuntimeException::RuntimeException;
};

// A file could not be written for want of room: the disk (or the user's share of it) is full.
class DiskFullException : public IOException {
  using IOException::IOException;
};

// Whether a failed write's error number says there was no room for it.
inline bool isNoRoomError(int error) { return error == ENOSPC || error == EFBIG || error == EDQUOT; }

// Text that should be JSON is not, or lacks what the reader needs.
class JSONException : public RuntimeException {
  using RuntimeException::RuntimeException;
};

// The operation is not available for this value or on this machine.
class UnsupportedOperationException : public RuntimeException {
  using RuntimeException::RuntimeException;
};
