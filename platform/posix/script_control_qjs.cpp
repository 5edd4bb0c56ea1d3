// The script-control component (platform/script_control.h) over QJSEngine, for the Linux COM layer.
#include <QDateTime>
#include <QJSEngine>
#include <QJSManagedValue>
#include <QLocale>
#include <QObject>
#include <QRegularExpression>
#include <array>
#include <cmath>
#include <memory>
#include <optional>
#include <string_view>
#include <unordered_map>

#include "platform/com.h"
#include "platform/posix/script_watchdog_qjs.h"
#include "platform/script_control.h"
#include "platform/script_time_zone.h"

namespace com {
namespace {

// Renders instants for Date.prototype.toLocaleString in the user's locale,
// always to the second, since traders read limit-up times to the second; and
// gives Date.prototype.getTimezoneOffset from the zone that each call into the
// component reads once (the engine's own reads it again for every date).
class LocalTimeRenderer : public QObject {
  Q_OBJECT
 public:
  void ReadTimeZone() { zone_ = ScriptTimeZone(); }

  // Minutes to add to local time to get UTC at the instant, as getTimezoneOffset gives them.
  Q_INVOKABLE double offset(double ms) {
    if (!std::isfinite(ms)) return std::nan("");
    return zone_.OffsetMinutes(ms).value_or(std::nan(""));
  }

  Q_INVOKABLE QString render(double ms) {
    if (!std::isfinite(ms)) return QStringLiteral("Invalid Date");
    QLocale locale;  // the application's locale, the system's unless set otherwise
    if (!format_ready_ || locale != format_locale_) {
      format_ready_ = true;
      format_locale_ = locale;
      format_ = locale.dateTimeFormat(QLocale::ShortFormat);
      if (!format_.contains(QLatin1Char('s'))) {
        qsizetype minutes = format_.indexOf(QLatin1String("mm"));
        if (minutes >= 0) format_.insert(minutes + 2, QLatin1String(":ss"));
      }
      format_.replace(QRegularExpression(QStringLiteral("(^|[^y])yy([^y]|$)")), QStringLiteral("\\1yyyy\\2"));
    }
    return locale.toString(QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(ms)), format_);
  }

 private:
  QLocale format_locale_{QLocale::c()};
  QString format_;
  bool format_ready_ = false;
  ScriptTimeZone zone_;
};

// Tells the engine's JSON.parse how to read a text: 0 not JSON, 1 JSON that
// the engine's own reader reads as the program's strict reader does, 2 JSON
// for the strict reader (the engine's own reads "-0" as plus zero).
class JsonTextChecker : public QObject {
  Q_OBJECT
 public:
  explicit JsonTextChecker(bool (*is_json)(std::u16string_view, bool*)) : is_json_(is_json) {}

  Q_INVOKABLE int kind(const QString& text) {
    bool minus_zero_integer = false;
    if (!is_json_(
            std::u16string_view(reinterpret_cast<const char16_t*>(text.utf16()), static_cast<size_t>(text.size())),
            &minus_zero_integer)) {
      return 0;
    }
    return minus_zero_integer ? 2 : 1;
  }

