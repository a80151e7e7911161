// The ways preview and the gallery show a scheme on the host, as one list: each look puts
// the scheme's colours into the host's 16 in its own way, judges what the host then draws,
// says what it did to the colours and names the apply options that write that set. A new
// look is one more entry in kSchemeLooks.
#pragma once

#include <CLI/CLI.hpp>
#include <future>
#include <map>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "common/result.h"
#include "scheme/contrast.h"
#include "scheme/fix.h"
#include "scheme/scheme.h"
#include "scheme/twin.h"

namespace zoreva {

class LookSearches;

// What every look is made from.
struct LookInputs {
  const Scheme &scheme;
  std::span<const JudgedPair> judged;
  ContrastRule rule;
  // Where the exact searches of a run are kept, so that no search is made twice; each look
  // searches afresh where none is given.
  LookSearches *searches = nullptr;
};

// The exact searches behind the host-ready and twin looks, each made once in a run: the same
// colours, roles, judged pairs and rules give the same answer whatever a scheme is named (the
// searches count their work, not their time), so schemes that share them share one search.
// Safe on many threads at once; who asks for a search already under way waits for its answer.
class LookSearches {
 public:
  FixResult Fix(const ColourSet &set, std::span<const JudgedPair> judged, const FixRules &rules);
  // The twin of the scheme, named after it.
  TwinResult Twin(const Scheme &scheme, std::span<const JudgedPair> judged, const TwinRules &rules);

 private:
  using RulesKey = std::tuple<std::vector<JudgedPair>, ContrastMethod, double, double, int, long>;
  static RulesKey KeyOf(std::span<const JudgedPair> judged, const ContrastRule &contrast,
                        int lightnessSteps, long searchBudget);
  std::mutex mutex_;
  std::map<std::tuple<ColourSet, RulesKey, double>, std::shared_future<FixResult>> fixes_;
  std::map<std::tuple<Scheme, RulesKey, bool, std::optional<ColourSet>>,
           std::shared_future<TwinResult>>
      twins_;
};

struct SchemeLook {
  std::string_view key;  // "as-itself", "ansi", "host-ready": as --look takes it
  std::string_view title;
  ColourSet set;
  ContrastReport report;
  // What the look did to the scheme's colours, a line each ("its background #1a1410 as host
  // colour 1 (blue)", "14 yellow #b8a860 -> #fceba1  dE 0.2075").
  std::vector<std::string> notes;
  std::vector<ColourChange> moved;  // the colours a fix changed, host order
  std::string applyOptions;         // after `apply SCHEME`: "--roles --fix"
};

struct LookKind {
  std::string_view key, title;
  // The look of the scheme; none where the look does not apply to it.
  std::optional<SchemeLook> (*make)(const LookInputs &inputs);
};

// As itself (its own background, text, selection and cursor colours where the host draws
// those parts, as `apply --roles` writes them), its 16 colours as the host's 16 (the ANSI
// mapping), host-ready: as itself after the fix's least change under its default rules, and
// its twin in the other mode, as `apply --twin` writes it.
extern const std::span<const LookKind> kSchemeLooks;

// The keys of kSchemeLooks, "as-itself, ansi, host-ready", for help and errors.
std::string LookKeys();
Result<const LookKind *> FindLook(std::string_view key, std::string_view source);

// The looks the scheme has of those asked for (every look when none is asked for), in
// kSchemeLooks order, made at once on the machine's processors.
std::vector<SchemeLook> SchemeLooks(const LookInputs &inputs,
                                    std::span<const LookKind *const> wanted = {});

// Whether the scheme gives any colour of its own for the parts the host draws (background,
// text, selection, cursor); where it does, "as itself" is its look by default.
bool GivesRoleColours(const Scheme &scheme);

// The rule preview and the gallery judge every look by: --method (wcag or apca) with its
// thresholds, text at --min-contrast where given, frames and other lines at the method's own
// minimum or the lower of the two.
void AddLooksRuleOptions(CLI::App &command, std::string &method, std::string &minContrast);
Result<ContrastRule> LooksRule(std::string_view method, std::string_view minContrast,
                               std::string_view command);

}  // namespace zoreva
