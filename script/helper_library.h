// The script text every JSON document engine receives: the helpers get__count,
// get__name_All and get__extend, then a JSON implementation installed only
// where the engine has none of its own.
#pragma once

#include "base/types.h"

const Text& ScriptHelperLibrary();
