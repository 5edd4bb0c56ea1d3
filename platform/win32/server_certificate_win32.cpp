// The certificate check of server_certificate_win32.h over the system's CryptoAPI.
#include "platform/win32/server_certificate_win32.h"

// After windows.h, which the header includes.
#include <ws2tcpip.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "platform/read_file.h"
#include "platform/win32/wide_text_win32.h"
#include "platform/win32/wininet_win32.h"

namespace {

// The trouble a chain may have when it ends at a private authority that the
// system does not trust: that root, and revocation that cannot be checked.
constexpr DWORD kAcceptedChainErrors =
    CERT_TRUST_IS_UNTRUSTED_ROOT | CERT_TRUST_REVOCATION_STATUS_UNKNOWN | CERT_TRUST_IS_OFFLINE_REVOCATION;

bool SameTime(const FILETIME& a, const FILETIME& b) {
  return a.dwLowDateTime == b.dwLowDateTime && a.dwHighDateTime == b.dwHighDateTime;
}

// Whether `leaf`, of the chain WinInet reports for the server, has the dates of
// the certificate that the request's own connection showed (which WinInet
// tells only as text and dates).
bool ShownOnThisConnection(HINTERNET request, PCCERT_CONTEXT leaf) {
  INTERNET_CERTIFICATE_INFO shown{};
  DWORD size = sizeof shown;
  if (!InternetQueryOptionA(request, INTERNET_OPTION_SECURITY_CERTIFICATE_STRUCT, &shown, &size)) return false;
  for (LPSTR text : {shown.lpszSubjectInfo, shown.lpszIssuerInfo, shown.lpszProtocolName, shown.lpszSignatureAlgName,
                     shown.lpszEncryptionAlgName}) {
    if (text) LocalFree(text);
  }
  return SameTime(shown.ftStart, leaf->pCertInfo->NotBefore) && SameTime(shown.ftExpiry, leaf->pCertInfo->NotAfter);
}

// The address that `host` spells when it is an IP literal (IPv4, or IPv6 with
// or without its brackets), as a certificate's subjectAltName holds it: 4 or
// 16 bytes. Empty for a name.
std::vector<BYTE> HostAddress(const std::string& host) {
  std::vector<BYTE> address(4);
  if (InetPtonA(AF_INET, host.c_str(), address.data()) == 1) return address;
  std::string literal = host;
  if (literal.size() > 2 && literal.front() == '[' && literal.back() == ']')
    literal = literal.substr(1, literal.size() - 2);
  address.resize(16);
  if (InetPtonA(AF_INET6, literal.c_str(), address.data()) == 1) return address;
  return {};
}

// Whether the subjectAltName of `leaf` holds `address` among its IP entries.
// The system's SSL policy (Wine's) matches DNS names only, so an IP host is
// matched here, byte for byte, as the Linux build's TLS library does.
bool HoldsAddress(PCCERT_CONTEXT leaf, const std::vector<BYTE>& address) {
  const CERT_INFO* info = leaf->pCertInfo;
  PCERT_EXTENSION extension = CertFindExtension(szOID_SUBJECT_ALT_NAME2, info->cExtension, info->rgExtension);
  if (!extension) return false;
  CERT_ALT_NAME_INFO* names = nullptr;
  DWORD size = 0;
  if (!CryptDecodeObjectEx(X509_ASN_ENCODING, X509_ALTERNATE_NAME, extension->Value.pbData, extension->Value.cbData,
                           CRYPT_DECODE_ALLOC_FLAG, nullptr, &names, &size) ||
      !names) {
    return false;
  }
  std::unique_ptr<CERT_ALT_NAME_INFO, decltype(&LocalFree)> names_owner(names, &LocalFree);
  for (DWORD i = 0; i < names->cAltEntry; ++i) {
    const CERT_ALT_NAME_ENTRY& entry = names->rgAltEntry[i];
    if (entry.dwAltNameChoice == CERT_ALT_NAME_IP_ADDRESS && entry.IPAddress.cbData == address.size() &&
        std::memcmp(entry.IPAddress.pbData, address.data(), address.size()) == 0) {
      return true;
    }
  }
  return false;
}

}  // namespace

HCERTSTORE LoadAuthorities(const std::string& path) {
  std::string pem;
  if (!ReadWholeFile(path, &pem)) return nullptr;
  HCERTSTORE store = CertOpenStore(CERT_STORE_PROV_MEMORY, 0, 0, 0, nullptr);
  if (!store) return nullptr;
  static const std::string kEnd = "-----END CERTIFICATE-----";
  int added = 0;
  for (size_t begin = pem.find("-----BEGIN CERTIFICATE-----"); begin != std::string::npos;
       begin = pem.find("-----BEGIN CERTIFICATE-----", begin + 1)) {
    size_t end = pem.find(kEnd, begin);
    if (end == std::string::npos) break;
    std::string block = pem.substr(begin, end + kEnd.size() - begin);
    DWORD size = 0;
    if (!CryptStringToBinaryA(block.c_str(), static_cast<DWORD>(block.size()), CRYPT_STRING_BASE64HEADER, nullptr,
                              &size, nullptr, nullptr)) {
      continue;
    }
    std::vector<BYTE> der(size);
    if (CryptStringToBinaryA(block.c_str(), static_cast<DWORD>(block.size()), CRYPT_STRING_BASE64HEADER, der.data(),
                             &size, nullptr, nullptr) &&
        CertAddEncodedCertificateToStore(store, X509_ASN_ENCODING, der.data(), size, CERT_STORE_ADD_USE_EXISTING,
                                         nullptr)) {
      ++added;
    }
  }
  if (added == 0) {
    CertCloseStore(store, 0);
    return nullptr;
  }
  return store;
}

