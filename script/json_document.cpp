#include "script/json_document.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <optional>
#include <string_view>
#include <utility>

#include "base/gbk_text.h"
#include "base/number_text.h"
#include "platform/encoding.h"
#include "script/helper_library.h"
#include "script/json_grammar.h"

namespace {

// Texts in text form keep each backslash as this character (str_Code) inside the engine.
constexpr char16_t kStoredBackslash = u'\u2400';
const Text kRestoreBackslashes = ".replace(str_reg, '\\\\')";
// A value's number as it is, anything else as its text with its backslashes restored.
const Text kNumberOrText =
    "(function (v) { return typeof v == 'number' ? v : v.toString()" + kRestoreBackslashes + "; })(";
const Text kNumberOrTextEnd = ")";

bool IsIdentifierByte(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '$' ||
         static_cast<unsigned char>(c) >= 0x80;
}

Text ElementOf(const Text& array, int32_t index) { return array + "[" + std::to_string(index) + "]"; }

// Indexes of a path that become parameters of its compiled form; the engine
// takes up to four.
constexpr size_t kMaxPathParameters = 4;

constexpr bool IsAsciiIdentifierStart(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == '$';
}

constexpr bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Whether each byte may stand in an ASCII identifier after its first character.
constexpr std::array<bool, 256> kIdentifierPart = [] {
  std::array<bool, 256> part{};
  for (int c = 0; c < 128; ++c) part[c] = IsAsciiIdentifierStart(static_cast<char>(c)) || IsDigit(static_cast<char>(c));
  return part;
}();

// One step of a plain path: a member (".name", ASCII) or an index ("[digits]").
struct PathStep {
  std::string_view written;  // the step as the path has it
  std::string_view member;   // the name, for a member
  bool is_index = false;
  // For an index: digits that read as the same number in a script (no leading
  // zero and at most nine digits), and that number.
  bool plain_index = false;
  int32_t index = 0;
};

// Reads the step of `path` at `*i` and moves past it; false when no plain step starts there.
bool NextPathStep(std::string_view path, size_t* i, PathStep* step) {
  const size_t start = *i, size = path.size();
  size_t at = start + 1;
  const char* text = path.data();
  if (text[start] == '.') {
    if (at == size || !IsAsciiIdentifierStart(text[at])) return false;
    while (at < size && kIdentifierPart[static_cast<unsigned char>(text[at])]) ++at;
    *step = {path.substr(start, at - start), path.substr(start + 1, at - start - 1)};
  } else if (text[start] == '[') {
    int32_t index = 0;
    while (at < size && IsDigit(text[at]) && at - start <= 9) index = index * 10 + (text[at++] - '0');
    if (at == start + 1 || at == size || text[at] != ']') return false;
    ++at;
    // Digits with a leading zero read differently as a script number.
    *step = {path.substr(start, at - start), {}, true, text[start + 1] != '0' || at == start + 3, index};
  } else {
    return false;
  }
  *i = at;
  return true;
}

// Calls `visit` with each step of a resolved path written as the root name
// followed only by plain steps; false, after the steps visited so far, for any
// other path or as soon as `visit` gives false.
template <typename Visit>
bool ForEachPlainStep(std::string_view path, std::string_view root, Visit visit) {
  if (path.substr(0, root.size()) != root) return false;
  size_t i = root.size();
  PathStep step;
  while (i < path.size()) {
    if (!NextPathStep(path, &i, &step) || !visit(step)) return false;
  }
  return true;
}

// Whether a step leads to a prototype that the built-ins share.
bool LeadsToSharedPrototype(const PathStep& step) {
  return step.member == "constructor" || step.member == "__proto__" || step.member == "prototype";
}

// Whether evaluating a resolved path can touch nothing but the values below
// the root: the root name followed by plain steps, none of which leads to a
// prototype that the built-ins share. Any other path is script of its own, or
// may change a built-in that evaluating a read relies on.
bool StaysInData(std::string_view path, std::string_view root) {
  return ForEachPlainStep(path, root, [](const PathStep& step) { return !LeadsToSharedPrototype(step); });
}

// Appends to `shape` a resolved path written as the root name followed only
// by plain steps, with its indexes taken out as the parameters $0, $1, ... and
// their values appended to `values`: the expressions around paths of the same
// shape, element after element of an array, then compile once. An index that
// is not plain, or one past the fourth, stays in the text as it stands. False,
// with both in any state, for any other path.
bool AppendPlainPath(std::string_view path, std::string_view root, std::u16string* shape,
                     std::vector<CallArg>* values) {
  shape->append(root.begin(), root.end());
  size_t parameters = 0;
  return ForEachPlainStep(path, root, [&](const PathStep& step) {
    if (step.is_index && step.plain_index && parameters < kMaxPathParameters) {
      shape->append(u"[$");
      shape->push_back(static_cast<char16_t>(u'0' + parameters++));
      shape->push_back(u']');
      values->push_back(CallArg::OfInt(step.index));
    } else {
      shape->append(step.written.begin(), step.written.end());
    }
    return true;
  });
}

// The arguments of the engine's path read for a resolved path written as the
// root name followed only by plain steps: the root's name, then each member's
// name and each index. False for any other path.
bool PathReadArguments(std::string_view path, std::string_view root, std::vector<CallArg>* args) {
  args->push_back(CallArg::Of(Text(root)));
  return ForEachPlainStep(path, root, [args](const PathStep& step) {
    if (step.is_index && !step.plain_index) return false;
    args->push_back(step.is_index ? CallArg::OfInt(step.index) : CallArg::Of(Text(step.member)));
    return true;
  });
}

// The text as a single-quoted script literal. It is decoded from GBK on its
// own and escaped afterwards, in the UTF-16 that the engine reads, so that no
// byte sequence in it, valid GBK or not, can end the literal or join the code
// around it.
std::u16string Literal(const Text& text) { return u"'" + EscapeForScriptLiteral(GbkToUtf16(text)) + u"'"; }

// Checked JSON text with every character that an engine may take out of its
// source (format controls) or read as a line end written as a \u escape:
// evaluated, it then gives what a JSON reader gives. In JSON text such
// characters stand only inside strings, where the escape means the same.
std::u16string JsonForEvaluation(std::u16string_view json) {
  auto escaped = [](char16_t c) {
    return c == 0x00AD || (c >= 0x0600 && c <= 0x0604) || c == 0x070F || c == 0x17B4 || c == 0x17B5 ||
           (c >= 0x200C && c <= 0x200F) || (c >= 0x2028 && c <= 0x202F) || (c >= 0x2060 && c <= 0x206F) ||
           c == 0xFEFF || c >= 0xFFF0;
  };
  std::u16string out;
  out.reserve(json.size());
  for (char16_t c : json) {
    if (c < 0x00AD || !escaped(c)) {
      out.push_back(c);
      continue;
    }
    static constexpr char16_t kHex[] = u"0123456789abcdef";
    out.append(u"\\u");
    for (int shift = 12; shift >= 0; shift -= 4) out.push_back(kHex[(c >> shift) & 0xF]);
  }
  return out;
}

std::u16string Quoted(const Opt<Text>& value, const Opt<bool>& raw) {
  if (raw.value) return GbkToUtf16(value.value);
  return Literal(value.value);
}

// Assigns `value` to `target` and gives whether that took effect: read back,
// the target holds the value written, and that is not undefined.
std::u16string Assignment(const Text& target, const std::u16string& value) {
  return u"(" + GbkToUtf16(target + " = ") + value + GbkToUtf16(") === " + target + " && " + target + " !== void 0");
}

std::u16string Assignment(const Text& target, const Text& value) { return Assignment(target, GbkToUtf16(value)); }

}  // namespace

