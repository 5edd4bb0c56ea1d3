// FetchUrl over WinInet against the local pool service (the Linux build's,
// started by the CTest fixture): certificate checks, bodies, redirects, and
// the wait that keeps dispatching the thread's window messages.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <iterator>

#include "platform/fetch.h"
#include "tests/support/gate.h"
#include "tests/support/raw_http_server.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_servers.h"

namespace {

// A fetch from the local service takes well under a second on an idle
// machine; the clocks and the quiet wait are far above what a busy one makes
// it take. A test of a clock sets that one short.
FetchOptions TrustOnly(const std::string& ca_file, int wait_ms = 120000) {
  FetchOptions options;
  options.ca_file = ca_file;
  options.connect_timeout_ms = options.send_timeout_ms = options.receive_timeout_ms = 60000;
  options.quiet_wait_timeout_ms = wait_ms;
  return options;
}

// A plain HTTP server whose reply waits at `gate` until the test opens it.
RawHttpServer::Handler HeldReply(Gate& gate, std::string body) {
  return [&gate, body](const std::string&) {
    gate.Wait();
    return RawHttpServer::Response(200, body);
  };
}

std::string PoolReply() {
  std::ifstream in(TestServerFixture(), std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(FetchWinInet, ReadsThePoolFromTheLocalService) {
  const std::string reply = PoolReply();
  ASSERT_GT(reply.size(), 1024u);  // more than one read block
  TestServer good = FindTestServer("good");
  FetchOutcome fetched = FetchUrlOutcome(good.Url(), TrustOnly(good.ca_file));
  EXPECT_TRUE(fetched.body == reply) << fetched.body.size() << " bytes, " << fetched.status.ToString();
  EXPECT_EQ(FetchUrl("  \t" + good.Url(), TrustOnly(good.ca_file)), reply);  // leading white space is dropped
  TestServer not_found = FindTestServer("not-found");
  EXPECT_EQ(FetchUrl(not_found.Url(), TrustOnly(not_found.ca_file)), reply);  // the body whatever the status
  EXPECT_EQ(FetchUrl(good.Url("/api/pool/detail?pool_name=other"), TrustOnly(good.ca_file)), "unknown pool");
  TestServer redirect = FindTestServer("redirect");
  EXPECT_EQ(FetchUrl(redirect.Url(), TrustOnly(redirect.ca_file)), reply);
}

TEST(FetchWinInet, CertificatesAreAlwaysVerified) {
  TestServer good = FindTestServer("good"), signed_server = FindTestServer("signed");
  TempDir dir;
  dir.Write("garbage.pem", "-----BEGIN CERTIFICATE-----\nnot base64 at all\n-----END CERTIFICATE-----\n");
  struct Case {
    const char* name;
    TestServer server;
    std::string ca_file;
    const char* refusal;  // a part of the reason, or null when the body arrives
  } cases[] = {
      {"the server's own authority", good, good.ca_file, nullptr},
      {"a second authority's sound certificate", signed_server, signed_server.ca_file, nullptr},
      {"an authority that did not sign it", good, signed_server.ca_file, "not issued by the authorities file"},
      {"a certificate for another host", FindTestServer("wrong-host"), signed_server.ca_file, "is not for localhost"},
      // WinInet refuses it itself, before our own check would ("... outside its dates").
      {"an expired certificate", FindTestServer("expired"), signed_server.ca_file, "date"},
      {"an authorities file that is missing", good, dir.File("missing.pem"), "no certificate can be read"},
      {"an authorities file without a certificate", good, dir.File("garbage.pem"), "no certificate can be read"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FetchOutcome fetched = FetchUrlOutcome(c.server.Url(), TrustOnly(c.ca_file));
    if (c.refusal == nullptr) {
      EXPECT_FALSE(fetched.body.empty());
      EXPECT_EQ(fetched.http_status, 200);
      EXPECT_TRUE(fetched.status.ok()) << fetched.status.ToString();
    } else {
      EXPECT_EQ(fetched.body, "");  // not a byte of the body before the check passed
      EXPECT_NE(fetched.status.reason().find(c.refusal), std::string::npos) << fetched.status.reason();
    }
  }
}

// A test of its own, so that it runs in a process of its own: Wine's WinInet
// keeps the security flags of earlier requests to the same server for later
// ones, so the unknown authority that an earlier request was allowed to pass
// would pass here too.
TEST(FetchWinInet, WithoutAnAuthoritiesFileTheSystemsTrustApplies) {
  EXPECT_EQ(FetchUrl(FindTestServer("good").Url(), TrustOnly("")), "");  // the private authority is unknown there
}

TEST(FetchWinInet, FailuresAreEmptyAndSayWhy) {
  FetchOptions options = TrustOnly(FindTestServer("good").ca_file);
  struct Case {
    const char* url;
    const char* error;  // a part of the reason
  } cases[] = {
      {"", "the URL is empty"},
      {"   ", "the URL is empty"},
      {"not a url at all", "URL"},
      {"ftp://localhost/", "ftp"},
      {"https://localhost:1/", "WinInet error 12029"},  // nothing listens there
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.url);
    FetchOutcome fetched = FetchUrlOutcome(c.url, options);
    EXPECT_EQ(fetched.body, "");
    EXPECT_EQ(fetched.http_status, 0);
    EXPECT_NE(fetched.status.reason().find(c.error), std::string::npos) << fetched.status.reason();
    EXPECT_EQ(fetched.status.reason().find('\n'), std::string::npos);
    EXPECT_EQ(FetchUrl(c.url, options), "");
  }
  TestServer not_found = FindTestServer("not-found");
  FetchOutcome page = FetchUrlOutcome(not_found.Url(), TrustOnly(not_found.ca_file));
  EXPECT_EQ(page.http_status, 404) << page.status.ToString();
  EXPECT_TRUE(page.status.ok()) << page.status.ToString();
}

// Counts the WM_TIMER messages that reach the thread's timer while a fetch waits.
class TickCounter {
 public:
  explicit TickCounter(UINT every_ms) : id_(SetTimer(nullptr, 0, every_ms, &TickCounter::OnTick)) { ticks_ = 0; }
  ~TickCounter() { KillTimer(nullptr, id_); }
  static int ticks() { return ticks_; }

 private:
  static void CALLBACK OnTick(HWND, UINT, UINT_PTR, DWORD) { ++ticks_; }
  static inline int ticks_ = 0;
  UINT_PTR id_;
};

// Timer messages every 50 ms keep a wait with a quiet clock of 2 s going past
// two quiet periods, when the reply is let go; without messages the wait
// gives up while the reply is still held.
TEST(FetchWinInet, TheWaitDispatchesMessagesAndEachOneStartsANewWait) {
  constexpr int kQuietMs = 2000;
  static Gate* reply;
  Gate first, second;
  RawHttpServer held_first(HeldReply(first, "late")), held_second(HeldReply(second, "late"));
  {
    reply = &first;
    static auto start = std::chrono::steady_clock::now();
    start = std::chrono::steady_clock::now();
    UINT_PTR timer = SetTimer(nullptr, 0, 50, [](HWND, UINT, UINT_PTR, DWORD) {
      if (std::chrono::steady_clock::now() - start > std::chrono::milliseconds(2 * kQuietMs)) reply->Open();
    });
    EXPECT_EQ(FetchUrl(held_first.url("/"), TrustOnly("", kQuietMs)), "late");  // messages keep it waiting
    KillTimer(nullptr, timer);
  }
  MSG drained;
  while (PeekMessageA(&drained, nullptr, 0, 0, PM_REMOVE)) {
  }
  FetchOutcome quiet = FetchUrlOutcome(held_second.url("/"), TrustOnly("", kQuietMs));
  EXPECT_EQ(quiet.body, "");  // a quiet wait gives up
  EXPECT_EQ(quiet.status.reason(), "no input or window message for 2000 ms: the wait gave up");
  EXPECT_EQ(FetchesInFlight(), 1);  // the abandoned worker runs on to its own end
  second.Open();
  for (int i = 0; i < 1200 && FetchesInFlight() > 0; ++i) Sleep(50);
  EXPECT_EQ(FetchesInFlight(), 0);
}

// Messages that keep arriving (a 50 ms timer) keep the wait from giving up;
// a request that stalls still ends, by its own clocks, within seconds.
TEST(FetchWinInet, AStalledRequestEndsByItsOwnClocksWhileMessagesArrive) {
  RawHttpServer silent([](const std::string&) { return RawHttpServer::Reply{"", true, 240000}; });
  struct Case {
    const char* name;
    std::string url;
  } cases[] = {
      {"no reply to the request", silent.url("/")},
      {"no answer to the TLS handshake", "https://localhost:" + std::to_string(silent.port()) + "/"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FetchOptions options = TrustOnly(FindTestServer("good").ca_file, 240000);
    options.connect_timeout_ms = options.send_timeout_ms = options.receive_timeout_ms = 500;
    TickCounter ticks(50);
    auto start = std::chrono::steady_clock::now();
    FetchOutcome fetched = FetchUrlOutcome(c.url, options);
    auto took = std::chrono::steady_clock::now() - start;
    EXPECT_LT(took, std::chrono::seconds(120));  // the clocks, not the silence or the wait, ended it
    EXPECT_EQ(fetched.body, "");
    EXPECT_NE(fetched.status.reason(), "");
    std::printf("%s: %lld ms, %s\n", c.name,
                static_cast<long long>(std::chrono::duration_cast<std::chrono::milliseconds>(took).count()),
                fetched.status.reason().c_str());
  }
}

// A reply that comes after the connect clock (and its slack) would have run
// out, but within the receive clock, arrives: each phase keeps its own clock.
TEST(FetchWinInet, ASlowReplyWithinTheReceiveClockArrives) {
  RawHttpServer late([](const std::string&) {
    Sleep(4500);
    return RawHttpServer::Response(200, "late");
  });
  FetchOptions options = TrustOnly("");
  options.connect_timeout_ms = options.send_timeout_ms = 1500;
  FetchOutcome fetched = FetchUrlOutcome(late.url("/"), options);
  EXPECT_EQ(fetched.body, "late");
  EXPECT_TRUE(fetched.status.ok()) << fetched.status.ToString();
}

// A reason carries the system's own text for a WinInet error, in UTF-8
// whatever the system's code page (GBK on a Chinese Windows).
TEST(FetchWinInet, ReasonsAreUtf8InAnyCodePage) {
  FetchOutcome fetched = FetchUrlOutcome("https://localhost:1/", TrustOnly(FindTestServer("good").ca_file));
  ASSERT_NE(fetched.status.reason().find("WinInet error 12029 ("), std::string::npos) << fetched.status.reason();
  const int size = static_cast<int>(fetched.status.reason().size());
  EXPECT_NE(MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, fetched.status.reason().data(), size, nullptr, 0), 0)
      << fetched.status.reason();
  if (GetACP() == 936) {  // the system's text is Chinese there
    EXPECT_NE(
        std::find_if(fetched.status.reason().begin(), fetched.status.reason().end(), [](char c) { return c & 0x80; }),
        fetched.status.reason().end())
        << fetched.status.reason();
  }
}

// The window that WM_CHAR reaches while a fetch waits: a Unicode window, as
// the board's editor is, recording the characters it is given.
class CharacterWindow {
 public:
  CharacterWindow() {
    WNDCLASSW type{};
    type.lpfnWndProc = &CharacterWindow::Procedure;
    type.hInstance = GetModuleHandleW(nullptr);
    type.lpszClassName = L"limitup-character-window";
    RegisterClassW(&type);
    window_ = CreateWindowW(type.lpszClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, type.hInstance, nullptr);
  }
  ~CharacterWindow() { DestroyWindow(window_); }
  HWND window() const { return window_; }
  static std::wstring& typed() { return typed_; }
  // Runs after each character is recorded.
  static std::function<void()>& on_typed() { return on_typed_; }

 private:
  static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM w, LPARAM l) {
    if (message == WM_CHAR) {
      typed_.push_back(static_cast<wchar_t>(w));
      if (on_typed_) on_typed_();
    }
    return DefWindowProcW(window, message, w, l);
  }
  static inline std::wstring typed_;
  static inline std::function<void()> on_typed_;
  HWND window_;
};

// Chinese typed during a download reaches the window whole under any ANSI code
// page: under 1252 a dispatch through the ANSI calls turns it into "?".
TEST(FetchWinInet, CharactersTypedDuringTheWaitReachAUnicodeWindowWhole) {
  CharacterWindow editor;
  ASSERT_NE(editor.window(), nullptr);
  static HWND target = editor.window();
  SetTimer(nullptr, 0, 100, [](HWND, UINT, UINT_PTR id, DWORD) {
    KillTimer(nullptr, id);
    PostMessageW(target, WM_CHAR, L'\x6da8', 1);  // 涨
    PostMessageW(target, WM_CHAR, L'\x505c', 1);  // 停
  });
  // The reply is let go once both characters have reached the window.
  Gate typed;
  CharacterWindow::on_typed() = [&] {
    if (CharacterWindow::typed().size() == 2) typed.Open();
  };
  RawHttpServer held(HeldReply(typed, "the reply"));
  FetchOutcome fetched = FetchUrlOutcome(held.url("/"), TrustOnly(""));
  CharacterWindow::on_typed() = nullptr;
  EXPECT_EQ(fetched.body, "the reply") << fetched.status.ToString();
  EXPECT_EQ(CharacterWindow::typed(), L"\x6da8\x505c") << "under ANSI code page " << GetACP();
}

TEST(FetchWinInet, AQuitMessageEndsTheWaitWithNothingAndIsPostedAgain) {
  Gate after_the_wait;  // the reply is held until the wait has ended
  RawHttpServer held(HeldReply(after_the_wait, "late"));
  SetTimer(nullptr, 0, 100, [](HWND, UINT, UINT_PTR id, DWORD) {
    KillTimer(nullptr, id);
    PostQuitMessage(3);
  });
  FetchOutcome fetched = FetchUrlOutcome(held.url("/"), TrustOnly(""));
  after_the_wait.Open();
  EXPECT_EQ(fetched.body, "");  // the held reply would have had a body
  EXPECT_NE(fetched.status.reason().find("quitting"), std::string::npos) << fetched.status.reason();
  MSG message;
  ASSERT_TRUE(PeekMessageA(&message, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
  EXPECT_EQ(message.wParam, 3u);
}

}  // namespace
