// The board's handlers over services made of values: a fetch, a desktop, a
// Wine side and a message box that answer as each case says and remember what
// they were asked. Runs on both builds, without a server or a display.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/board_table.h"
#include "board/pool_download.h"
#include "board/terminal_link.h"
#include "grid/table_file.h"
#include "platform/encoding.h"
#include "tests/support/save_failure_text.h"
#include "tests/support/temp_dir.h"

namespace {

struct Window {
  WindowHandle handle;
  std::string title;  // UTF-8, read back as GBK
  std::string window_class;
};

struct Post {
  WindowHandle window;
  Text message_name;
  int64_t wparam, lparam;
  bool operator==(const Post&) const = default;
};

// What the services answer, and what the handlers asked of them.
struct ServiceDoubles {
  FetchOutcome reply;
  std::vector<Window> windows;
  bool post_succeeds = true;
  bool wine_has_terminal = false;

  std::vector<Text> fetched_urls;
  int searches = 0;
  std::vector<Post> posts;
  std::vector<int32_t> wine_codes;
  std::vector<std::string> boxes;  // "caption|text", UTF-8
  std::vector<MessageBoxIcon> icons;

  BoardServices Services() {
    BoardServices services;
    services.fetch = [this](const Text& url, const FetchOptions&, const std::function<void()>& while_waiting) {
      fetched_urls.push_back(url);
      if (while_waiting) while_waiting();
      return reply;
    };
    services.top_level_windows = [this] {
      ++searches;
      std::vector<WindowHandle> handles;
      for (const Window& window : windows) handles.push_back(window.handle);
      return handles;
    };
    services.window_title = [this](WindowHandle handle) { return Gbk(Find(handle).title); };
    services.window_class = [this](WindowHandle handle) { return Gbk(Find(handle).window_class); };
    services.post_registered_message = [this](WindowHandle window, const Text& name, int64_t wparam, int64_t lparam) {
      posts.push_back({window, name, wparam, lparam});
      return post_succeeds ? Status::Ok() : Status::Failure(Status::Code::kOther, "the window is gone", "post");
    };
    services.post_to_wine_terminal = [this](int32_t code) {
      wine_codes.push_back(code);
      return wine_has_terminal;
    };
    services.show_message_box = [this](const Text& text, const Text& caption, MessageBoxIcon icon) {
      boxes.push_back(GbkToUtf8(caption) + "|" + GbkToUtf8(text));
      icons.push_back(icon);
    };
    return services;
  }