std::u16string EscapeForScriptLiteral(std::u16string_view text) {
  // The quotes and the backslash; the script's line terminators; and a zero,
  // which an engine may take for the end of its source.
  static constexpr std::pair<char16_t, std::u16string_view> kEscapes[] = {
      {u'\\', u"\\\\"}, {u'\'', u"\\'"},         {u'"', u"\\\""},         {u'\r', u"\\r"},
      {u'\n', u"\\n"},  {u'\u2028', u"\\u2028"}, {u'\u2029', u"\\u2029"}, {u'\0', u"\\u0000"},
  };
  std::u16string e;
  e.reserve(text.size() + text.size() / 8);
  for (char16_t c : text) {
    std::u16string_view escaped;
    if (c < u'(' || c == u'\\' || c == u'\u2028' || c == u'\u2029') {  // each of kEscapes, and a few more
      for (const auto& [plain, escape] : kEscapes) {
        if (c == plain) escaped = escape;
      }
    }
    if (escaped.empty()) {
      e.push_back(c);
    } else {
      e.append(escaped);
    }
  }
  return e;
}

JsonDocument::JsonDocument() : root_name_("da") { Init(); }

JsonDocument::JsonDocument(const JsonDocument& other)
    : root_name_(other.root_name_),
      engine_(other.Engine()),
      features_(other.features_),
      prepared_(other.prepared_),
      state_(other.state_) {
  // A copy is an object of its own and balances its own COM initialisation.
  com::CoInitialize();
  com_initialized_ = true;
}

