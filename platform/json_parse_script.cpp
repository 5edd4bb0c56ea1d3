/*
 * Supplies the source of a JavaScript expression whose value is a function taking a text and an
 * optional reviver, as JSON.parse does, and throwing a SyntaxError for what it refuses. The
 * script's outer loop turns a token into a scalar or opens a container. Its inner loop stores the
 * finished value in the container around it, then goes on after a comma or closes that container,
 * which becomes the finished value one level up.
 */
#include "platform/json_parse_script.h"

#include "platform/json_grammar.h"

// The reader takes whole tokens with one regular expression, each where the
// last one ended, and keeps the open arrays and objects in arrays of its own,
// so that no nesting depth makes the script recurse. Strings are only searched
// for lone surrogates when the text holds one, raw or escaped.
const std::string& StrictJsonParseScript() {
  // Built on the first call. The pieces break in mid-word, so nothing may be added at their joins.
  // The depth test precedes the opening: 512 levels pass, the 513th is refused. For {"a":[1]}
  // depth goes 1, 2; 1 is pushed, "]" makes the array the value at depth 1, put stores it under
  // "a", and "}" reaches depth 0, where only white space may follow. A global regular expression
  // searches ahead, so next() refuses a match not starting at `at`. put defines "__proto__" as an
  // own property, since plain assignment would set the prototype.
  static const std::string script =
      R"JS((function () { var tokens = /[ \t\n\r]*([\[\]{}:,]|"[^"\\\x00-\x1f]*(?:\\(?:["\\\/bfnrt]|u[0-9a-fA-F]{4})JS"
      R"JS()[^"\\\x00-\x1f]*)*"|-?(?:0|[1-9][0-9]*)(?:\.[0-9]+)?(?:[eE][+\-]?[0-9]+)?|true|false|null)/g; var trail)JS"
      R"JS(ing = /^[ \t\n\r]*$/; var escape = /\\(?:u([0-9a-fA-F]{4})|(.))/g; var surrogate = /[\ud800-\udfff]|\\u[)JS"
      R"JS(dD][89a-fA-F]/; var lone = /[\ud800-\udbff](?![\udc00-\udfff])|(?:^|[^\ud800-\udbff])[\udc00-\udfff]/; v)JS"
      R"JS(ar unescapes = { '"': '"', '\\': '\\', '/': '/', b: '\b', f: '\f', n: '\n', r: '\r', t: '\t' }; var word)JS"
      R"JS(s = { 'true': true, 'false': false, 'null': null }; function refuse() { throw new SyntaxError('JSON.pars)JS"
      R"JS(e'); } function unescapeOne(all, hex, c) { return hex ? String.fromCharCode(parseInt(hex, 16)) : unescap)JS"
      R"JS(es[c]; } function put(o, k, v) { if (k === '__proto__' && typeof Object.defineProperty === 'function') {)JS"
      R"JS( Object.defineProperty(o, k, { value: v, writable: true, enumerable: true, configurable: true }); } else)JS"
      R"JS( { o[k] = v; } } function walk(holder, key, reviver) { var k, v, value = holder[key]; if (value && typeo)JS"
      R"JS(f value === 'object') { for (k in value) { if (Object.prototype.hasOwnProperty.call(value, k)) { v = wal)JS"
      R"JS(k(value, k, reviver); if (v !== undefined) { put(value, k, v); } else { delete value[k]; } } } } return )JS"
      R"JS(reviver.call(holder, key, value); } return function (text, reviver) { var source = String(text), at = 0,)JS"
      R"JS( depth = 0, open = [], objects = [], names = [], checkSurrogates = surrogate.test(source), m, t, c, valu)JS"
      R"JS(e, container, object; function next() { tokens.lastIndex = at; m = tokens.exec(source); if (!m || m.inde)JS"
      R"JS(x !== at) { refuse(); } at = tokens.lastIndex; return m[1]; } function string(t) { var s = t.slice(1, -1)JS"
      R"JS(); if (s.indexOf('\\') >= 0) { s = s.replace(escape, unescapeOne); } if (checkSurrogates && lone.test(s))JS"
      R"JS() { refuse(); } return s; } function name(t) { if (t.charAt(0) !== '"') { refuse(); } var s = string(t);)JS"
      R"JS( if (next() !== ':') { refuse(); } return s; } t = next(); for (;;) { c = t.charAt(0); if (c === '{' || )JS"
      R"JS(c === '[') { if (depth === )JS" +
      std::to_string(kMaxJsonNesting) +
      R"JS() { refuse(); } object = c === '{'; container = object ? {} : []; open[depth] = container; objects[depth)JS"
      R"JS(] = object; depth += 1; t = next(); if (t !== (object ? '}' : ']')) { if (object) { names[depth - 1] = n)JS"
      R"JS(ame(t); t = next(); } continue; } value = container; depth -= 1; } else if (c === '"') { value = string()JS"
      R"JS(t); } else if (c === 't' || c === 'f' || c === 'n') { value = words[t]; } else if (c === '-' || (c >= '0)JS"
      R"JS(' && c <= '9')) { value = +t; } else { refuse(); } for (;;) { if (depth === 0) { if (!trailing.test(sour)JS"
      R"JS(ce.slice(at))) { refuse(); } return typeof reviver === 'function' ? walk({ '': value }, '', reviver) : v)JS"
      R"JS(alue; } container = open[depth - 1]; object = objects[depth - 1]; if (object) { put(container, names[dep)JS"
      R"JS(th - 1], value); } else { container.push(value); } t = next(); if (t === ',') { t = next(); if (object) )JS"
      R"JS({ names[depth - 1] = name(t); t = next(); } break; } if (t !== (object ? '}' : ']')) { refuse(); } value)JS"
      R"JS( = container; depth -= 1; } } }; }()))JS";
  // Every call returns this same string, so the reference stays good until static objects are
  // destroyed at exit, and callers need no copy.
  return script;
}
