// JsonDocument: one JSON value held in a script engine of its own, in the
// global root variable, read and written by path. Texts stored in text form
// keep their backslashes as U+2400 inside the engine. UI thread only.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "base/types.h"
#include "platform/status.h"
#include "script/com_call.h"
#include "script/json_value.h"

// An optional argument with its given-or-omitted flag; omitted reads as the
// type's empty value.
template <typename T>
struct Opt {
  T value{};
  bool given = false;
  Opt() = default;
  Opt(T v) : value(std::move(v)), given(true) {}
  // A literal text is a given text.
  Opt(const char* v) requires std::is_same_v<T, Text> : value(v), given(true) {}
  // A pointer is never a flag or a number: without this a literal text would
  // become a given true through the pointer-to-bool conversion.
  template <typename P>
  Opt(P*) requires(!std::is_same_v<T, Text>) = delete;
  Opt(std::nullptr_t) requires std::is_same_v<T, Text>
  = delete;
};

// Write results. Clear, SetValue, SetExpression, Push, SetElement, RemoveElement,
// Delete and SetNumber return true only when the write took effect, which the
// engine reads back within the same evaluation:
// - an assignment (Clear, SetValue, SetExpression, SetElement, SetNumber): the
//   target then holds the value written (compared with ===) and that value is
//   not undefined. Writing undefined, or NaN, which is not equal to itself,
//   reports false even where it was stored. A member below a text or a number
//   is never stored; reading it back finds the text's or number's own member,
//   so such a write reports false unless that member already equals the value,
//   and SetElement also requires its array to be an object;
// - Push: the value was appended and is not undefined;
// - RemoveElement: exactly one element was removed;
// - Delete: the member could be deleted and the path names nothing afterwards,
//   also when it named nothing before. Delete of the root removes the root
//   variable itself, until Clear or Parse makes a new one.
// A script error reports false; the document keeps what it held, except what
// the script changed before the error (the members an unfinished merge took).
class JsonDocument {
 public:
  // Root name "da", then Init.
  JsonDocument();
  // Shares the engine; the copy initialises COM once and uninitialises it once
  // like any document. Moving copies too.
  JsonDocument(const JsonDocument& other);
  virtual ~JsonDocument();
  JsonDocument& operator=(const JsonDocument&) = delete;

