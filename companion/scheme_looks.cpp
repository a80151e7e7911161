#include "companion/scheme_looks.h"

#include <algorithm>
#include <cstdio>

#include "common/on_every_processor.h"
#include "common/text.h"
#include "scheme/host_roles.h"
#include "scheme/twin.h"

namespace zoreva {

namespace {

SchemeLook Judged(const LookInputs &inputs, std::string_view key, std::string_view title,
                  const ColourSet &set) {
  return {key, title, set, JudgeContrast(set, inputs.judged, inputs.rule), {}, {}, ""};
}

std::string HostColourLabel(int index) {
  return "host colour " + std::to_string(index) + " (" + std::string(HostColourName(index)) + ")";
}

std::optional<SchemeLook> AnsiLook(const LookInputs &inputs) {
  return Judged(inputs, "ansi", "ANSI colours", inputs.scheme.set);
}

std::optional<SchemeLook> AsItselfLook(const LookInputs &inputs) {
  const PlacedRoles placed = PlaceSchemeRoles(inputs.scheme);
  SchemeLook look = Judged(inputs, "as-itself", "as itself", placed.set);
  if (placed.placed.empty()) {
    look.notes.push_back(
        "it gives no colours of its own for the host's parts: its 16 as the "
        "host's 16");
    return look;
  }
  for (const HostRolePlace &place : placed.placed)
    look.notes.push_back("its " + std::string(RoleName(place.role)) + " " +
                         ToHex(placed.set.colours[place.host]) + " as " +
                         HostColourLabel(place.host));
  look.applyOptions = "--roles";
  return look;
}

// The options that give apply --fix the rule the look was judged by, where it is not fix's own.
std::string RuleOptions(const ContrastRule &rule) {
  const ContrastRule &usual = DefaultRule(rule.method);
  std::string options;
  char number[32];
  if (rule.method != ContrastMethod::kWcag)
    options += " --method " + std::string(MethodKey(rule.method));
  if (rule.text != usual.text) {
    std::snprintf(number, sizeof number, "%g", rule.text);
    options += std::string(" --min-contrast ") + number;
  }
  if (rule.nonText != usual.nonText && rule.nonText != std::min(rule.text, usual.nonText)) {
    std::snprintf(number, sizeof number, "%g", rule.nonText);
    options += std::string(" --min-non-text-contrast ") + number;
  }
  return options;
}

std::string MoveNote(const ColourChange &change) {
  char line[96];
  std::snprintf(line, sizeof line, "%2d %-13s %s -> %s  dE %.4f", change.index,
                std::string(HostColourName(change.index)).c_str(), ToHex(change.before).c_str(),
                ToHex(change.after).c_str(), change.deltaE);
  return line;
}

// The scheme in the other mode, as `apply --twin` writes it (scheme/twin.h): the moves are
// from the plain mirror, and the first note says how far the search got.
std::optional<SchemeLook> TwinLook(const LookInputs &inputs) {
  TwinRules rules;
  rules.contrast = inputs.rule;
  rules.placeRoles = GivesRoleColours(inputs.scheme);
  const TwinResult twin = inputs.searches
                              ? inputs.searches->Twin(inputs.scheme, inputs.judged, rules)
                              : MakeTwin(inputs.scheme, inputs.judged, rules);
  // Its moves are from the mirror, not from the scheme as the other looks show it: they are
  // in the notes.
  SchemeLook look = Judged(inputs, "twin", "twin", twin.colours);
  const char *verdict = !twin.rulesKept ? "no set within the twin's rules found: the plain mirror"
                        : twin.remaining.empty() ? "every judged pair met"
                        : twin.outcome == FixOutcome::kLeastShortfallProven
                            ? "the least shortfall within the twin's rules, proven"
                            : "the least shortfall the search found within its budget";
  look.notes.push_back("its " + std::string(ModeName(twin.mode)) + " twin \"" + twin.twin.name +
                       "\": " + verdict);
  for (const ColourChange &change : twin.moves) look.notes.push_back(MoveNote(change));
  look.applyOptions =
      std::string(rules.placeRoles ? "--roles " : "") + "--twin" + RuleOptions(inputs.rule);
  return look;
}

std::optional<SchemeLook> HostReadyLook(const LookInputs &inputs) {
  const std::optional<SchemeLook> itself = AsItselfLook(inputs);
  const FixRules rules{inputs.rule};
  const FixResult fixed = inputs.searches ? inputs.searches->Fix(itself->set, inputs.judged, rules)
                                          : FixContrast(itself->set, inputs.judged, rules);
  SchemeLook look = Judged(inputs, "host-ready", "host-ready", fixed.colours);
  look.moved = fixed.changes;
  for (const ColourChange &change : fixed.changes) look.notes.push_back(MoveNote(change));
  if (fixed.changes.empty()) look.notes.push_back("the fix moves no colour");
  look.applyOptions = itself->applyOptions + (itself->applyOptions.empty() ? "" : " ") + "--fix" +
                      RuleOptions(inputs.rule);
  return look;
}

constexpr LookKind kLooks[] = {
    {"as-itself", "as itself", AsItselfLook},
    {"ansi", "ANSI colours", AnsiLook},
    {"host-ready", "host-ready", HostReadyLook},
    {"twin", "twin", TwinLook},
};

}  // namespace

const std::span<const LookKind> kSchemeLooks = kLooks;

std::string LookKeys() {
  std::string keys;
  for (const LookKind &kind : kSchemeLooks)
    keys += (keys.empty() ? "" : ", ") + std::string(kind.key);
  return keys;
}

Result<const LookKind *> FindLook(std::string_view key, std::string_view source) {
  for (const LookKind &kind : kSchemeLooks)
    if (kind.key == key) return &kind;
  return Error{std::string(source), 0,
               "no look \"" + std::string(key) + "\"; the looks are " + LookKeys()};
}

std::vector<SchemeLook> SchemeLooks(const LookInputs &inputs,
                                    std::span<const LookKind *const> wanted) {
  std::vector<const LookKind *> kinds;
  for (const LookKind &kind : kSchemeLooks)
    if (wanted.empty() || std::find(wanted.begin(), wanted.end(), &kind) != wanted.end())
      kinds.push_back(&kind);
  std::vector<std::optional<SchemeLook>> made(kinds.size());
  OnEveryProcessor(kinds.size(), [&](std::size_t i) { made[i] = kinds[i]->make(inputs); });
  std::vector<SchemeLook> looks;
  for (std::optional<SchemeLook> &look : made)
    if (look) looks.push_back(std::move(*look));
  return looks;
}

namespace {

// Who asks first makes the answer; who asks while it is being made waits for it.
template <typename Key, typename Answer, typename Make>
Answer Once(std::mutex &mutex, std::map<Key, std::shared_future<Answer>> &made, Key key,
            Make make) {
  std::promise<Answer> promise;
  std::shared_future<Answer> answer;
  bool first = false;
  {
    const std::lock_guard lock(mutex);
    const auto [at, added] = made.try_emplace(std::move(key));
    if (added) at->second = promise.get_future().share();
    answer = at->second;
    first = added;
  }
  if (first) promise.set_value(make());
  return answer.get();
}

// Every field of the rules is in the keys below; a field added to either must join them.
struct FixRulesFields {
  ContrastRule contrast;
  double maxChange;
  int lightnessSteps;
  long searchBudget;
};
struct TwinRulesFields {
  ContrastRule contrast;
  bool placeRoles;
  int lightnessSteps;
  long searchBudget;
  std::optional<ColourSet> aim;
};
struct ContrastRuleFields {
  ContrastMethod method;
  double text, nonText;
};
static_assert(sizeof(ContrastRule) == sizeof(ContrastRuleFields));
static_assert(sizeof(FixRules) == sizeof(FixRulesFields));
static_assert(sizeof(TwinRules) == sizeof(TwinRulesFields));

}  // namespace

LookSearches::RulesKey LookSearches::KeyOf(std::span<const JudgedPair> judged,
                                           const ContrastRule &contrast, int lightnessSteps,
                                           long searchBudget) {
  return {{judged.begin(), judged.end()},
          contrast.method,
          contrast.text,
          contrast.nonText,
          lightnessSteps,
          searchBudget};
}

FixResult LookSearches::Fix(const ColourSet &set, std::span<const JudgedPair> judged,
                            const FixRules &rules) {
  const RulesKey key = KeyOf(judged, rules.contrast, rules.lightnessSteps, rules.searchBudget);
  return Once(mutex_, fixes_, std::tuple{set, key, rules.maxChange},
              [&] { return FixContrast(set, judged, rules); });
}

TwinResult LookSearches::Twin(const Scheme &scheme, std::span<const JudgedPair> judged,
                              const TwinRules &rules) {
  const RulesKey key = KeyOf(judged, rules.contrast, rules.lightnessSteps, rules.searchBudget);
  // The search does not read the name: the twin is searched for the scheme nameless, then named.
  Scheme nameless = scheme;
  nameless.name.clear();
  TwinResult twin = Once(mutex_, twins_, std::tuple{nameless, key, rules.placeRoles, rules.aim},
                         [&] { return MakeTwin(nameless, judged, rules); });
  twin.twin.name = TwinName(scheme.name, twin.mode);
  return twin;
}

void AddLooksRuleOptions(CLI::App &command, std::string &method, std::string &minContrast) {
  command
      .add_option("--method", method,
                  "Measures contrast as the WCAG 2 ratio (wcag, when left out) or as APCA's "
                  "lightness contrast Lc (apca).")
      ->type_name("METHOD");
  command
      .add_option("--min-contrast", minContrast,
                  "The least contrast text may have: a WCAG ratio from 1 to 21 (4.5 when left "
                  "out) or, with --method apca, an Lc from 1 to 108 (75 when left out).")
      ->type_name("R");
}

Result<ContrastRule> LooksRule(std::string_view method, std::string_view minContrast,
                               std::string_view command) {
  Result<ContrastMethod> parsed = ParseContrastMethod(method, std::string(command) + " --method");
  if (!parsed) return parsed.error();
  ContrastRule rule = DefaultRule(*parsed);
  if (minContrast.empty()) return rule;
  Result<double> threshold =
      ParseMinimumContrast(minContrast, std::string(command) + " --min-contrast", *parsed);
  if (!threshold) return threshold.error();
  rule.text = *threshold;
  rule.nonText = std::min(*threshold, rule.nonText);
  return rule;
}

bool GivesRoleColours(const Scheme &scheme) { return !PlaceSchemeRoles(scheme).placed.empty(); }

}  // namespace zoreva