JsonDocument::~JsonDocument() {
  engine_.Clear();
  next_engine_.Clear();
  if (com_initialized_) com::CoUninitialize();
}

std::unique_ptr<JsonDocument> JsonDocument::Copy() const { return std::make_unique<JsonDocument>(*this); }

namespace {

// Creates the document's script component into `engine`; false, with `engine`
// left as it was, when it cannot be created.
bool CreateScriptEngine(ComObject& engine, JsonDocument::EngineFeatures* features) {
  if (!CreateComObject(engine, "MSScriptControl.ScriptControl")) return false;
  // A back-end without them evaluates every read as text.
  features->compiled_expressions = HasMethod(engine, "EvalCompiled");
  features->path_reads = HasMethod(engine, "ReadPath");
  PutProperty(engine, "Language", CallArg::Of("JavaScript"));
  return true;
}

void LoadHelperLibrary(const ComObject& engine, const Text& root_name) {
  CallVoid(engine, "AddCode", {CallArg::Of(ScriptHelperLibrary())});
  CallTruth(engine, "Eval",
            {CallArg::Of("var " + root_name +
                         " = {}, str_Code = String.fromCharCode(9216), str_reg = new RegExp(str_Code, 'g')")});
}

}  // namespace

void JsonDocument::Init() {
  if (!com_initialized_) {
    com::CoInitialize();
    com_initialized_ = true;
  }
  prepared_ = false;
  // The root variable starts over as an empty object, in a new engine or the old one.
  parsed_text_pending_ = false;
  parsed_text_.reset();
  // Without a new component the engine stays, and with it what ran in it.
  if (CreateScriptEngine(engine_, &features_) || !state_) {
    state_ = std::make_shared<DataState>();
  } else {
    state_->parsed.reset();
  }
}

void JsonDocument::PrepareNextParse() {
  next_engine_.Clear();
  // An engine nothing has used yet serves the next Parse itself.
  if (prepared_) CreateScriptEngine(next_engine_, &next_features_);
}

void JsonDocument::ScriptWillRun() const {
  state_->only_data = false;
  state_->parsed.reset();
}

void JsonDocument::DataWillChange() const { state_->parsed.reset(); }

namespace {

// Members that every object of the data may inherit, in either build's engine
// and from the helper library: only the engine knows what they hold.
bool MayBeInherited(std::string_view name) {
  static constexpr std::string_view kInherited[] = {
      "constructor",      "hasOwnProperty",   "isPrototypeOf",    "propertyIsEnumerable",
      "toLocaleString",   "toString",         "valueOf",          "__proto__",
      "__defineGetter__", "__defineSetter__", "__lookupGetter__", "__lookupSetter__",
      "toJSONString",     "parseJSON",        "prototype",
  };
  for (std::string_view inherited : kInherited) {
    if (name == inherited) return true;
  }
  return false;
}

bool SameName(std::u16string_view name, std::string_view ascii) {
  if (name.size() != ascii.size()) return false;
  for (size_t i = 0; i < name.size(); ++i) {
    if (name[i] != static_cast<unsigned char>(ascii[i])) return false;
  }
  return true;
}

// The object's own member of that name as a script reads it: of two of the
// same name, the last.
const JsonValue* OwnMember(const ParsedJson& parsed, const JsonValue& object, std::string_view name) {
  for (size_t i = object.size; i-- > 0;) {
    const JsonValue& member = parsed.Element(object, i);
    if (member.name_size == name.size() && SameName(parsed.Name(member), name)) return &member;
  }
  return nullptr;
}

}  // namespace

