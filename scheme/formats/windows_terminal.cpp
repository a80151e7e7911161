// A terminal's JSON colour scheme ({"name": ..., "black": "#rrggbb", ..., "brightWhite": ...,
// "background", "foreground", "cursorColor", "selectionBackground"}), alone, in a list, or in
// the "schemes" array of the terminal's whole settings file.
#include <algorithm>
#include <utility>
#include <vector>

#include "common/on_every_processor.h"
#include "scheme/formats/format_list.h"
#include "scheme/formats/json_document.h"
#include "scheme/formats/scheme_gatherer.h"

namespace zoreva {

namespace {

// A list of schemes this long is read on every processor.
constexpr std::size_t kManySchemes = 64;

using nlohmann::json;

// The terminal's settings reader allows comments and a comma after the last member or element.
constexpr JsonSyntax kSyntax{.comments = true, .trailingCommas = true};

constexpr std::string_view kKeys[kColourCount] = {
    "black",      "red",          "green",       "yellow",     "blue",        "purple",
    "cyan",       "white",        "brightBlack", "brightRed",  "brightGreen", "brightYellow",
    "brightBlue", "brightPurple", "brightCyan",  "brightWhite"};

// The names the terminal reads the 16 by, in the order it looks for them: its own, then
// "magenta" and "brightMagenta" for the two it calls purple. It stops at the 16th found, so
// an alternate counts only where its own name is missing.
constexpr std::pair<std::string_view, int> kColourNames[] = {
    {"black", 0},       {"red", 1},           {"green", 2},        {"yellow", 3},
    {"blue", 4},        {"purple", 5},        {"cyan", 6},         {"white", 7},
    {"brightBlack", 8}, {"brightRed", 9},     {"brightGreen", 10}, {"brightYellow", 11},
    {"brightBlue", 12}, {"brightPurple", 13}, {"brightCyan", 14},  {"brightWhite", 15},
    {"magenta", 5},     {"brightMagenta", 13}};

constexpr RoleKey kRoleKeys[] = {{"background", SchemeRole::kBackground},
                                 {"foreground", SchemeRole::kForeground},
                                 {"cursorColor", SchemeRole::kCursor},
                                 {"selectionBackground", SchemeRole::kSelectionBackground}};

// An object with one of the names only these schemes use: "purple" or a "bright..." one.
bool IsSchemeObject(const json &value) {
  if (!value.is_object()) return false;
  for (int ansi = 5; ansi < kColourCount; ++ansi)
    if ((ansi == 5 || ansi >= 8) && value.contains(kKeys[ansi])) return true;
  return false;
}

bool LooksLike(std::string_view bytes) {
  const std::optional<json> value = ParseJsonQuietly(bytes, kSyntax);
  if (!value) return false;
  if (value->is_object() && value->contains("schemes")) return (*value)["schemes"].is_array();
  if (value->is_array()) return std::any_of(value->begin(), value->end(), IsSchemeObject);
  return IsSchemeObject(*value);
}

std::string SchemeName(const json &scheme) {
  const auto name = scheme.find("name");
  return name != scheme.end() && name->is_string() ? name->get<std::string>() : std::string();
}

// The names of the schemes in a list, or in the "schemes" of a whole settings file.
std::vector<std::string> SchemeNames(std::string_view bytes) {
  const std::optional<json> root = ParseJsonQuietly(bytes);
  if (!root) return {};
  const json *list = root->is_object() && root->contains("schemes") ? &(*root)["schemes"]
                     : root->is_array()                             ? &*root
                                                                    : nullptr;
  std::vector<std::string> names;
  if (list && list->is_array())
    for (const json &scheme : *list)
      if (scheme.is_object()) names.push_back(SchemeName(scheme));
  return names;
}

// The scheme to read: the only one, or the one the request names.
Result<json::json_pointer> PickScheme(const JsonDocument &document, const ReadRequest &request) {
  const json &root = document.value;
  json::json_pointer list;
  if (root.is_object() && root.contains("schemes")) {
    list = json::json_pointer("/schemes");
    if (!root["schemes"].is_array())
      return Error{request.source, document.LineOf(list), "\"schemes\" must be a list of schemes"};
  } else if (!root.is_array()) {
    if (!root.is_object())
      return Error{request.source, document.LineOf(json::json_pointer()),
                   "a scheme must be a JSON object {\"name\": ..., ...}"};
    if (!request.schemeName.empty() && SchemeName(root) != request.schemeName)
      return Error{
          request.source, document.LineOf(json::json_pointer()),
          "the scheme is named \"" + SchemeName(root) + "\", not \"" + request.schemeName + "\""};
    return json::json_pointer();
  }
  const json &schemes = root[list];
  std::string names;
  for (std::size_t index = 0; index < schemes.size(); ++index) {
    const json &scheme = schemes[index];
    if (!scheme.is_object())
      return Error{request.source, document.LineOf(list / index),
                   "each scheme must be a JSON object {\"name\": ..., ...}"};
    if (!request.schemeName.empty() && SchemeName(scheme) == request.schemeName)
      return list / index;
    names += (names.empty() ? "\"" : ", \"") + SchemeName(scheme) + "\"";
  }
  if (!request.schemeName.empty())
    return Error{request.source, document.LineOf(list),
                 "no scheme is named \"" + request.schemeName + "\"; the schemes are " + names};
  if (schemes.size() == 1) return list / 0;
  if (schemes.empty()) return Error{request.source, document.LineOf(list), "there are no schemes"};
  return Error{request.source, document.LineOf(list),
               std::to_string(schemes.size()) + " schemes; pick one by name: " + names};
}

// The scheme at the pointer in the parsed document.
Result<Scheme> ReadAt(const JsonDocument &document, const json::json_pointer &pointer,
                      const ReadRequest &request) {
  const json &scheme = document.value[pointer];
  // A member named twice keeps its later value, as the terminal's JSON reader does
  // (ReadJsonDocument).
  SchemeGatherer gathered(request, kWindowsTerminalFormat);
  gathered.Name(SchemeName(scheme));
  std::vector<std::string_view> read;
  for (const auto &[name, ansi] : kColourNames) {
    if (read.size() == kColourCount) break;
    const std::string key(name);
    const auto value = scheme.find(key);
    if (value == scheme.end()) continue;
    read.push_back(name);
    const int line = document.LineOf(pointer / key);
    const std::optional<Rgb> colour =
        value->is_string() ? ParseHex(value->get<std::string>()) : std::nullopt;
    if (!colour)
      return Error{request.source, line,
                   "\"" + key + "\" must be \"#rrggbb\", not " + value->dump()};
    if (Status given = gathered.Colour(ansi, *colour, line); !given) return given.error();
  }
  for (const RoleKey &role : kRoleKeys) {
    const auto value = scheme.find(role.key);
    if (value == scheme.end()) continue;
    const int line = document.LineOf(pointer / std::string(role.key));
    const std::optional<Rgb> colour =
        value->is_string() ? ParseHex(value->get<std::string>()) : std::nullopt;
    if (!colour)
      gathered.PassOverRole(line, "\"" + std::string(role.key) + "\"", value->dump());
    else if (Status given = gathered.Role(role.role, colour, line); !given)
      return given.error();
  }
  // A colour under a name the terminal does not read, or not any more, is named.
  for (const auto &[key, value] : scheme.items()) {
    const bool known = key == "name" || std::find(read.begin(), read.end(), key) != read.end() ||
                       std::any_of(std::begin(kRoleKeys), std::end(kRoleKeys),
                                   [&](const RoleKey &role) { return role.key == key; });
    if (!known && value.is_string() && ParseHex(value.get<std::string>()))
      gathered.PassOverKey(document.LineOf(pointer / key), "\"" + key + "\"");
  }
  return gathered.Finish(document.LineOf(pointer));
}

Result<Scheme> Read(std::string_view bytes, const ReadRequest &request) {
  const Result<JsonDocument> document = ReadJsonDocument(bytes, request.source, kSyntax);
  if (!document.ok()) return document.error();
  const Result<json::json_pointer> pointer = PickScheme(*document, request);
  if (!pointer.ok()) return pointer.error();
  return ReadAt(*document, *pointer, request);
}

Result<std::vector<SchemeOfFile>> ReadEvery(std::string_view bytes, const ReadRequest &request) {
  const Result<JsonDocument> document = ReadJsonDocument(bytes, request.source, kSyntax);
  if (!document.ok()) return document.error();
  const json &root = document->value;
  const json::json_pointer list(root.is_object() ? "/schemes" : "");
  if (!root.is_array() &&
      !(root.is_object() && root.contains("schemes") && root["schemes"].is_array()))
    return Error{request.source, document->LineOf(json::json_pointer()),
                 "it holds no list of schemes"};
  const json &all = root[list];
  std::vector<SchemeOfFile> schemes(all.size(), SchemeOfFile{"", Scheme{}, {}});
  // Each scheme on its own from the one parsed document; a long list on every processor.
  const auto read = [&](std::size_t index) {
    SchemeOfFile &one = schemes[index];
    one.name = all[index].is_object() ? SchemeName(all[index]) : "";
    ReadRequest each = request;
    each.notes = &one.notes;
    one.scheme =
        all[index].is_object()
            ? ReadAt(*document, list / index, each)
            : Result<Scheme>(Error{request.source, document->LineOf(list / index),
                                   "each scheme must be a JSON object {\"name\": ..., ...}"});
  };
  if (all.size() >= kManySchemes)
    OnEveryProcessor(all.size(), read);
  else
    for (std::size_t index = 0; index < all.size(); ++index) read(index);
  return schemes;
}

// One scheme object; where the scheme gives no role colours, the background takes its black,
// the foreground its white, the cursor its bright white and the selection its bright black.
std::string Write(const Scheme &scheme) {
  const std::array<Rgb, kColourCount> ansi = ToAnsiOrder(scheme.set);
  nlohmann::ordered_json object;
  object["name"] = scheme.name.empty() ? "ZOREVA" : CleanSchemeName(scheme.name);
  for (int index = 0; index < kColourCount; ++index)
    object[std::string(kKeys[index])] = ToHex(ansi[index]);
  const Rgb defaults[std::size(kRoleKeys)] = {ansi[0], ansi[7], ansi[15], ansi[8]};
  for (std::size_t i = 0; i < std::size(kRoleKeys); ++i)
    object[std::string(kRoleKeys[i].key)] =
        ToHex(RoleColour(scheme.roles, kRoleKeys[i].role).value_or(defaults[i]));
  return object.dump(4) + "\n";
}

}  // namespace

const SchemeFormat kWindowsTerminalFormat{
    .name = "windows-terminal",
    .aliases = {"wt"},
    .description =
        "a JSON colour scheme, or a terminal settings file with a \"schemes\" list (--name)",
    .extensions = {".json"},
    .looksLike = LooksLike,
    .read = Read,
    .write = Write,
    .schemeNames = SchemeNames,
    .readEvery = ReadEvery,
    .repeat = RepeatRule::kLastWins,
    .roleKeys = kRoleKeys,
    .ansiKeys = {"\"black\"", "\"red\"", "\"green\"", "\"yellow\"", "\"blue\"", "\"purple\"",
                 "\"cyan\"", "\"white\"", "\"brightBlack\"", "\"brightRed\"", "\"brightGreen\"",
                 "\"brightYellow\"", "\"brightBlue\"", "\"brightPurple\"", "\"brightCyan\"",
                 "\"brightWhite\""},
};

}  // namespace zoreva