  virtual std::unique_ptr<JsonDocument> Copy() const;
  virtual void Init();
  virtual bool Parse(const Text& text);
  // Why the last Parse gave false (operation "parse"): kBadData for a text
  // outside the JSON grammar, nested too deep or whose value is null;
  // kTooLarge for one past a size limit, in JsonRefusal's words; kOther for a
  // document without an engine. Success after a Parse that gave true, and
  // before any Parse.
  const Status& ParseFailure() const { return parse_failure_; }
  // Parse of the text whose UTF-16 is `text`: a reply converted straight to
  // UTF-16 is read without its GBK text.
  bool ParseUtf16(std::u16string text);
  // Makes the engine that the next Parse starts over with now (the component
  // created), so that this costs nothing once the text arrives: a download
  // does it during the fetch. A document whose engine nothing has used yet
  // needs none: its Parse keeps that engine.
  void PrepareNextParse();
  virtual bool Clear();
  virtual Text ToJson();
  virtual bool SetValue(Opt<Text> path = {}, Opt<Text> value = {}, Opt<bool> json = {});
  virtual bool SetExpression(Opt<Text> path = {}, Opt<Text> expression = {});
  // Rewrites `path` in place to the full expression; true when it names a value.
  virtual bool ResolvePath(Text& path);
  // What TypeOf gives: the kind of the value at a path, kNull also for a
  // missing member, kOther for anything else and for a path that fails.
  static constexpr int32_t kTypeText = 6;
  static constexpr int32_t kTypeArray = 5;
  static constexpr int32_t kTypeObject = 4;
  static constexpr int32_t kTypeNumber = 2;
  static constexpr int32_t kTypeTruth = 1;
  static constexpr int32_t kTypeNull = 0;
  static constexpr int32_t kTypeOther = -1;
  virtual int32_t TypeOf(Opt<Text> path = {});
  virtual Text GetText(Opt<Text> path = {}, Opt<bool> json = {});
  // GetText of `prefix` followed by each of `ends`, in order, as that many
  // GetText calls give them, with the call status of the last: a path that
  // starts with the same steps is read from the parsed value from where they
  // lead. Each end starts with a step ("." or "[").
  std::vector<Text> GetTexts(const Text& prefix, std::span<const std::string_view> ends);
  virtual int32_t GetMemberNames(std::vector<Text>& names, Opt<Text> path = {});
  virtual int32_t GetArrayCount(Opt<Text> path = {});
  virtual std::unique_ptr<JsonDocument> GetDocument(Opt<Text> path = {});
  virtual bool Push(Opt<Text> value = {}, Opt<Text> path = {}, Opt<bool> raw = {});
  virtual std::unique_ptr<JsonDocument> GetElementDocument(Opt<int32_t> index = {}, Opt<Text> path = {});
  virtual Text GetElementText(Opt<int32_t> index = {}, Opt<Text> path = {}, Opt<bool> json = {});
  virtual bool SetElement(Opt<int32_t> index = {}, Opt<Text> path = {}, Opt<Text> value = {}, Opt<bool> raw = {});
  virtual bool RemoveElement(Opt<int32_t> index = {}, Opt<Text> path = {});
  virtual bool Delete(Opt<Text> path = {});
  virtual bool SetNumber(Opt<Text> path = {}, Opt<double> number = {});
  virtual double GetNumber(Opt<Text> path = {});
  virtual Text GetJson(Opt<Text> path = {});
  virtual ComObject GetEngine() const;

  const Text& root_name() const { return root_name_; }

  // What the engine's component offers beyond evaluating text.
  struct EngineFeatures {
    bool compiled_expressions = false;  // "EvalCompiled"
    bool path_reads = false;            // "ReadPath"
  };