JsonDocument::ParsedRead JsonDocument::ReadParsedValue(const Text& path) const {
  if (path.compare(0, root_name_.size(), root_name_) != 0) return {};
  return ReadParsedSteps(std::string_view(path).substr(root_name_.size()));
}

JsonDocument::ParsedRead JsonDocument::ReadParsedSteps(std::string_view steps) const {
  if (!state_->only_data || !state_->parsed) return {};
  return ReadParsedSteps(steps, {ParsedRead::Kind::kValue, &state_->parsed->root()});
}

JsonDocument::ParsedRead JsonDocument::ReadParsedSteps(std::string_view steps, ParsedRead from) const {
  using Kind = ParsedRead::Kind;
  if (!state_->only_data || !state_->parsed || from.kind == Kind::kAskEngine) return {};
  const ParsedJson& parsed = *state_->parsed;
  ParsedRead read = from;
  const bool plain = ForEachPlainStep(steps, "", [&read, &parsed](const PathStep& step) {
    // A path that leads to a prototype the built-ins share does not stay in the data.
    if (LeadsToSharedPrototype(step)) return false;
    if (read.kind != Kind::kValue || read.value->kind == JsonValue::Kind::kNull) {
      read = {Kind::kThrows, nullptr};  // a step below undefined or null
      return true;
    }
    const JsonValue& value = *read.value;
    if (step.is_index && !step.plain_index) return false;
    if (value.kind == JsonValue::Kind::kArray) {
      if (!step.is_index) return false;  // length, or an inherited member
      read = static_cast<uint32_t>(step.index) < value.size
                 ? ParsedRead{Kind::kValue, &parsed.Element(value, step.index)}
                 : ParsedRead{Kind::kUndefined, nullptr};
      return true;
    }
    if (value.kind != JsonValue::Kind::kObject) return false;  // a text's, number's or truth value's member
    // An index names an object's member by its digits.
    std::array<char, 16> digits;
    std::string_view name = step.member;
    if (step.is_index) {
      const char* end = std::to_chars(digits.data(), digits.data() + digits.size(), step.index).ptr;
      name = std::string_view(digits.data(), static_cast<size_t>(end - digits.data()));
    }
    if (const JsonValue* member = OwnMember(parsed, value, name)) {
      read = {Kind::kValue, member};
      return true;
    }
    if (MayBeInherited(name)) return false;
    read = {Kind::kUndefined, nullptr};
    return true;
  });
  if (!plain) return {};
  return read;
}

std::optional<Text> JsonDocument::TextFromParsedValue(const Text& path) const {
  return TextOfParsedRead(ReadParsedValue(path));
}

std::optional<Text> JsonDocument::TextOfParsedRead(const ParsedRead& read) const {
  using Kind = ParsedRead::Kind;
  if (read.kind == Kind::kAskEngine) return std::nullopt;
  // toString of undefined or null throws.
  if (read.kind != Kind::kValue || read.value->kind == JsonValue::Kind::kNull) {
    SetLastCallStatus(CallStatus::kException);
    return Text();
  }
  Text text;
  switch (read.value->kind) {
    case JsonValue::Kind::kString: {
      const std::u16string_view characters = state_->parsed->Text(*read.value);
      if (characters.find(kStoredBackslash) == std::u16string_view::npos) {
        text = Utf16ToGbk(characters);
      } else {
        std::u16string restored(characters);
        std::replace(restored.begin(), restored.end(), kStoredBackslash, u'\\');
        text = Utf16ToGbk(restored);
      }
      break;
    }
    case JsonValue::Kind::kNumber:
      text = ScriptNumberText(read.value->number);
      break;
    case JsonValue::Kind::kTrue:
      text = "true";
      break;
    case JsonValue::Kind::kFalse:
      text = "false";
      break;
    default:
      return std::nullopt;  // an array's or object's text
  }
  SetLastCallStatus(CallStatus::kOk);
  return text;
}

bool JsonDocument::RelativeSteps(std::string_view path, std::array<char, kShortPath>* steps,
                                 std::string_view* written) const {
  if (!state_->only_data || !state_->parsed || path.empty() || IsFromRoot(path)) return false;
  // ".name..." for a path that starts with a member, the path itself for one
  // that starts with an index.
  const size_t dot = path[0] == '[' ? 0 : 1;
  if (path.size() + dot > steps->size()) return false;
  (*steps)[0] = '.';
  std::copy(path.begin(), path.end(), steps->begin() + dot);
  *written = std::string_view(steps->data(), path.size() + dot);
  return true;
}

