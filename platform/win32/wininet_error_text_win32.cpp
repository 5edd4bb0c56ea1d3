// WinInetErrorWords and WinInetErrorKind (platform/win32/wininet_error_text_win32.h): one table of WinInet's errors.
#include "platform/win32/wininet_error_text_win32.h"

// After windows.h, which it needs.
#include <wininet.h>

namespace {

// Not in every SDK's wininet.h.
constexpr DWORD kDecodingFailed = INTERNET_ERROR_BASE + 175;

struct WinInetError {
  DWORD code;
  const char* words;
  Status::Code kind;
};

constexpr Status::Code kNet = Status::Code::kNetwork;
constexpr Status::Code kAway = Status::Code::kUnreachable;
constexpr Status::Code kTrust = Status::Code::kUntrusted;

constexpr WinInetError kErrors[] = {
    {ERROR_INTERNET_OUT_OF_HANDLES, "no more internet handles could be made", kNet},
    {ERROR_INTERNET_TIMEOUT, "the request timed out", Status::Code::kTimedOut},
    {ERROR_INTERNET_EXTENDED_ERROR, "the server gave an error of its own", kNet},
    {ERROR_INTERNET_INTERNAL_ERROR, "an internal error of WinInet", kNet},
    {ERROR_INTERNET_INVALID_URL, "the URL is not valid", kNet},
    {ERROR_INTERNET_UNRECOGNIZED_SCHEME, "the URL's scheme is not known", kNet},
    {ERROR_INTERNET_NAME_NOT_RESOLVED, "the server's name could not be resolved", kAway},
    {ERROR_INTERNET_PROTOCOL_NOT_FOUND, "no protocol for the request was found", kNet},
    {ERROR_INTERNET_INVALID_OPTION, "an option of the request is not valid", kNet},
    {ERROR_INTERNET_BAD_OPTION_LENGTH, "an option of the request has a wrong length", kNet},
    {ERROR_INTERNET_OPTION_NOT_SETTABLE, "an option of the request cannot be set", kNet},
    {ERROR_INTERNET_SHUTDOWN, "WinInet is shutting down", kNet},
    {ERROR_INTERNET_INCORRECT_USER_NAME, "the user name was refused", kNet},
    {ERROR_INTERNET_INCORRECT_PASSWORD, "the password was refused", kNet},
    {ERROR_INTERNET_LOGIN_FAILURE, "the server refused the login", kNet},
    {ERROR_INTERNET_INVALID_OPERATION, "the operation is not valid here", kNet},
    {ERROR_INTERNET_OPERATION_CANCELLED, "the request was cancelled", kNet},
    {ERROR_INTERNET_INCORRECT_HANDLE_TYPE, "a handle of the wrong type was used", kNet},
    {ERROR_INTERNET_INCORRECT_HANDLE_STATE, "a handle was used in the wrong state", kNet},
    {ERROR_INTERNET_NOT_PROXY_REQUEST, "the request cannot go through a proxy", kNet},
    {ERROR_INTERNET_REGISTRY_VALUE_NOT_FOUND, "a registry value of the internet settings is missing", kNet},
    {ERROR_INTERNET_BAD_REGISTRY_PARAMETER, "a registry value of the internet settings is wrong", kNet},
    {ERROR_INTERNET_NO_DIRECT_ACCESS, "this computer has no direct internet access", kAway},
    {ERROR_INTERNET_NO_CONTEXT, "the request has no context", kNet},
    {ERROR_INTERNET_NO_CALLBACK, "the request has no callback", kNet},
    {ERROR_INTERNET_REQUEST_PENDING, "the request is still under way", kNet},
    {ERROR_INTERNET_INCORRECT_FORMAT, "the format of the request is wrong", kNet},
    {ERROR_INTERNET_ITEM_NOT_FOUND, "the requested item was not found", kNet},
    {ERROR_INTERNET_CANNOT_CONNECT, "no connection to the server could be made", kAway},
    {ERROR_INTERNET_CONNECTION_ABORTED, "the connection to the server was ended", kNet},
    {ERROR_INTERNET_CONNECTION_RESET, "the connection to the server was reset", kNet},
    {ERROR_INTERNET_FORCE_RETRY, "the request must be sent again", kNet},
    {ERROR_INTERNET_INVALID_PROXY_REQUEST, "the request to the proxy is not valid", kNet},
    {ERROR_INTERNET_NEED_UI, "the request needs the user to answer a dialog", kNet},
    {ERROR_INTERNET_HANDLE_EXISTS, "the handle exists already", kNet},
    {ERROR_INTERNET_SEC_CERT_DATE_INVALID, "the server's certificate is outside its dates", kTrust},
    {ERROR_INTERNET_SEC_CERT_CN_INVALID, "the server's certificate is for another host name", kTrust},
    {ERROR_INTERNET_HTTP_TO_HTTPS_ON_REDIR, "a redirect leads from http to https", kNet},
    {ERROR_INTERNET_HTTPS_TO_HTTP_ON_REDIR, "a redirect leads from https to http", kNet},
    {ERROR_INTERNET_MIXED_SECURITY, "the reply mixes secure and insecure content", kNet},
    {ERROR_INTERNET_CHG_POST_IS_NON_SECURE, "the request would go out insecurely", kNet},
    {ERROR_INTERNET_POST_IS_NON_SECURE, "the request would go out insecurely", kNet},
    {ERROR_INTERNET_CLIENT_AUTH_CERT_NEEDED, "the server asks for a client certificate", kTrust},
    {ERROR_INTERNET_INVALID_CA, "the server's certificate was issued by an authority that is not trusted", kTrust},
    {ERROR_INTERNET_CLIENT_AUTH_NOT_SETUP, "client authentication is not set up", kTrust},
    {ERROR_INTERNET_ASYNC_THREAD_FAILED, "WinInet's own thread could not be started", kNet},
    {ERROR_INTERNET_REDIRECT_SCHEME_CHANGE, "a redirect changes the scheme", kNet},
    {ERROR_INTERNET_DIALOG_PENDING, "a dialog of WinInet is still open", kNet},
    {ERROR_INTERNET_RETRY_DIALOG, "the request must be tried again after a dialog", kNet},
    {ERROR_INTERNET_HTTPS_HTTP_SUBMIT_REDIR, "a redirect leads from https to http", kNet},
    {ERROR_INTERNET_INSERT_CDROM, "the request needs a disc inserted", kNet},
    {ERROR_INTERNET_FORTEZZA_LOGIN_NEEDED, "the request needs a card login", kTrust},
    {ERROR_INTERNET_SEC_CERT_ERRORS, "the server's certificate has errors", kTrust},
    {ERROR_INTERNET_SEC_CERT_NO_REV, "the server's certificate has no revocation information", kTrust},
    {ERROR_INTERNET_SEC_CERT_REV_FAILED, "the revocation of the server's certificate could not be checked", kTrust},
    {ERROR_HTTP_HEADER_NOT_FOUND, "a header of the reply is missing", kNet},
    {ERROR_HTTP_DOWNLEVEL_SERVER, "the server speaks an older HTTP", kNet},
    {ERROR_HTTP_INVALID_SERVER_RESPONSE, "the server's reply cannot be read as HTTP", kNet},
    {ERROR_HTTP_INVALID_HEADER, "a header is not valid", kNet},
    {ERROR_HTTP_INVALID_QUERY_REQUEST, "the query of a header is not valid", kNet},
    {ERROR_HTTP_HEADER_ALREADY_EXISTS, "a header is there already", kNet},
    {ERROR_HTTP_REDIRECT_FAILED, "a redirect could not be followed", kNet},
    {ERROR_INTERNET_SECURITY_CHANNEL_ERROR, "the secure connection to the server could not be set up", kTrust},
    {ERROR_INTERNET_UNABLE_TO_CACHE_FILE, "the reply could not be cached", kNet},
    {ERROR_INTERNET_TCPIP_NOT_INSTALLED, "TCP/IP is not installed", kAway},
    {ERROR_HTTP_NOT_REDIRECTED, "the request was not redirected", kNet},
    {ERROR_HTTP_COOKIE_NEEDS_CONFIRMATION, "a cookie needs confirming", kNet},
    {ERROR_HTTP_COOKIE_DECLINED, "a cookie was declined", kNet},
    {ERROR_INTERNET_DISCONNECTED, "this computer is not connected to a network", kAway},
    {ERROR_INTERNET_SERVER_UNREACHABLE, "the server cannot be reached", kAway},
    {ERROR_INTERNET_PROXY_SERVER_UNREACHABLE, "the proxy cannot be reached", kAway},
    {ERROR_INTERNET_BAD_AUTO_PROXY_SCRIPT, "the proxy script has an error", kNet},
    {ERROR_INTERNET_UNABLE_TO_DOWNLOAD_SCRIPT, "the proxy script could not be downloaded", kNet},
    {ERROR_HTTP_REDIRECT_NEEDS_CONFIRMATION, "a redirect needs confirming", kNet},
    {ERROR_INTERNET_SEC_INVALID_CERT, "the server's certificate is not valid", kTrust},
    {ERROR_INTERNET_SEC_CERT_REVOKED, "the server's certificate was revoked", kTrust},
    {ERROR_INTERNET_FAILED_DUETOSECURITYCHECK, "a security check failed", kTrust},
    {ERROR_INTERNET_NOT_INITIALIZED, "WinInet is not set up", kNet},
    {ERROR_INTERNET_NEED_MSN_SSPI_PKG, "a security package is missing", kNet},
    {ERROR_INTERNET_LOGIN_FAILURE_DISPLAY_ENTITY_BODY, "the server refused the login", kNet},
    {kDecodingFailed, "the reply could not be decoded", kNet},
};

const WinInetError* Find(DWORD code) {
  for (const WinInetError& error : kErrors) {
    if (error.code == code) return &error;
  }
  return nullptr;
}

}  // namespace

std::string WinInetErrorWords(DWORD code) {
  if (const WinInetError* error = Find(code)) return error->words;
  return "an error WinInet gives no words for";
}

Status::Code WinInetErrorKind(DWORD code) {
  const WinInetError* error = Find(code);
  return error ? error->kind : Status::Code::kNetwork;
}
