#include "script/json_parse_script.h"

#include "script/json_grammar.h"

// The reader takes whole tokens with one regular expression, each where the
// last one ended, and keeps the open arrays and objects in arrays of its own,
// so that no nesting depth makes the script recurse. It counts values and
// array elements against the grammar's size limits. Strings are only searched
// for lone surrogates when the text holds one, raw or escaped. A member named
// "__proto__" is defined as an own member only where objects inherit such a
// member, whose assignment sets the prototype: older engines have neither,
// nor a defineProperty for plain objects.
const std::string& StrictJsonParseScript() {
  static const std::string script =
      R"JS((function () { var tokens = /[ \t\n\r]*([\[\]{}:,]|"[^"\\\x00-\x1f]*(?:\\(?:["\\\/bfnrt]|u[0-9a-fA-F]{4})JS"
      R"JS()[^"\\\x00-\x1f]*)*"|-?(?:0|[1-9][0-9]*)(?:\.[0-9]+)?(?:[eE][+\-]?[0-9]+)?|true|false|null)/g; var trail)JS"
      R"JS(ing = /^[ \t\n\r]*$/; var escape = /\\(?:u([0-9a-fA-F]{4})|(.))/g; var surrogate = /[\ud800-\udfff]|\\u[)JS"
      R"JS(dD][89a-fA-F]/; var lone = /[\ud800-\udbff](?![\udc00-\udfff])|(?:^|[^\ud800-\udbff])[\udc00-\udfff]/; v)JS"
      R"JS(ar unescapes = { '"': '"', '\\': '\\', '/': '/', b: '\b', f: '\f', n: '\n', r: '\r', t: '\t' }; var word)JS"
      R"JS(s = { 'true': true, 'false': false, 'null': null }; function refuse() { throw new SyntaxError('JSON.pars)JS"
      R"JS(e'); } function unescapeOne(all, hex, c) { return hex ? String.fromCharCode(parseInt(hex, 16)) : unescap)JS"
      R"JS(es[c]; } var protoIsSpecial = '__proto__' in {}; function put(o, k, v) { if (k === '__proto__' && protoI)JS"
      R"JS(sSpecial) { Object.defineProperty(o, k, { value: v, writable: true, enumerable: true, configurable: true)JS"
      R"JS( }); } else { o[k] = v; } } function walk(holder, key, reviver) { var k, v, value = holder[key]; if (val)JS"
      R"JS(ue && typeof value === 'object') { for (k in value) { if (Object.prototype.hasOwnProperty.call(value, k))JS"
      R"JS() { v = walk(value, k, reviver); if (v !== undefined) { put(value, k, v); } else { delete value[k]; } } )JS"
      R"JS(} } return reviver.call(holder, key, value); } return function (text, reviver) { var source = String(tex)JS"
      R"JS(t), at = 0, depth = 0, values = 0, open = [], objects = [], names = [], checkSurrogates = surrogate.test(source), m,)JS"
      R"JS( t, c, value, container, object; function next() { tokens.lastIndex = at; m = tokens.exec(source); if (!)JS"
      R"JS(m || m.index !== at) { refuse(); } at = tokens.lastIndex; return m[1]; } function string(t) { var s = t.)JS"
      R"JS(slice(1, -1); if (s.indexOf('\\') >= 0) { s = s.replace(escape, unescapeOne); } if (checkSurrogates && l)JS"
      R"JS(one.test(s)) { refuse(); } return s; } function name(t) { if (t.charAt(0) !== '"') { refuse(); } var s =)JS"
      R"JS( string(t); if (next() !== ':') { refuse(); } return s; } t = next(); for (;;) { values += 1; if (values > )JS" +
      std::to_string(kMaxJsonValues) +
      R"JS() { refuse(); } c = t.charAt(0); if (c )JS"
      R"JS(=== '{' || c === '[') { if (depth === )JS" +
      std::to_string(kMaxJsonNesting) +
      R"JS() { refuse(); } object = c === '{'; container = object ? {} : []; open[depth] = container; objects[depth)JS"
      R"JS(] = object; depth += 1; t = next(); if (t !== (object ? '}' : ']')) { if (object) { names[depth - 1] = n)JS"
      R"JS(ame(t); t = next(); } continue; } value = container; depth -= 1; } else if (c === '"') { value = string()JS"
      R"JS(t); } else if (c === 't' || c === 'f' || c === 'n') { value = words[t]; } else if (c === '-' || (c >= '0)JS"
      R"JS(' && c <= '9')) { value = +t; } else { refuse(); } for (;;) { if (depth === 0) { if (!trailing.test(sour)JS"
      R"JS(ce.slice(at))) { refuse(); } return typeof reviver === 'function' ? walk({ '': value }, '', reviver) : v)JS"
      R"JS(alue; } container = open[depth - 1]; object = objects[depth - 1]; if (object) { put(container, names[dep)JS"
      R"JS(th - 1], value); } else { if (container.length === (depth === 2 && objects[0] && names[0] === 'data' ? )JS" +
      std::to_string(kMaxJsonPoolStocks) + R"JS( : )JS" + std::to_string(kMaxJsonArrayElements) +
      R"JS()) { refuse(); } container.push(value); } t = next(); if (t === ',') { t = next(); if (object) )JS"
      R"JS({ names[depth - 1] = name(t); t = next(); } break; } if (t !== (object ? '}' : ']')) { refuse(); } value)JS"
      R"JS( = container; depth -= 1; } } }; }()))JS";
  return script;
}