std::optional<Text> JsonDocument::TextOfRelativePath(const Text& path) const {
  std::array<char, kShortPath> steps;
  std::string_view written;
  if (!RelativeSteps(path, &steps, &written)) return std::nullopt;
  // A path that does not stay in the data, script of the caller's, is left
  // to RewritePath, as is any other the parsed value cannot answer.
  return TextOfParsedRead(ReadParsedSteps(written));
}

std::vector<Text> JsonDocument::GetTexts(const Text& prefix, std::span<const std::string_view> ends) {
  std::vector<Text> texts;
  texts.reserve(ends.size());
  // Where the prefix's steps lead, while reads from the parsed value need nothing else.
  std::array<char, kShortPath> steps;
  std::string_view written;
  std::optional<ParsedRead> from;
  if (RelativeSteps(prefix, &steps, &written)) from = ReadParsedSteps(written);
  Text path;
  for (std::string_view end : ends) {
    // Each end starts a step of its own, and the whole path is one the parsed
    // value answers as the prefix's steps then the end's.
    if (from && !end.empty() && (end[0] == '.' || end[0] == '[') && written.size() + end.size() <= kShortPath) {
      if (std::optional<Text> read = TextOfParsedRead(ReadParsedSteps(end, *from))) {
        texts.push_back(std::move(*read));
        continue;
      }
    }
    // A read the engine answers may run script: every later path is read alone.
    from.reset();
    path.assign(prefix).append(end);
    texts.push_back(GetText(path));
  }
  return texts;
}

std::optional<bool> JsonDocument::PresentInParsedValue(const Text& path) const {
  using Kind = ParsedRead::Kind;
  const ParsedRead read = ReadParsedValue(path);
  if (read.kind == Kind::kAskEngine) return std::nullopt;
  SetLastCallStatus(read.kind == Kind::kThrows ? CallStatus::kException : CallStatus::kOk);
  return read.kind == Kind::kValue && read.value->kind != JsonValue::Kind::kNull;
}

std::optional<Text> JsonDocument::ReadPlainPath(const Text& path) {
  if (!features_.path_reads || !state_->only_data) return std::nullopt;
  std::vector<CallArg> args;
  if (!PathReadArguments(path, root_name_, &args)) return std::nullopt;
  std::optional<com::Variant> value = CallValue(Engine(), "ReadPath", args);
  if (!value || value->kind() != com::Variant::Kind::kText) return std::nullopt;
  std::u16string text = std::get<std::u16string>(value->value());
  std::replace(text.begin(), text.end(), kStoredBackslash, u'\\');
  return Utf16ToGbk(text);
}

const ComObject& JsonDocument::Engine() const {
  if (!prepared_) {
    prepared_ = true;
    LoadHelperLibrary(engine_, root_name_);
  }
  if (parsed_text_pending_) LoadParsedText();
  return engine_;
}

void JsonDocument::LoadParsedText() const {
  parsed_text_pending_ = false;
  const std::shared_ptr<const ParsedJson> parsed = std::move(parsed_text_);
  const std::u16string& json = parsed->source();
  CallTruth(engine_, "Eval", {CallArg::Of("var " + root_name_ + " = null")});
  // The text reaches the engine only as a string, never as script source: the value
  // of a compiled expression's parameter where the engine has them (which
  // spares compiling a literal as long as the reply), else a string literal.
  // The expression's own value is void, so that nothing turns the document
  // into text.
  if (features_.compiled_expressions) {
    CallVoid(engine_, "EvalCompiled",
             {CallArg::OfUtf16(GbkToUtf16("void (" + root_name_ + " = JSON.parse($0))")), CallArg::OfUtf16(json)});
  } else {
    // The checked text is evaluated as one parenthesised expression: where the
    // engine's JSON.parse is the helper library's, written in script, that is
    // several times faster.
    CallVoid(engine_, "AddCode",
             {CallArg::OfUtf16(GbkToUtf16(root_name_ + " = eval('(' + '") +
                               EscapeForScriptLiteral(JsonForEvaluation(json)) + u"' + ')')")});
  }
}

bool JsonDocument::EvalTruth(const Text& expression) { return CallTruth(Engine(), "Eval", {CallArg::Of(expression)}); }