std::string ChainRefusal(HINTERNET request, HCERTSTORE authorities, const std::string& host) {
  PCCERT_CHAIN_CONTEXT served = nullptr;
  DWORD size = sizeof served;
  if (!InternetQueryOptionA(request, INTERNET_OPTION_SERVER_CERT_CHAIN_CONTEXT, &served, &size) || !served) {
    return "the server's certificate cannot be had: " + WinInetFailure("InternetQueryOptionA");
  }
  std::unique_ptr<const CERT_CHAIN_CONTEXT, decltype(&CertFreeCertificateChain)> served_owner(
      served, &CertFreeCertificateChain);
  if (served->cChain == 0 || served->rgpChain[0]->cElement == 0) return "the server showed no certificate";
  PCCERT_CONTEXT leaf = served->rgpChain[0]->rgpElement[0]->pCertContext;
  if (!ShownOnThisConnection(request, leaf)) {
    return "the server's certificate chain cannot be tied to this connection";
  }

  // What the server sent beside its certificate, and the given authorities.
  CertificateStore candidates(CertOpenStore(CERT_STORE_PROV_COLLECTION, 0, 0, 0, nullptr));
  if (!candidates.get() || !CertAddStoreToCollection(candidates.get(), authorities, 0, 0)) {
    return "the certificate store cannot be made";
  }
  if (leaf->hCertStore) CertAddStoreToCollection(candidates.get(), leaf->hCertStore, 0, 0);

  LPSTR server_auth = const_cast<LPSTR>(szOID_PKIX_KP_SERVER_AUTH);
  CERT_CHAIN_PARA para{};
  para.cbSize = sizeof para;
  para.RequestedUsage.dwType = USAGE_MATCH_TYPE_AND;
  para.RequestedUsage.Usage.cUsageIdentifier = 1;
  para.RequestedUsage.Usage.rgpszUsageIdentifier = &server_auth;
  PCCERT_CHAIN_CONTEXT chain = nullptr;
  if (!CertGetCertificateChain(nullptr, leaf, nullptr, candidates.get(), &para, 0, nullptr, &chain) || !chain) {
    return "the server's certificate chain cannot be built";
  }
  std::unique_ptr<const CERT_CHAIN_CONTEXT, decltype(&CertFreeCertificateChain)> chain_owner(chain,
                                                                                             &CertFreeCertificateChain);
  if (chain->cChain == 0 || chain->rgpChain[0]->cElement == 0) return "the server's certificate chain is empty";
  DWORD trouble = chain->TrustStatus.dwErrorStatus & ~kAcceptedChainErrors;
  if (trouble == CERT_TRUST_IS_PARTIAL_CHAIN) return "the server's certificate was not issued by the authorities file";
  if (trouble & CERT_TRUST_IS_NOT_TIME_VALID) return "the server's certificate is outside its dates";
  if (trouble) {
    char hex[16];
    std::snprintf(hex, sizeof hex, "0x%lx", static_cast<unsigned long>(trouble));
    return std::string("the server's certificate chain is not valid (trust error ") + hex + ")";
  }
  const CERT_SIMPLE_CHAIN* simple = chain->rgpChain[0];
  PCCERT_CONTEXT root = simple->rgpElement[simple->cElement - 1]->pCertContext;
  PCCERT_CONTEXT known =
      CertFindCertificateInStore(authorities, X509_ASN_ENCODING, 0, CERT_FIND_EXISTING, root, nullptr);
  // It may end somewhere else, even at a root the system trusts.
  if (!known) return "the server's certificate was not issued by the authorities file";
  CertFreeCertificateContext(known);

  const std::vector<BYTE> address = HostAddress(host);
  if (!address.empty() && !HoldsAddress(leaf, address)) return "the server's certificate is not for " + host;
  std::wstring server_name = WideFromUtf8(host);
  SSL_EXTRA_CERT_CHAIN_POLICY_PARA ssl{};
  ssl.cbSize = sizeof ssl;
  ssl.dwAuthType = AUTHTYPE_SERVER;
  ssl.fdwChecks = SECURITY_FLAG_IGNORE_UNKNOWN_CA;  // the root is the given one, checked above
  if (!address.empty()) ssl.fdwChecks |= SECURITY_FLAG_IGNORE_CERT_CN_INVALID;  // the address is matched above
  ssl.pwszServerName = server_name.data();
  CERT_CHAIN_POLICY_PARA policy{};
  policy.cbSize = sizeof policy;
  policy.dwFlags = CERT_CHAIN_POLICY_IGNORE_ALL_REV_UNKNOWN_FLAGS;
  policy.pvExtraPolicyPara = &ssl;
  CERT_CHAIN_POLICY_STATUS status{};
  status.cbSize = sizeof status;
  if (!CertVerifyCertificateChainPolicy(CERT_CHAIN_POLICY_SSL, chain, &policy, &status)) {
    return "the server's certificate cannot be checked";
  }
  if (status.dwError == static_cast<DWORD>(CERT_E_CN_NO_MATCH)) return "the server's certificate is not for " + host;
  if (status.dwError == static_cast<DWORD>(CERT_E_EXPIRED)) return "the server's certificate is outside its dates";
  if (status.dwError != 0) {
    char hex[16];
    std::snprintf(hex, sizeof hex, "0x%08lx", static_cast<unsigned long>(status.dwError));
    return std::string("the server's certificate fails the SSL policy (") + hex + ")";
  }
  return {};
}
