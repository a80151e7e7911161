// What check and fix share: the scheme or settings file to judge, --min-contrast and
// --all-pairs, and the colours with the pairs to judge that they give.
#pragma once

#include <CLI/CLI.hpp>
#include <string>
#include <vector>

#include "companion/companion.h"
#include "companion/scheme_input.h"
#include "scheme/contrast.h"

namespace zoreva {

// The exit status of check and fix when a judged pair stays below the threshold.
constexpr int kExitBelowThreshold = 1;

struct ContrastOptions {
  SchemeInput scheme;
  std::string settings;
  std::string minContrast = "4.5";
  bool allPairs = false;
};

// Adds SCHEME (with --from, --name), --settings FILE, --min-contrast and --all-pairs; answers
// the --settings option.
CLI::Option *AddContrastOptions(CLI::App &command, ContrastOptions &options,
                                std::string settingsDescription);

struct JudgedColours {
  ColourSet set;
  std::vector<ColourPairIndices> pairs;
  double threshold = kDefaultMinimumContrast;
};
// The colours of the scheme or of the settings file, the threshold and the pairs to judge.
Result<JudgedColours> ReadJudgedColours(const ContrastOptions &options, const char *command,
                                        Console &console);

}  // namespace zoreva
