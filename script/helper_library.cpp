#include "script/helper_library.h"

#include "script/json_document.h"
#include "script/json_parse_script.h"

namespace {

// The strict reader's source as a script string, which only an engine without
// a JSON.parse of its own evaluates: one that has it spends nothing on
// compiling the reader.
std::string ReaderSource() {
  // The source has to evaluate to the parse function itself, because the library assigns the
  // result of eval straight to JSON.parse.
  const std::string& source = StrictJsonParseScript();
  // Each byte is widened to one UTF-16 unit, which keeps the character only while the source is
  // ASCII. Escaping turns a line feed into the two characters \n, so the library stays on one
  // line, and the script literal turns them back into a line feed before eval sees the source.
  std::u16string escaped = EscapeForScriptLiteral(std::u16string(source.begin(), source.end()));
  // Narrowing loses nothing for ASCII input, since the escapes are ASCII too. A source of f('a')
  // comes out as 'f(\'a\')', quotes included.
  return "'" + std::string(escaped.begin(), escaped.end()) + "'";
}

}  // namespace

// One line of plain ASCII, added with a single AddCode call; where the engine
// has no JSON.parse of its own, the program's strict reader serves.
const Text& ScriptHelperLibrary() {
  // The pieces are cut mid-word and join with nothing between them, so a space dropped at a cut
  // changes the script. JSON = {} stands ahead of the strict function because strict code cannot
  // create a global by plain assignment. The functions put on Object.prototype show up in for-in
  // loops: get__name_All skips functions, get__extend ignores members whose target is a function,
  // and write checks hasOwnProperty. In write, gap grows by indent per level and must be restored
  // from outer before returning. Merging [3] into [1,2] appends, giving [1,2,3].
  static const Text library =
      R"JS(function get__count(c) { if (Object.prototype.toString.call(c) == '[object Array]') { return c.lengt)JS"
      R"JS(h; } return 0; } function get__name_All(a) { if (Object.prototype.toString.call(a) == '[object Objec)JS"
      R"JS(t]') { var names = new Array(); for (var k in a) { if (typeof a[k] != 'function') { names.push(k); })JS"
      R"JS( } return names.join('\r\n'); } return ''; } function get__extend(t, s) { var k, i, y; if (Object.pr)JS"
      R"JS(ototype.toString.call(t) == '[object Array]') { for (i = 0; i < s.length; i++) { t.push(s[i]); } ret)JS"
      R"JS(urn t; } for (k in s) { y = typeof t[k]; if (y == 'string' || y == 'boolean' || y == 'undefined' || )JS"
      R"JS(y == 'number') { t[k] = s[k]; } else if (y == 'object') { t[k] = get__extend(t[k], s[k]); } } return)JS"
      R"JS( t; } if (typeof JSON !== 'object') { JSON = {}; } (function () { 'use strict'; function two(n) { re)JS"
      R"JS(turn n < 10 ? '0' + n : String(n); } if (typeof Date.prototype.toJSON !== 'function') { Date.prototy)JS"
      R"JS(pe.toJSON = function (key) { return isFinite(this.valueOf()) ? this.getUTCFullYear() + '-' + two(thi)JS"
      R"JS(s.getUTCMonth() + 1) + '-' + two(this.getUTCDate()) + 'T' + two(this.getUTCHours()) + ':' + two(this)JS"
      R"JS(.getUTCMinutes()) + ':' + two(this.getUTCSeconds()) + 'Z' : null; }; String.prototype.toJSON = Numbe)JS"
      R"JS(r.prototype.toJSON = Boolean.prototype.toJSON = function (key) { return this.valueOf(); }; } var esc)JS"
      R"JS(apable = /[\\\"\x00-\x1f\x7f-\x9f\u00ad\u0600-\u0604\u070f\u17b4\u17b5\u200c-\u200f\u2028-\u202f\u20)JS"
      R"JS(60-\u206f\ufeff\ufff0-\uffff]/g; var shortEscapes = { '\b': '\\b', '\t': '\\t', '\n': '\\n', '\f': ')JS"
      R"JS(\\f', '\r': '\\r', '"': '\\"', '\\': '\\\\' }; var gap = '', indent = '', replacer; function hex4(ch)JS"
      R"JS() { return '\\u' + ('0000' + ch.charCodeAt(0).toString(16)).slice(-4); } function quote(s) { escapab)JS"
      R"JS(le.lastIndex = 0; return '"' + (escapable.test(s) ? s.replace(escapable, function (ch) { var e = sho)JS"
      R"JS(rtEscapes[ch]; return typeof e === 'string' ? e : hex4(ch); }) : s) + '"'; } function write(key, hol)JS"
      R"JS(der) { var i, k, v, parts, outer = gap, value = holder[key]; if (value !== null && value !== undefin)JS"
      R"JS(ed && typeof value.toJSON === 'function') { value = value.toJSON(key); } if (typeof replacer === 'fu)JS"
      R"JS(nction') { value = replacer.call(holder, key, value); } switch (typeof value) { case 'string': retur)JS"
      R"JS(n quote(value); case 'number': return isFinite(value) ? String(value) : 'null'; case 'boolean': retu)JS"
      R"JS(rn String(value); case 'object': if (value === null) { return 'null'; } gap += indent; parts = []; i)JS"
      R"JS(f (Object.prototype.toString.call(value) === '[object Array]') { for (i = 0; i < value.length; i += )JS"
      R"JS(1) { parts[i] = write(i, value) || 'null'; } v = parts.length === 0 ? '[]' : gap ? '[\n' + gap + par)JS"
      R"JS(ts.join(',\n' + gap) + '\n' + outer + ']' : '[' + parts.join(',') + ']'; gap = outer; return v; } if)JS"
      R"JS( (replacer && typeof replacer === 'object') { for (i = 0; i < replacer.length; i += 1) { if (typeof )JS"
      R"JS(replacer[i] === 'string') { k = replacer[i]; v = write(k, value); if (v) { parts.push(quote(k) + (ga)JS"
      R"JS(p ? ': ' : ':') + v); } } } } else { for (k in value) { if (Object.prototype.hasOwnProperty.call(val)JS"
      R"JS(ue, k)) { v = write(k, value); if (v) { parts.push(quote(k) + (gap ? ': ' : ':') + v); } } } } v = p)JS"
      R"JS(arts.length === 0 ? '{}' : gap ? '{\n' + gap + parts.join(',\n' + gap) + '\n' + outer + '}' : '{' + )JS"
      R"JS(parts.join(',') + '}'; gap = outer; return v; } return undefined; } if (typeof JSON.stringify !== 'f)JS"
      R"JS(unction') { JSON.stringify = function (value, replacerArg, space) { var i; gap = ''; indent = ''; if)JS"
      R"JS( (typeof space === 'number') { for (i = 0; i < space; i += 1) { indent += ' '; } } else if (typeof s)JS"
      R"JS(pace === 'string') { indent = space; } replacer = replacerArg; if (replacerArg && typeof replacerArg)JS"
      R"JS( !== 'function' && (typeof replacerArg !== 'object' || typeof replacerArg.length !== 'number')) { th)JS"
      R"JS(row new Error('JSON.stringify'); } return write('', { '': value }); }; } if (typeof JSON.parse !== ')JS"
      R"JS(function') { JSON.parse = eval()JS" +
      ReaderSource() +
      R"JS(); } }()); if (typeof Object.prototype.toJSONString !== 'function') { Object.prototype.toJSONString =)JS"
      R"JS( function (filter) { return JSON.stringify(this, filter); }; Object.prototype.parseJSON = function ()JS"
      R"JS(filter) { return JSON.parse(this, filter); }; })JS";
  // The reference is to the function's static, so later calls reuse the same text without escaping
  // the reader again.
  return library;
}
