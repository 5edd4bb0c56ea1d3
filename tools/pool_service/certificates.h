// A private certificate authority and a server certificate for 127.0.0.1 and
// localhost, made once in a folder and reused by later starts.
#pragma once

#include <string>

struct CertificateFiles {
  std::string ca_certificate;      // PEM, for clients to trust
  std::string server_certificate;  // PEM, signed by the authority
  std::string server_key;          // PEM
};

// Creates the three files in `folder` unless all of them are already there.
bool EnsureCertificates(const std::string& folder, CertificateFiles* files, std::string* error);
