/*
 * Builds a two-level certificate chain with OpenSSL and stores it as PEM files: a self-signed
 * authority, and a server certificate signed with the authority's key. EnsureCertificates keeps a
 * complete set of files; otherwise it makes new keys, has NewCertificate build and sign both
 * certificates, and writes them through WritePem. The authority's key is never written, so an
 * incomplete set cannot be filled in and is replaced as a whole. The helpers report failure as
 * null or false, which EnsureCertificates turns into an error text.
 */
#include "tools/pool_service/certificates.h"

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>
#include <sys/stat.h>

#include <cstdio>
#include <memory>

namespace {

using Key = std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)>;
using Cert = std::unique_ptr<X509, decltype(&X509_free)>;

bool Exists(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0;
}

// RSA rather than ECDSA: Wine's chain check finds about one freshly made ECDSA
// signature in 80 invalid (trust error 0x8), which made the Windows tests flaky.
Key NewKey() { return Key(EVP_RSA_gen(2048), &EVP_PKEY_free); }

bool AddExtension(X509* cert, X509* issuer, int nid, const char* value) {
  X509V3_CTX ctx;
  X509V3_set_ctx_nodb(&ctx);
  // The context tells "hash" whose public key to digest and "keyid" whose identifier to copy.
  X509V3_set_ctx(&ctx, issuer, cert, nullptr, nullptr, 0);
  X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
  if (!ext) return false;
  // The certificate takes a copy, so the extension is freed here whether or not adding it worked.
  bool ok = X509_add_ext(cert, ext, -1) == 1;
  X509_EXTENSION_free(ext);
  return ok;
}

Cert NewCertificate(EVP_PKEY* key, const char* common_name, X509* issuer, EVP_PKEY* issuer_key, long serial,
                    bool authority) {
  Cert cert(X509_new(), &X509_free);
  // The field counts from zero: 2 means X.509 version 3, which extensions require.
  X509_set_version(cert.get(), 2);
  ASN1_INTEGER_set(X509_get_serialNumber(cert.get()), serial);
  // Starting a day back keeps the certificate valid for a client whose clock runs up to a day
  // behind.
  X509_gmtime_adj(X509_getm_notBefore(cert.get()), -24L * 3600);
  X509_gmtime_adj(X509_getm_notAfter(cert.get()), 3650L * 24 * 3600);
  X509_set_pubkey(cert.get(), key);
  X509_NAME* name = X509_get_subject_name(cert.get());
  X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>(common_name), -1, -1, 0);
  // Without an issuer the certificate signs itself, with its own key below; issuer and issuer_key
  // therefore go together.
  X509* signer = issuer ? issuer : cert.get();
  X509_set_issuer_name(cert.get(), X509_get_subject_name(signer));
  // The authority needs its subject key identifier because "keyid:always" on the server
  // certificate copies it and fails without one. Clients match the host against the alternative
  // names, which is why both localhost and the address are listed.
  bool ok = authority ? AddExtension(cert.get(), signer, NID_basic_constraints, "critical,CA:TRUE") &&
                            AddExtension(cert.get(), signer, NID_key_usage, "critical,keyCertSign,cRLSign") &&
                            AddExtension(cert.get(), signer, NID_subject_key_identifier, "hash")
                      : AddExtension(cert.get(), signer, NID_basic_constraints, "critical,CA:FALSE") &&
                            AddExtension(cert.get(), signer, NID_ext_key_usage, "serverAuth") &&
                            AddExtension(cert.get(), signer, NID_subject_alt_name, "DNS:localhost,IP:127.0.0.1") &&
                            AddExtension(cert.get(), signer, NID_authority_key_identifier, "keyid:always");
  // Signing comes last because the signature covers all the fields and extensions set above.
  if (!ok || X509_sign(cert.get(), issuer_key ? issuer_key : key, EVP_sha256()) == 0) cert.reset();
  return cert;
}

bool WritePem(const std::string& path, X509* cert, EVP_PKEY* key) {
  FILE* f = std::fopen(path.c_str(), "w");
  if (!f) return false;
  bool ok =
      cert ? PEM_write_X509(f, cert) == 1 : PEM_write_PrivateKey(f, key, nullptr, nullptr, 0, nullptr, nullptr) == 1;
  if (key) ::fchmod(fileno(f), 0600);
  // fclose comes first so that the file is closed even after a failed write, and a failed flush
  // counts as failure too.
  return std::fclose(f) == 0 && ok;
}

}  // namespace

bool EnsureCertificates(const std::string& folder, CertificateFiles* files, std::string* error) {
  ::mkdir(folder.c_str(), 0700);
  files->ca_certificate = folder + "/ca.pem";
  files->server_certificate = folder + "/server.pem";
  files->server_key = folder + "/server-key.pem";
  if (Exists(files->ca_certificate) && Exists(files->server_certificate) && Exists(files->server_key)) return true;

  Key ca_key = NewKey(), server_key = NewKey();
  if (!ca_key || !server_key) {
    *error = "cannot make keys";
    return false;
  }
  Cert ca = NewCertificate(ca_key.get(), "limit-up pool service test authority", nullptr, nullptr, 1, true);
  if (!ca) {
    *error = "cannot make the authority's certificate";
    return false;
  }
  Cert server = NewCertificate(server_key.get(), "127.0.0.1", ca.get(), ca_key.get(), 2, false);
  if (!server) {
    *error = "cannot make the server certificate";
    return false;
  }
  // Stops at the first failure and leaves earlier files behind; the next call finds the set
  // incomplete and makes all three anew.
  if (!WritePem(files->ca_certificate, ca.get(), nullptr) ||
      !WritePem(files->server_certificate, server.get(), nullptr) ||
      !WritePem(files->server_key, nullptr, server_key.get())) {
    *error = "cannot write the certificate files in " + folder;
    return false;
  }
  return true;
}