bool JsonDocument::EvalTruth(const std::u16string& expression) {
  return CallTruth(Engine(), "Eval", {CallArg::OfUtf16(expression)});
}

std::vector<CallArg> JsonDocument::PathExpression(const Text& before, const Text& path, const Text& after,
                                                  const char** member) {
  if (features_.compiled_expressions) {
    std::u16string shape;
    shape.reserve(before.size() + path.size() + after.size() + 8);
    shape.append(before.begin(), before.end());  // the pieces around a path are ASCII
    std::vector<CallArg> args(1);
    args.reserve(1 + kMaxPathParameters);
    if (AppendPlainPath(path, root_name_, &shape, &args)) {
      shape.append(after.begin(), after.end());
      args[0] = CallArg::OfUtf16(std::move(shape));
      *member = "EvalCompiled";
      return args;
    }
  }
  *member = "Eval";
  return {CallArg::Of(before + path + after)};
}

Text JsonDocument::EvalPathText(const Text& before, const Text& path, const Text& after) {
  const char* member = nullptr;
  std::vector<CallArg> args = PathExpression(before, path, after, &member);
  return CallText(Engine(), member, args);
}

bool JsonDocument::EvalPathTruth(const Text& before, const Text& path, const Text& after) {
  const char* member = nullptr;
  std::vector<CallArg> args = PathExpression(before, path, after, &member);
  return CallTruth(Engine(), member, args);
}

double JsonDocument::EvalPathNumber(const Text& before, const Text& path, const Text& after) {
  const char* member = nullptr;
  std::vector<CallArg> args = PathExpression(before, path, after, &member);
  return CallNumber(Engine(), member, args);
}

bool JsonDocument::Parse(const Text& text) { return ParseUtf16(GbkToUtf16(text)); }

bool JsonDocument::ParseUtf16(std::u16string text) {
  auto no_engine = [] {
    return Status::Failure(Status::Code::kOther, "the script component could not be created", "parse");
  };
  parse_failure_ = Status::Ok();
  if (engine_.IsEmpty()) {
    parse_failure_ = no_engine();
    return false;
  }
  // An engine that nothing has used since it was made (no helper library,
  // no root, no copy, no caller holding it) is as new as a new one, and
  // stays: a download's document, read without its engine, makes one alone.
  if (prepared_) {
    engine_.Clear();
    if (next_engine_.IsEmpty()) {
      Init();
    } else {
      // The engine made ahead of time, just as Init would make it now.
      engine_ = std::move(next_engine_);
      features_ = next_features_;
      prepared_ = false;
    }
    if (engine_.IsEmpty()) {
      parse_failure_ = no_engine();
      return false;
    }
  }
  parsed_text_pending_ = false;
  parsed_text_.reset();
  state_ = std::make_shared<DataState>();
  // Only JSON text within the nesting and size limits reaches the engine: it
  // is checked as its value is read, before any reader in the engine sees it.
  std::shared_ptr<const ParsedJson> parsed = ReadStrictJson(std::move(text));
  if (!parsed->strict()) {
    // Which rule the text broke is looked for only once it is refused.
    const JsonFault fault = CheckJson(parsed->source());
    EvalTruth("var " + root_name_ + " = null");
    const Status::Code code = fault == JsonFault::kGrammar ? Status::Code::kBadData : Status::Code::kTooLarge;
    parse_failure_ = Status::Failure(code, JsonRefusal(fault), "parse");
    return false;
  }
  // The engine reads the text when it is first asked for anything; the
  // value read here answers plain reads until then and after.
  parsed_text_ = std::move(parsed);
  if (parsed_text_->read()) state_->parsed = parsed_text_;
  parsed_text_pending_ = true;
  std::optional<bool> present = PresentInParsedValue(root_name_);
  if (!present) present = EvalPathTruth("", root_name_, " != null");
  if (!*present) parse_failure_ = Status::Failure(Status::Code::kBadData, "the value is null", "parse");
  return *present;
}

bool JsonDocument::Clear() {
  DataWillChange();
  return EvalTruth(Assignment(root_name_, "{}"));
}

Text JsonDocument::JsonOf(const Text& path) { return EvalPathText("JSON.stringify(", path, ")" + kRestoreBackslashes); }

