#pragma once

#include <QSslCertificate>
#include <QSslKey>

// A self-signed certificate for 127.0.0.1 (its own authority), made at run time so that no key
// is ever committed. The client trusts it through its CA-file setting.
struct TestCertificate {
  QSslCertificate certificate;
  QSslKey key;

  static TestCertificate make();
};
