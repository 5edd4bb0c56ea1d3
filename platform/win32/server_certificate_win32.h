// The check of a server's certificate against an authorities file of the
// user's own, for the WinInet back-end of HttpGet: one request at a time.
#pragma once

#include <windows.h>
// After windows.h, which they need.
#include <wincrypt.h>
#include <wininet.h>

#include <string>

class CertificateStore {
 public:
  explicit CertificateStore(HCERTSTORE h) : h_(h) {}
  ~CertificateStore() {
    if (h_) CertCloseStore(h_, 0);
  }
  CertificateStore(const CertificateStore&) = delete;
  CertificateStore& operator=(const CertificateStore&) = delete;
  HCERTSTORE get() const { return h_; }

 private:
  HCERTSTORE h_;
};

// The certificates of a PEM file (UTF-8 path), in a store of their own; null
// when the file cannot be read or holds none.
HCERTSTORE LoadAuthorities(const std::string& path);

// Empty when the certificate that `request` (sent, its body not yet read) was
// shown chains to one of `authorities`, is within its dates and names `host`;
// else why it is refused. A chain that WinInet reports but that does not match
// the certificate of the request's own connection is refused too.
std::string ChainRefusal(HINTERNET request, HCERTSTORE authorities, const std::string& host);
