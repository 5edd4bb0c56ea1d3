#include "script/strict_json_reader.h"

#include "platform/json_grammar.h"
#include "platform/json_parse_script.h"

com::ScriptJsonReader StrictJsonReader() { return {&IsStrictJson, &StrictJsonParseScript}; }
