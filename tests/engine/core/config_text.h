// Test-only helper: the configuration reader run on a text instead of a file.
#pragma once

#include <string>

#include "engine/core/config.h"

// Reads `contents` as kestrove.ini into `config`; what the reader told the
// user (its tellusererror lines).
std::string readConfigText(const std::string& contents, Configuration& config);
