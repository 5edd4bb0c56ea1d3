// The program's strict JSON reader as the script component takes it, so that
// every engine's JSON.parse reads by the program's grammar.
#pragma once

#include "platform/script_control.h"

// IsStrictJson (json_grammar.h) and StrictJsonParseScript (json_parse_script.h).
com::ScriptJsonReader StrictJsonReader();