Text JsonDocument::ElementPath(const Opt<int32_t>& index, const Opt<Text>& path) {
  return ElementOf(Resolved(path), index.value);
}

Text JsonDocument::ToJson() { return JsonOf(root_name_); }

bool JsonDocument::IsFromRoot(std::string_view path) const {
  // A path written from the root starts with the root name as a whole word;
  // "data" starts with "da" but names a member of the root.
  return path.compare(0, root_name_.size(), root_name_) == 0 &&
         (path.size() == root_name_.size() || !IsIdentifierByte(path[root_name_.size()]));
}

bool JsonDocument::RewritePath(Text& path) {
  const bool from_root = IsFromRoot(path);
  // A path that does not stay in the data is script of the caller's.
  if (from_root && !StaysInData(path, root_name_)) ScriptWillRun();
  bool named = false;
  if (from_root) {
    std::optional<bool> present = PresentInParsedValue(path);
    named = present ? *present : EvalPathTruth("", path, " != null");
  }
  const bool rewrite = !named;
  if (rewrite) {
    if (!path.empty() && path[0] != '[') path.insert(0, 1, '.');
    path.insert(0, root_name_);
  }
  if (!StaysInData(path, root_name_)) ScriptWillRun();
  return rewrite;
}

bool JsonDocument::ResolvePath(Text& path) {
  if (!RewritePath(path)) return true;
  if (std::optional<bool> present = PresentInParsedValue(path)) return *present;
  return EvalPathTruth("", path, " != null");
}

Text JsonDocument::Resolved(const Opt<Text>& path, bool* present) {
  Text p = path.value;
  if (present) {
    *present = ResolvePath(p);
  } else {
    RewritePath(p);  // the caller does not look at whether the path names a value
  }
  return p;
}

bool JsonDocument::SetValue(Opt<Text> path, Opt<Text> value, Opt<bool> json) {
  bool present = false;
  Text p = Resolved(path, &present);
  const Text& v = value.value;
  DataWillChange();
  if (json.value) {
    ScriptWillRun();
    if (present) return EvalTruth(Assignment(p, "get__extend(" + p + ", " + (v.empty() ? Text("{}") : v) + ")"));
    return EvalTruth(Assignment(p, "eval(" + v + ")"));
  }
  return EvalTruth(Assignment(p, Literal(v) + u".replace(/\\\\/g, str_Code)"));
}

bool JsonDocument::SetExpression(Opt<Text> path, Opt<Text> expression) {
  ScriptWillRun();
  return EvalTruth(Assignment(Resolved(path), "eval(" + expression.value + ")"));
}

int32_t JsonDocument::TypeOf(Opt<Text> path) {
  Text p = Resolved(path);
  if (EvalPathTruth("", p, " == null")) return kTypeNull;
  Text type = EvalPathText("Object.prototype.toString.call(", p, ")");
  if (type == "[object String]") return kTypeText;
  if (type == "[object Array]") return kTypeArray;
  if (type == "[object Object]") return kTypeObject;
  if (type == "[object Number]") return kTypeNumber;
  if (type == "[object Boolean]") return kTypeTruth;
  return kTypeOther;
}

Text JsonDocument::GetText(Opt<Text> path, Opt<bool> json) {
  if (!json.value) {
    if (std::optional<Text> read = TextOfRelativePath(path.value)) return *read;
  }
  Text p = Resolved(path);
  if (json.value) return JsonOf(p);
  if (std::optional<Text> read = TextFromParsedValue(p)) return *read;
  if (std::optional<Text> read = ReadPlainPath(p)) return *read;
  // A number comes back as a number, written as a script's String writes it
  // on every build: an engine's own text may keep fewer digits.
  const char* member = nullptr;
  std::vector<CallArg> args = PathExpression(kNumberOrText, p, kNumberOrTextEnd, &member);
  std::optional<com::Variant> value = CallValue(Engine(), member, args);
  if (!value) return {};
  if (value->kind() == com::Variant::Kind::kDouble) return ScriptNumberText(std::get<double>(value->value()));
  if (value->kind() == com::Variant::Kind::kInt32) return std::to_string(std::get<int32_t>(value->value()));
  std::optional<std::u16string> characters = com::ChangeToText(*value);
  if (!characters) {
    SetLastCallStatus(CallStatus::kResultMismatch);
    return {};
  }
  return Utf16ToGbk(*characters);
}