  const Window& Find(WindowHandle handle) const {
    for (const Window& window : windows) {
      if (window.handle == handle) return window;
    }
    ADD_FAILURE() << "asked about window " << handle << ", which was never listed";
    static const Window kNone{};
    return kNone;
  }
};

constexpr const char* kTerminalClass = "TdxW_MainFrame_Class";
constexpr const char* kNoTerminalBox = "信息：|请打开通达信！";

TEST(BoardServices, TheDoubleClickAsksTheDesktopThenWineThenTheUser) {
  struct Case {
    const char* name;
    std::vector<Window> windows;
    bool post_succeeds;
    bool wine_has_terminal;
    std::optional<WindowHandle> found;
    std::vector<int32_t> wine_codes;
    std::vector<std::string> boxes;
  } cases[] = {
      {"no window, no terminal under Wine", {}, true, false, std::nullopt, {7600519}, {kNoTerminalBox}},
      {"only windows that do not match",
       {{11, "行情软件", kTerminalClass}, {12, "通达信", "OtherTerminal"}, {13, "", ""}},
       true,
       false,
       std::nullopt,
       {7600519},
       {kNoTerminalBox}},
      {"no window, a terminal under Wine", {}, true, true, std::nullopt, {7600519}, {}},
      {"of several matching windows the last",
       {{21, "通达信", kTerminalClass},
        {22, "行情软件", kTerminalClass},
        {23, "通达信金融终端", kTerminalClass},
        {24, "通达信", "OtherTerminal"}},
       true,
       false,
       23,
       {},
       {}},
      // A failed post is not reported, and Wine is not asked instead.
      {"the post fails", {{31, "通达信", kTerminalClass}}, false, true, 31, {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ServiceDoubles doubles;
    doubles.windows = c.windows;
    doubles.post_succeeds = c.post_succeeds;
    doubles.wine_has_terminal = c.wine_has_terminal;
    Board board{.table = MakeBoardTable(), .services = doubles.Services()};
    WriteTableHeader(*board.table);
    board.table->SetCellData(1, 1, kDataText, Text("600519"));

    EXPECT_EQ(FindTerminalWindow(board.services), c.found);
    OnTableDoubleClicked(board, 1);
    std::vector<Post> posts;
    if (c.found) posts.push_back({*c.found, "Stock", 7600519, 0});
    EXPECT_EQ(doubles.posts, posts);
    EXPECT_EQ(doubles.wine_codes, c.wine_codes);
    EXPECT_EQ(doubles.boxes, c.boxes);
    for (MessageBoxIcon icon : doubles.icons) EXPECT_EQ(icon, MessageBoxIcon::kNone);
  }
}

TEST(BoardServices, NoRowOrAnEmptyRowAsksNothing) {
  ServiceDoubles doubles;
  Board board{.table = MakeBoardTable(), .services = doubles.Services()};
  WriteTableHeader(*board.table);
  board.table->SetCellData(1, 1, kDataText, Text("600519"));
  board.table->SetFocusCell(1, 1);  // the focus is not what a double-click acts on
  OnTableDoubleClicked(board, -1);  // on no row
  OnTableDoubleClicked(board, 2);   // an empty row
  OnTableDoubleClicked(board, 0);   // the header row
  OnTableDoubleClicked(board, 99);  // past the last row
  EXPECT_EQ(doubles.searches, 0);
  EXPECT_TRUE(doubles.posts.empty());
  EXPECT_TRUE(doubles.wine_codes.empty());
  EXPECT_TRUE(doubles.boxes.empty());
}

// Only a code of exactly six digits reaches the terminal; any other text in
// the code cell would reach it as some other stock's number.
TEST(BoardServices, OnlyASixDigitCodeIsSent) {
  constexpr const char* kNoCodeBox = "信息：|该行没有股票代码！";
  struct Case {
    Text code;  // GBK
    std::optional<int32_t> sent;
  } cases[] = {
      {Gbk("600519"), 7600519},           {Gbk("000001"), 6000001},       {Gbk("300750"), 6300750},
      {Gbk("688981"), 7688981},           {Gbk("６００５１９"), 7600519},  // full-width digits read as ASCII: Shanghai
      {Gbk("０００００１"), 6000001},     {Gbk("6００51９"), 7600519},     // the two kinds mixed
      {Gbk("abcdef"), std::nullopt},      {Gbk("-12345"), std::nullopt},  {Gbk("1e5"), std::nullopt},
      {Gbk("99999999999"), std::nullopt}, {Gbk("60051"), std::nullopt},   {Gbk("6005190"), std::nullopt},
      {Gbk("60A519"), std::nullopt},      {Gbk(" 600519"), std::nullopt}, {Gbk("600519 "), std::nullopt},
      {Gbk("600519.SH"), std::nullopt},   {Gbk("+60051"), std::nullopt},  {Gbk("６００"), std::nullopt},
      {Gbk("贵州茅台"), std::nullopt},    {Text("\xA3"), std::nullopt},  // a lead byte alone
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(GbkToUtf8(c.code));
    ServiceDoubles doubles;
    doubles.windows = {{41, "通达信", kTerminalClass}};
    Board board{.table = MakeBoardTable(), .services = doubles.Services()};
    WriteTableHeader(*board.table);
    ASSERT_TRUE(board.table->SetCellData(1, 1, kDataText, c.code));
    EXPECT_EQ(MarketPrefixedCode(c.code), c.sent);
    OnTableDoubleClicked(board, 1);
    std::vector<Post> posts;
    if (c.sent) posts.push_back({41, "Stock", *c.sent, 0});
    EXPECT_EQ(doubles.posts, posts);
    EXPECT_EQ(doubles.boxes, c.sent ? std::vector<std::string>{} : std::vector<std::string>{kNoCodeBox});
    for (MessageBoxIcon icon : doubles.icons) EXPECT_EQ(icon, MessageBoxIcon::kNone);
  }
}

// A click writes the reply's rows and keeps them in the table file, or, when
// the fetch fails, changes nothing and says why on stderr and in a box; a
// table file that cannot be written is told in the box.
TEST(BoardServices, TheDownloadOverAFetchOfValues) {
  TempDir dir;
  std::filesystem::create_directory(std::filesystem::u8path(dir.File("a-folder")));
  FetchOutcome failed;
  failed.status = Status::Failure(Status::Code::kNetwork, "the connection was refused", "fetch");
  FetchOutcome two_stocks;
  two_stocks.body = "{\"data\":[{\"symbol\":\"600519.SS\"},{\"symbol\":\"000001.SZ\"}]}";
  two_stocks.http_status = 200;
  struct Case {
    const char* name;
    FetchOutcome reply;
    std::string table_file;  // UTF-8
    int32_t rows;
    std::string said;        // stderr, when no box is shown
    std::string saved_code;  // of row 2 in the file; empty: no file
    bool box;
    std::string download_box = {};  // the box of a download that yields no pool
  } cases[] = {
      {"the fetch fails", failed, dir.File("涨停原因.txt"), 5,
       "limitup-board: the pool download failed: the connection was refused\n", "", false,
       "信息：|这次没有下载到涨停池，表格和表格文件都没有改动。\n向涨停池服务 pool.test 的请求失败：网络请求失败。\n"
       "技术原因：the connection was refused"},
      {"two stocks", two_stocks, dir.File("涨停原因.txt"), 7, "", "000001", false},
      {"two stocks, the table path a folder", two_stocks, dir.File("a-folder"), 7, "", "", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ServiceDoubles doubles;
    doubles.reply = c.reply;
    Board board{.table = MakeBoardTable(),
                .table_path = Utf8ToGbk(c.table_file),
                .pool_url = "https://pool.test/api/pool/detail?pool_name=limit_up",
                .services = doubles.Services()};
    WriteTableHeader(*board.table);
    testing::internal::CaptureStderr();
    OnFetchClicked(board);
    const std::string said = testing::internal::GetCapturedStderr();

    EXPECT_EQ(doubles.fetched_urls, std::vector<Text>{board.pool_url});
    EXPECT_EQ(board.table->RowCount(), c.rows);
    if (c.rows > 5) {
      EXPECT_EQ(board.table->CellAt(2, 1).text, "000001");
    }
    if (c.saved_code.empty()) {
      EXPECT_FALSE(std::filesystem::is_regular_file(std::filesystem::u8path(c.table_file)));
    } else {
      GridModel saved;
      ASSERT_TRUE(DecodeTableFile(ReadFileBytes(c.table_file), saved).ok());
      EXPECT_EQ(saved.CellAt(2, 1).text, c.saved_code);
    }
    if (!c.box) {
      EXPECT_EQ(said, c.said);
      EXPECT_EQ(doubles.boxes,
                c.download_box.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.download_box});
      continue;
    }
    // A save that a later one superseded before it began is never tried.
    const int failed_saves = FailedSaveCount(said);
    EXPECT_TRUE(failed_saves == 1 || failed_saves == 2) << said;
    EXPECT_EQ(doubles.boxes, std::vector<std::string>{
                                 "信息：|" + SaveFailureText(c.table_file, "这个路径不是普通文件（是文件夹或设备）",
                                                             "the path names a folder", failed_saves)});
  }
}

}  // namespace
