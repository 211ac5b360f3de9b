#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>

// The settings files of the program (preferences, tolerance set, administrator lock, server
// bookmarks, saved secrets, the analytics identifier) whose latest content could not be written,
// as on a full disk. Each is kept here whole, in place of any older content kept for it, and
// written once the disk takes it: tried again every little while and at the quit. A later
// write of the same file that succeeds makes the kept content needless. Used on the
// user-interface thread only, as every caller is (a debug build stops on any other).
namespace PendingFiles {

// Writes the bytes as the file's whole content, replacing it (SafeFile::write unless another
// writer is given); when that fails, keeps them to be written later. True when written now.
using Writer = std::function<bool(const QString& path, const QByteArray& bytes)>;
bool write(const QString& path, const QByteArray& bytes, const Writer& writer = {});

// A file that is to be no more: what waits to be written to it is dropped.
void forget(const QString& path);

// The files still waiting for the disk.
QStringList pending();
// Tries every waiting file again; true when none is left waiting.
bool writeAll();
// Called with each waiting file once it is written at last (by a retry or at the quit): a failure
// to write it again later is news again.
void setWrittenListener(std::function<void(const QString& path)> listener);
// How long a waiting file waits before it is tried again (tests make it short).
void setRetryInterval(int milliseconds);

}  // namespace PendingFiles
