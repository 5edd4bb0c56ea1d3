#include "fuzz/reply_check.h"

#include <algorithm>
#include <cstdio>
#include <set>
#include <sstream>

#include "app/board_table.h"
#include "board/pool_reply.h"
#include "grid/grid_model.h"
#include "platform/com.h"
#include "platform/encoding.h"
#include "script/strict_json_reader.h"
#include "tests/support/forwarding_control.h"

namespace {

// The time engine asks for the short ProgID, so it never gets the canary.
const char16_t kCanarySource[] = u"var reply_canary = 'untouched'";

// One line for the canary, one per global and one per member of
// Object.prototype: all their names where the engine lists them, else the
// enumerable ones, which every member a script assigns is.
const char kFingerprintExpression[] =
    "(function (global) { function names(o, mark) { var all = [], k, i; if (Object.getOwnPropertyNames) {"
    " all = Object.getOwnPropertyNames(o) } else { for (k in o) { all.push(k) } } all.sort();"
    " for (i = 0; i < all.length; i++) { all[i] = mark + all[i] } return all }"
    " return [typeof reply_canary + ' ' + (typeof reply_canary == 'string' ? reply_canary : '')].concat(names(global, "
    "'global '),"
    " names(Object.prototype, 'Object.prototype ')).join('\\n') })(this)";

std::set<std::string> Lines(const std::string& text) {
  std::set<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.insert(line);
  return lines;
}

// The lines of `now` that `before` lacks, each after `mark`.
std::string Added(const std::set<std::string>& before, const std::set<std::string>& now, const char* mark) {
  std::string out;
  for (const std::string& line : now) {
    if (!before.count(line)) out += std::string(" ") + mark + line;
  }
  return out;
}

std::string Hex(std::string_view bytes) {
  std::string out;
  char digits[4];
  for (unsigned char c : bytes) {
    std::snprintf(digits, sizeof digits, "%02X ", c);
    out += digits;
  }
  if (!out.empty()) out.pop_back();
  return out;
}

bool IsValidGbk(const Text& text) {
  // A zero byte is refused on its own, before the conversion is asked about the rest.
  if (text.find('\0') != Text::npos) return false;
  bool ok = false;
  ConvertEncoding(text, "GBK", "UTF-8", &ok);
  return ok;
}

std::string CellName(int32_t row, int32_t column) {
  return "row " + std::to_string(row) + " column " + std::to_string(column);
}

// Empty when `decoded` has the rows, columns and cell texts of `written`.
std::string CompareCells(const GridModel& written, const GridModel& decoded) {
  // The sizes must agree first, since the loops below read `decoded` within the bounds of
  // `written`.
  if (decoded.RowCount() != written.RowCount() || decoded.ColumnCount() != written.ColumnCount()) {
    return "the table file decodes to " + std::to_string(decoded.RowCount()) + "x" +
           std::to_string(decoded.ColumnCount()) + " cells, not " + std::to_string(written.RowCount()) + "x" +
           std::to_string(written.ColumnCount());
  }
  for (int32_t r = 0; r < written.RowCount(); ++r) {
    for (int32_t c = 0; c < written.ColumnCount(); ++c) {
      const Text& want = written.CellAt(r, c).text;
      const Text& got = decoded.CellAt(r, c).text;
      if (got != want) {
        return "the table file gives " + CellName(r, c) + " as [" + Hex(got) + "], written as [" + Hex(want) + "]";
      }
    }
  }
  return {};
}

// The real component, with the canary planted each time its language is set:
// the system's component starts a new engine then, and runs no script before.
class CanaryControl : public ForwardingControl {
 public:
  using ForwardingControl::ForwardingControl;

  std::optional<com::MemberBinding> Bind(std::u16string_view name, com::InvokeKind kind) const override {
    std::optional<com::MemberBinding> binding = ForwardingControl::Bind(name, kind);
    // Invoke is given only an id, so the one bound to the Language property is remembered here.
    if (binding && kind == com::InvokeKind::kPropertyPut && name == u"Language") language_put_ = binding->id;
    return binding;
  }

