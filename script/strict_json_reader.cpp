/*
 * Pairs the grammar check with the parse script for script engines.
 */
#include "script/strict_json_reader.h"

#include "script/json_grammar.h"
#include "script/json_parse_script.h"

com::ScriptJsonReader StrictJsonReader() { return {&IsStrictJson, &StrictJsonParseScript}; }