int32_t JsonDocument::GetMemberNames(std::vector<Text>& names, Opt<Text> path) {
  Text all = EvalPathText("get__name_All(", Resolved(path), ")");
  std::vector<Text> parts;
  size_t start = 0;
  while (start < all.size()) {
    size_t end = GbkFind(all, "\r\n", start);
    if (end == Text::npos) end = all.size();
    parts.push_back(all.substr(start, end - start));
    start = end + 2;
  }
  names = std::move(parts);
  return static_cast<int32_t>(names.size());
}

int32_t JsonDocument::GetArrayCount(Opt<Text> path) {
  const Text p = Resolved(path);
  using Kind = ParsedRead::Kind;
  const ParsedRead read = ReadParsedValue(p);
  if (read.kind != Kind::kAskEngine) {
    SetLastCallStatus(read.kind == Kind::kThrows ? CallStatus::kException : CallStatus::kOk);
    if (read.kind != Kind::kValue || read.value->kind != JsonValue::Kind::kArray) return 0;
    return static_cast<int32_t>(std::min<uint32_t>(read.value->size, INT32_MAX));
  }
  double count = EvalPathNumber("get__count(", p, ")");
  if (!std::isfinite(count) || count < INT32_MIN || count > INT32_MAX) return 0;
  return static_cast<int32_t>(std::trunc(count));
}

std::unique_ptr<JsonDocument> JsonDocument::DocumentFromJson(const Text& json_expression) {
  auto temporary = std::make_unique<JsonDocument>();
  temporary->Parse(JsonOf(json_expression));
  return temporary->Copy();
}

std::unique_ptr<JsonDocument> JsonDocument::GetDocument(Opt<Text> path) { return DocumentFromJson(Resolved(path)); }

bool JsonDocument::Push(Opt<Text> value, Opt<Text> path, Opt<bool> raw) {
  if (raw.value) ScriptWillRun();
  DataWillChange();
  Text p = Resolved(path);
  // Whether it took effect: the array's new last element is not undefined.
  return EvalTruth(GbkToUtf16("if (Object.prototype.toString.call(" + p + ") != '[object Array]') { " + p +
                              " = new Array() } " + p + ".push(") +
                   Quoted(value, raw) + GbkToUtf16(") && " + p + "[" + p + ".length - 1] !== void 0"));
}

std::unique_ptr<JsonDocument> JsonDocument::GetElementDocument(Opt<int32_t> index, Opt<Text> path) {
  return DocumentFromJson(ElementPath(index, path));
}

Text JsonDocument::GetElementText(Opt<int32_t> index, Opt<Text> path, Opt<bool> json) {
  Text element = ElementPath(index, path);
  if (json.value) return JsonOf(element);
  return EvalPathText("", element, kRestoreBackslashes);
}

bool JsonDocument::SetElement(Opt<int32_t> index, Opt<Text> path, Opt<Text> value, Opt<bool> raw) {
  if (raw.value) ScriptWillRun();
  DataWillChange();
  // A text's elements read back as its characters but are never written.
  Text array = Resolved(path);
  return EvalTruth(Assignment(ElementOf(array, index.value), Quoted(value, raw)) +
                   GbkToUtf16(" && Object(" + array + ") === " + array));
}

bool JsonDocument::RemoveElement(Opt<int32_t> index, Opt<Text> path) {
  DataWillChange();
  return EvalTruth(Resolved(path) + ".splice(" + std::to_string(index.value) + ", 1).length == 1");
}

bool JsonDocument::Delete(Opt<Text> path) {
  DataWillChange();
  Text p = Resolved(path);
  // typeof, since the root variable itself can be deleted and then names nothing at all.
  return EvalTruth("(delete " + p + ") && typeof " + p + " == 'undefined'");
}

bool JsonDocument::SetNumber(Opt<Text> path, Opt<double> number) {
  DataWillChange();
  return EvalTruth(Assignment(Resolved(path), FormatNumber(number.value, 13)));
}

double JsonDocument::GetNumber(Opt<Text> path) { return EvalPathNumber("", Resolved(path), ""); }

Text JsonDocument::GetJson(Opt<Text> path) { return JsonOf(Resolved(path)); }

ComObject JsonDocument::GetEngine() const {
  ScriptWillRun();  // the caller may run anything in it
  return Engine();
}
