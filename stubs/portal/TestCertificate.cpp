/*
 * Builds a P-256 key and a version 3 certificate signed with that same key, then passes both
 * through PEM text in memory to get the Qt objects. The OpenSSL objects live only inside make(),
 * which frees them once the Qt copies exist.
 */
#include "TestCertificate.h"

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

namespace {

// Copies the bytes, because the pointer refers to memory that the BIO owns and frees.
QByteArray readBio(BIO* bio) {
  char* data = nullptr;
  const long size = BIO_get_mem_data(bio, &data);
  return QByteArray(data, int(size));
}

void addExtension(X509* certificate, int nid, const char* value) {
  X509V3_CTX context;
  X509V3_set_ctx(&context, certificate, certificate, nullptr, nullptr, 0);
  if (X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &context, nid, value)) {
    X509_add_ext(certificate, extension, -1);
    X509_EXTENSION_free(extension);
  }
}

}  // namespace

TestCertificate TestCertificate::make() {
  EVP_PKEY* key = EVP_EC_gen("P-256");
  X509* certificate = X509_new();
  // The field counts from zero: 2 means version 3, which extensions require.
  X509_set_version(certificate, 2);
  ASN1_INTEGER_set(X509_get_serialNumber(certificate), 1);
  X509_gmtime_adj(X509_getm_notBefore(certificate), -3600);
  X509_gmtime_adj(X509_getm_notAfter(certificate), 24 * 3600);
  X509_set_pubkey(certificate, key);
  X509_NAME* name = X509_get_subject_name(certificate);
  X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("127.0.0.1"), -1, -1, 0);
  X509_set_issuer_name(certificate, name);
  addExtension(certificate, NID_basic_constraints, "critical,CA:TRUE");
  // Clients check the address they connect to against this entry.
  addExtension(certificate, NID_subject_alt_name, "IP:127.0.0.1");
  // Signing comes last, since the signature covers the fields and extensions set above.
  X509_sign(certificate, key, EVP_sha256());

  BIO* certificateBio = BIO_new(BIO_s_mem());
  PEM_write_bio_X509(certificateBio, certificate);
  BIO* keyBio = BIO_new(BIO_s_mem());
  PEM_write_bio_PrivateKey(keyBio, key, nullptr, nullptr, 0, nullptr, nullptr);
  TestCertificate result{QSslCertificate(readBio(certificateBio), QSsl::Pem), QSslKey(readBio(keyBio), QSsl::Ec, QSsl::Pem)};
  BIO_free(certificateBio);
  BIO_free(keyBio);
  X509_free(certificate);
  EVP_PKEY_free(key);
  return result;
}