 private:
  bool (*is_json_)(std::u16string_view, bool*);
};

enum Member {
  kLanguage,
  kTimeout,
  kState,
  kAllowUI,
  kSitehWnd,
  kAddCode,
  kEval,
  kExecuteStatement,
  kRun,
  kReset,
  kEvalCompiled,
  kReadPath,
};

struct MemberInfo {
  std::u16string_view name;
  Member id;
  bool is_property;
  int method_params;
  bool var_args;
};

constexpr std::array<MemberInfo, 12> kMembers = {{
    {u"Language", kLanguage, true, 0, false},
    {u"Timeout", kTimeout, true, 0, false},
    {u"State", kState, true, 0, false},
    {u"AllowUI", kAllowUI, true, 0, false},
    {u"SitehWnd", kSitehWnd, true, 0, false},
    {u"AddCode", kAddCode, false, 1, false},
    {u"Eval", kEval, false, 1, false},
    {u"ExecuteStatement", kExecuteStatement, false, 1, false},
    {u"Run", kRun, false, 1, true},
    {u"Reset", kReset, false, 0, false},
    {u"EvalCompiled", kEvalCompiled, false, 1, true},
    {u"ReadPath", kReadPath, false, 1, true},
}};

// Compiled expressions kept per instance; past this many the cache starts over.
constexpr size_t kMaxCompiledExpressions = 256;
// Parameters a compiled expression may have.
constexpr size_t kMaxCompiledParameters = 4;

bool SameNameIgnoringCase(std::u16string_view a, std::u16string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    auto lower = [](char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + 32) : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

// Looks texts up by view, without a copy.
struct TextHash {
  using is_transparent = void;
  size_t operator()(std::u16string_view text) const { return std::hash<std::u16string_view>()(text); }
};

QString ToQString(const std::u16string& s) { return QString::fromUtf16(s.data(), static_cast<qsizetype>(s.size())); }

QJSValue ToScript(const Variant& v) {
  switch (v.kind()) {
    case Variant::Kind::kEmpty:
      return QJSValue(QJSValue::UndefinedValue);
    case Variant::Kind::kNull:
      return QJSValue(QJSValue::NullValue);
    case Variant::Kind::kBool:
      return QJSValue(std::get<bool>(v.value()));
    case Variant::Kind::kInt32:
      return QJSValue(std::get<int32_t>(v.value()));
    case Variant::Kind::kDouble:
      return QJSValue(std::get<double>(v.value()));
    case Variant::Kind::kText:
      return QJSValue(ToQString(std::get<std::u16string>(v.value())));
  }
  return {};
}

Variant FromScript(const QJSValue& value) {
  if (value.isUndefined()) return {};
  if (value.isNull()) return Variant(Null{});
  if (value.isBool()) return Variant(value.toBool());
  if (value.isNumber()) {
    double d = value.toNumber();
    if (std::trunc(d) == d && d >= INT32_MIN && d <= INT32_MAX && !(d == 0 && std::signbit(d))) {
      return Variant(static_cast<int32_t>(d));
    }
    return Variant(d);
  }
  return Variant(value.toString().toStdU16String());
}

class ScriptControl final : public Unknown, public Dispatch {
 public:
  // The engine is made on the first call that runs script: a control that is
  // only created and released, as a document's first one is, costs no engine.
  explicit ScriptControl(const ScriptJsonReader& json) : json_(json) {}

  Dispatch* QueryDispatch() override { return this; }
  bool HasTypeInfo() const override { return true; }

  std::optional<MemberBinding> Bind(std::u16string_view name, InvokeKind kind) const override {
    for (const MemberInfo& m : kMembers) {
      if (!SameNameIgnoringCase(name, m.name)) continue;
      if (m.is_property && kind == InvokeKind::kPropertyGet) return MemberBinding{m.id, 0, false};
      if (m.is_property && kind == InvokeKind::kPropertyPut) return MemberBinding{m.id, 1, false};
      if (!m.is_property && kind == InvokeKind::kMethod) return MemberBinding{m.id, m.method_params, m.var_args};
    }
    return std::nullopt;
  }

  HResult Invoke(int id, InvokeKind kind, const std::vector<Variant>& args, Variant* result) override {
    *result = Variant();
    if (kind == InvokeKind::kPropertyGet) return GetProperty(static_cast<Member>(id), result);
    if (kind == InvokeKind::kPropertyPut) {
      if (args.size() != 1) return kDispBadParamCount;
      return PutProperty(static_cast<Member>(id), args[0]);
    }
    return CallMethod(static_cast<Member>(id), args, result);
  }

 private:
  void NewEngine() {
    engine_ = std::make_unique<QJSEngine>();
    time_renderer_ = new LocalTimeRenderer;  // the engine owns it
    renderer_ = engine_->newQObject(time_renderer_);
    json_checker_ = engine_->newQObject(new JsonTextChecker(json_.is_json));
    // Script errors are caught inside the engine, so that a thrown value of
    // any kind, not only an Error, reaches us as a failure: the guards then
    // give `failed_`, an object, where they otherwise give primitives. A
    // wanted result that is not a primitive is turned into its text in there
    // as well, under the same time limit: its toString is script that may
    // throw or never end. A compiled expression takes its values as plain
    // arguments, without an array.
    // The guards close over nothing: the engine puts the declarations of an
    // indirect eval made inside a closure somewhere other than the global object.
    // One text for all of them, as every compilation costs.
    QJSValue parts = engine_->evaluate(
        QStringLiteral("[function (renderer) { var render = renderer.render.bind(renderer),"
                       "   offset = renderer.offset.bind(renderer);"
                       "   Object.defineProperty(Date.prototype, 'toLocaleString', {"
                       "     value: function () { return render(this.getTime()); },"
                       "     writable: true, configurable: true, enumerable: false });"
                       "   Object.defineProperty(Date.prototype, 'getTimezoneOffset', {"
                       "     value: function () { return offset(this.getTime()); },"
                       "     writable: true, configurable: true, enumerable: false }); },"
                       // JSON.parse reads by the program's grammar and nesting limit
                       // before the engine's own reader sees the text, and hands
                       // the strict reader what that one reads otherwise or
                       // refuses (numbers beyond the double range), and a reviver.
                       // The strict reader is compiled when first needed, as
                       // every engine's start costs.
                       " function (strictSource, checker) { var nativeParse = JSON.parse, evaluate = eval;"
                       "   var kind = checker.kind.bind(checker), strictParse;"
                       "   Object.defineProperty(JSON, 'parse', { value: function (text, reviver) {"
                       "     var source = String(text), k = kind(source);"
                       "     if (k === 0) { throw new SyntaxError('JSON.parse'); }"
                       "     if (k === 1 && typeof reviver !== 'function') {"
                       "       try { return nativeParse(source); } catch (e) {} }"
                       "     strictParse = strictParse || evaluate(strictSource);"
                       "     return strictParse(source, reviver); },"
                       "     writable: true, configurable: true, enumerable: false }); },"
                       " (function (toText) { return function (v) { var t = typeof v;"
                       "   return v === null || t === 'undefined' || t === 'boolean' || t === 'number' ||"
                       "   t === 'string' ? v : toText(v); }; })(String),"
                       " function (v) { return v; },"
                       " function (code, primitive, failed) { try { var v = (0, eval)(code);"
                       "   return primitive ? primitive(v) : undefined; } catch (e) { return failed; } },"
                       " function (f, args, primitive, failed) { try { return primitive(f.apply(null, args)); }"
                       "   catch (e) { return failed; } },"
                       " function (f, primitive, failed, a, b, c, d) { try { return primitive(f(a, b, c, d)); }"
                       "   catch (e) { return failed; } }]"));
    parts.property(0).call({renderer_});
    parts.property(1).call({QJSValue(QString::fromStdString(json_.parse_script())), json_checker_});
    failed_ = engine_->newObject();
    to_primitive_ = parts.property(2);
    as_it_is_ = parts.property(3);
    guarded_eval_ = parts.property(4);
    guarded_call_ = parts.property(5);
    guarded_compiled_ = parts.property(6);
    compiled_.clear();
  }

  // The function that gives the value of `expression` for values of its
  // parameters $0 to $3, compiled in the global scope like the text of an
  // Eval, once per instance; `failed_` when it does not compile.
  const QJSValue& CompiledExpression(std::u16string_view expression) {
    auto found = compiled_.find(expression);
    if (found != compiled_.end()) return found->second;
    // The line break ends a line comment that the expression may end with.
    QString source = QStringLiteral("(function ($0, $1, $2, $3) { return (");
    source.append(QStringView(expression.data(), static_cast<qsizetype>(expression.size())));
    source.append(QStringLiteral("\n); })"));
    QJSValue function = guarded_eval_.call({QJSValue(source), as_it_is_, failed_});
    if (!function.isCallable()) return failed_;  // not kept: a failure costs what an Eval costs
    if (compiled_.size() >= kMaxCompiledExpressions) compiled_.clear();
    return compiled_.emplace(std::u16string(expression), std::move(function)).first->second;
  }

  // Calls `function` with the values after the first of `args`, as "Run"
  // does; false when it is not a function.
  bool CallFunction(const QJSValue& function, const std::vector<Variant>& args, QJSValue* outcome) {
    if (!function.isCallable()) return false;
    QJSValue values = engine_->newArray(static_cast<uint>(args.size() - 1));
    for (size_t i = 1; i < args.size(); ++i) values.setProperty(static_cast<quint32>(i - 1), ToScript(args[i]));
    *outcome = guarded_call_.call({function, values, to_primitive_, failed_});
    return true;
  }

  // Calls a compiled expression with the values after the first of `args`.
  bool CallCompiled(const QJSValue& function, const std::vector<Variant>& args, QJSValue* outcome) {
    if (!function.isCallable()) return false;
    QJSValueList values;
    values.reserve(3 + kMaxCompiledParameters);
    values << function << to_primitive_ << failed_;
    for (size_t i = 1; i < args.size(); ++i) values << ToScript(args[i]);
    *outcome = guarded_compiled_.call(values);
    return true;
  }

  // The value at the global `root` followed by the members (texts) and
  // indexes (numbers) after the first of `args`, each step a property read as
  // in a script, through the object interface; its text when it is a text,
  // number or truth value, else undefined. A getter on the way runs: when it
  // throws or runs out of time the read gives `failed_`.
  QJSValue ReadPath(const std::u16string& root, const std::vector<Variant>& args) {
    QJSValue value = engine_->globalObject();
    for (size_t i = 0; i < args.size(); ++i) {
      if (!value.isObject()) return {};
      QJSManagedValue object(std::move(value), engine_.get());
      if (i == 0) {
        value = object.property(ToQString(root));
      } else if (const int32_t* index = std::get_if<int32_t>(&args[i].value()); index && *index >= 0) {
        value = object.property(static_cast<quint32>(*index));
      } else if (const std::u16string* name = std::get_if<std::u16string>(&args[i].value())) {
        value = object.property(ToQString(*name));
      } else {
        return {};
      }
      if (engine_->hasError() || engine_->isInterrupted()) return failed_;
    }
    if (!value.isString() && !value.isNumber() && !value.isBool()) return {};
    return QJSValue(value.toString());
  }

  HResult GetProperty(Member id, Variant* result) {
    switch (id) {
      case kLanguage:
        *result = Variant(language_);
        return kOk;
      case kTimeout:
        *result = Variant(timeout_ms_);
        return kOk;
      case kState:
        *result = Variant(state_);
        return kOk;
      case kAllowUI:
        *result = Variant(allow_ui_);
        return kOk;
      case kSitehWnd:
        *result = Variant(site_window_);
        return kOk;
      default:
        return kDispMemberNotFound;
    }
  }

  HResult PutProperty(Member id, const Variant& value) {
    if (id == kLanguage) {
      auto text = ChangeToText(value);
      if (!text) return kDispTypeMismatch;
      if (!SameNameIgnoringCase(*text, u"JScript") && !SameNameIgnoringCase(*text, u"JavaScript")) {
        return kDispException;  // the only language this component speaks
      }
      language_ = *text;
      return kOk;
    }
    if (id == kAllowUI) {
      auto flag = ChangeToBool(value);
      if (!flag) return kDispTypeMismatch;
      allow_ui_ = *flag;
      return kOk;
    }
    auto number = ChangeToNumber(value);
    if (!number) return kDispTypeMismatch;
    if (*number < INT32_MIN || *number > INT32_MAX) return kDispOverflow;
    int32_t n = static_cast<int32_t>(std::trunc(*number));
    switch (id) {
      case kTimeout:
        timeout_ms_ = n;
        return kOk;
      case kState:
        state_ = n;
        return kOk;
      case kSitehWnd:
        site_window_ = n;
        return kOk;
      default:
        return kDispMemberNotFound;
    }
  }

  HResult CallMethod(Member id, const std::vector<Variant>& args, Variant* result) {
    if (id == kReset) {
      NewEngine();
      return kOk;
    }
    if (args.empty()) return kDispBadParamCount;
    if (!engine_) NewEngine();
    // The user's time zone, read once for all the dates of this call.
    time_renderer_->ReadTimeZone();
    if (id == kEvalCompiled && args.size() - 1 > kMaxCompiledParameters) return kDispBadParamCount;
    std::optional<std::u16string> converted;
    const std::u16string* text = std::get_if<std::u16string>(&args[0].value());
    if (!text) {
      converted = ChangeToText(args[0]);
      if (!converted) return kDispTypeMismatch;
      text = &*converted;
    }
    QJSValue outcome;
    bool called = true;
    {
      ScriptDeadline deadline(engine_.get(), timeout_ms_);
      if (id == kRun) {
        // Reading the name may run a getter; an error it raises is caught below.
        called = CallFunction(engine_->globalObject().property(ToQString(*text)), args, &outcome);
      } else if (id == kEvalCompiled) {
        called = CallCompiled(CompiledExpression(*text), args, &outcome);
      } else if (id == kReadPath) {
        outcome = ReadPath(*text, args);  // it has no guard: it gives `failed_` itself
      } else {
        outcome = guarded_eval_.call({QJSValue(ToQString(*text)), id == kEval ? to_primitive_ : QJSValue(), failed_});
      }
    }
    if (engine_->hasError()) engine_->catchError();
    // A guard gives a primitive, or `failed_`; an object is the error of a
    // script stopped by its time limit, which no guard can catch.
    if (!called || outcome.isObject()) return kDispException;
    if (id != kAddCode && id != kExecuteStatement) *result = FromScript(outcome);
    return kOk;
  }

  const ScriptJsonReader json_;
  std::unique_ptr<QJSEngine> engine_;
  LocalTimeRenderer* time_renderer_ = nullptr;
  QJSValue renderer_;
  QJSValue json_checker_;
  QJSValue failed_;
  QJSValue to_primitive_;
  QJSValue as_it_is_;
  QJSValue guarded_eval_;
  QJSValue guarded_call_;
  QJSValue guarded_compiled_;
  std::unordered_map<std::u16string, QJSValue, TextHash, std::equal_to<>> compiled_;
  std::u16string language_ = u"JScript";
  int32_t timeout_ms_ = kDefaultScriptTimeoutMs;
  int32_t state_ = 0;
  bool allow_ui_ = true;
  int32_t site_window_ = 0;
};

}  // namespace

void RegisterScriptControl(const ScriptJsonReader& json) {
  ClassFactory factory = [json](uint32_t, Unknown** out) -> HResult {
    *out = new ScriptControl(json);
    return kOk;
  };
  RegisterClassFactory("ScriptControl", factory);
  RegisterClassFactory("MSScriptControl.ScriptControl", factory);
}

}  // namespace com

#include "script_control_qjs.moc"