  com::HResult Invoke(int id, com::InvokeKind kind, const std::vector<com::Variant>& args,
                      com::Variant* result) override {
    com::HResult hr = ForwardingControl::Invoke(id, kind, args, result);
    // Planted after the forwarded call, because the new engine would not hold a variable added
    // before it, and only when that call succeeded.
    if (com::Succeeded(hr) && kind == com::InvokeKind::kPropertyPut && id == language_put_) PlantCanary();
    return hr;
  }

 private:
  void PlantCanary() {
    std::optional<com::MemberBinding> add_code = Inner()->Bind(u"AddCode", com::InvokeKind::kMethod);
    com::Variant ignored;
    if (add_code) {
      // Goes straight to the wrapped component. A failure here is not reported, but the
      // fingerprint's first line then starts with "undefined" instead of "string".
      Inner()->Invoke(add_code->id, com::InvokeKind::kMethod, {com::Variant(std::u16string(kCanarySource))}, &ignored);
    }
  }

  mutable std::optional<int> language_put_;
};

}  // namespace

ReplyChecker::CanaryComponent::CanaryComponent() {
  com::RegisterScriptControl(StrictJsonReader());
  WrapScriptControl([](com::ComPtr real) { return new CanaryControl(std::move(real)); });
}

ReplyChecker::CanaryComponent::~CanaryComponent() { com::RegisterScriptControl(StrictJsonReader()); }

ReplyChecker::ReplyChecker() : empty_table_(*MakeBoardTable()) {
  WriteTableHeader(empty_table_);
  times_defined_ = time_engine_.ExecuteStatement(kGetLocalTimeSource);
  document_.Parse("{\"data\":[]}");
  clean_fingerprint_ = GlobalsFingerprint();
}

ReplyChecker::~ReplyChecker() = default;

Text ReplyChecker::GlobalsFingerprint() {
  // The expression keeps its own variables inside a function, so taking the fingerprint adds no
  // global to the next one.
  return CallText(document_.GetEngine(), "Eval", {CallArg::Of(kFingerprintExpression)});
}

std::string ReplyChecker::CheckBody(std::string_view body) { return CheckReplyText(PoolReplyText(body)); }

std::string ReplyChecker::CheckReplyText(const Text& reply) {
  document_.Parse(reply);
  int32_t count = std::min(document_.GetArrayCount("data"), kMaxCheckedStocks);
  GridModel table = empty_table_;
  const std::vector<StockValues> stocks = ReadStocks(document_, count, &time_engine_, times_defined_);
  for (int32_t i = 1; i <= count; ++i) WriteStockRow(stocks[i - 1], i, table);

  Text fingerprint = GlobalsFingerprint();
  if (fingerprint != clean_fingerprint_) {
    std::set<std::string> clean = Lines(clean_fingerprint_), now = Lines(fingerprint);
    return "a script in the reply ran:" + Added(clean, now, "+") + Added(now, clean, "-");
  }
  if (table.RowCount() != empty_table_.RowCount() + count) {
    return std::to_string(count) + " stocks made " + std::to_string(table.RowCount() - empty_table_.RowCount()) +
           " rows";
  }
  // The written cells in one conversion, each followed by a line break, which
  // is no trail byte: the whole is valid GBK exactly when every cell is. Only
  // when it is not are the cells looked at one by one.
  Text cells;
  for (int32_t r = 1; r <= count; ++r) {
    for (int32_t c = 0; c < table.ColumnCount(); ++c) cells.append(table.CellAt(r, c).text) += '\n';
  }
  if (!IsValidGbk(cells)) {
    for (int32_t r = 1; r <= count; ++r) {
      for (int32_t c = 0; c < table.ColumnCount(); ++c) {
        const Text& text = table.CellAt(r, c).text;
        if (!IsValidGbk(text)) return CellName(r, c) + " is not valid GBK: [" + Hex(text) + "]";
      }
    }
  }
  GridModel decoded;
  TableLoadResult loaded = DecodeTableFile(EncodeTableFile(table), decoded);
  if (!loaded) return "the encoded table does not decode: " + loaded.status.reason();
  return CompareCells(table, decoded);
}