 private:
  // Rewrites a path that does not name a value from the root to one relative
  // to it; false when the path was left as it was. A path that does not stay
  // in the data ends the reads without evaluation.
  bool RewritePath(Text& path);
  // The resolved path; `present`, when asked for, tells whether it names a value.
  Text Resolved(const Opt<Text>& path, bool* present = nullptr);
  bool EvalTruth(const Text& expression);
  bool EvalTruth(const std::u16string& expression);
  // The call that evaluates `before` path `after` for a resolved path, and its
  // member: the engine's compiled form of its shape when the path is plain and
  // the engine has compiled expressions, else the text itself.
  std::vector<CallArg> PathExpression(const Text& before, const Text& path, const Text& after, const char** member);
  Text EvalPathText(const Text& before, const Text& path, const Text& after);
  bool EvalPathTruth(const Text& before, const Text& path, const Text& after);
  double EvalPathNumber(const Text& before, const Text& path, const Text& after);
  // The JSON text of the value at a resolved path, backslashes restored.
  Text JsonOf(const Text& path);
  // The resolved path of element `index` of the array at `path`.
  Text ElementPath(const Opt<int32_t>& index, const Opt<Text>& path);
  std::unique_ptr<JsonDocument> DocumentFromJson(const Text& json_expression);
  // Called when script text of the caller's runs in the engine (a value, or a
  // path that does not stay in the data), or the caller gets the engine: plain
  // paths are no longer read without evaluation.
  void ScriptWillRun() const;
  // GetText of a resolved plain path read through the engine's object
  // interface, which while the engine holds only data gives what evaluating
  // the path gives; nullopt when the path must be evaluated: the document ran
  // script, the path is not plain, or it does not lead to a text, number or
  // truth value.
  std::optional<Text> ReadPlainPath(const Text& path);
  // What a resolved path names in the value the last Parse read, while
  // nothing has changed the document since: a value, undefined (a member or
  // element that is not there), a read that throws (a step below null or
  // undefined), or kAskEngine where only the engine knows (the document ran
  // script or was written, a step into a text, number or truth value, a
  // member an object may inherit, a path that is not plain).
  struct ParsedRead {
    enum class Kind { kValue, kUndefined, kThrows, kAskEngine } kind = Kind::kAskEngine;
    const JsonValue* value = nullptr;
  };
  ParsedRead ReadParsedValue(const Text& path) const;
  // The same for the steps after the root name ("[0].a", ".b"), or for the
  // steps after those that led to `from`.
  ParsedRead ReadParsedSteps(std::string_view steps) const;
  ParsedRead ReadParsedSteps(std::string_view steps, ParsedRead from) const;
  // GetText's plain form of what `read` found, with the call status the
  // engine's evaluation would leave; nullopt where only the engine knows.
  std::optional<Text> TextOfParsedRead(const ParsedRead& read) const;
  // GetText's plain form of a path as the caller wrote it, relative to the
  // root, read from the parsed value as TextFromParsedValue reads the path
  // RewritePath makes of it; nullopt where that must be made and read as
  // GetText otherwise does.
  std::optional<Text> TextOfRelativePath(const Text& path) const;
  // The steps RewritePath puts after the root name for a path relative to it,
  // in `steps`, without making the path; false where the parsed value does
  // not answer it or the path is empty, written from the root or too long.
  // The longest path read from the parsed value without being made first.
  static constexpr size_t kShortPath = 256;
  bool RelativeSteps(std::string_view path, std::array<char, kShortPath>* steps, std::string_view* written) const;
  // Whether `path` starts with the root name as a whole word.
  bool IsFromRoot(std::string_view path) const;
  // GetText's plain form for a resolved path from the parsed value, with the
  // call status the engine's evaluation would leave; nullopt where only the
  // engine knows.
  std::optional<Text> TextFromParsedValue(const Text& path) const;
  // The truth of path " != null" from the parsed value, likewise.
  std::optional<bool> PresentInParsedValue(const Text& path) const;
  // Called before a write: the parsed value no longer is the document's.
  void DataWillChange() const;
  // Hands the engine the checked text that Parse left for it, on the
  // engine's first use after the Parse.
  void LoadParsedText() const;

  Text root_name_;
  // The engine with the helper library and the root variable loaded, which it
  // gets on first use: Parse, mostly the first call, replaces the engine.
  const ComObject& Engine() const;

  mutable ComObject engine_;
  EngineFeatures features_;
  mutable bool prepared_ = false;  // the helper library and the root variable are loaded
  // What is known of the engine's data, shared with the copies that share the engine.
  struct DataState {
    // True while nothing but the helper library, JSON data and literal texts
    // has been put into the engine: no getter, no changed built-in.
    bool only_data = true;
    // The value the last Parse read, while nothing has written to the
    // document since; else empty.
    std::shared_ptr<const ParsedJson> parsed;
  };
  std::shared_ptr<DataState> state_;
  // The value the last Parse read, with the checked JSON text that the
  // engine reads into the root variable on its first use after Parse: reads
  // the parsed value answers never need it.
  mutable std::shared_ptr<const ParsedJson> parsed_text_;
  mutable bool parsed_text_pending_ = false;
  bool com_initialized_ = false;
  Status parse_failure_;
  // Made ready by PrepareNextParse for the next Parse, or empty.
  ComObject next_engine_;
  EngineFeatures next_features_;
};

// The text as the content of a single-quoted script literal: backslashes,
// apostrophes and double quotes escaped, CR and LF written as \r and \n, the
// line terminators U+2028 and U+2029 and a zero as \u escapes.
std::u16string EscapeForScriptLiteral(std::u16string_view text);
