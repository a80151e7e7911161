#include "companion/gallery_page.h"

#include <cmath>
#include <nlohmann/json.hpp>

#include "common/on_every_processor.h"
#include "common/text.h"
#include "companion/contrast_text.h"
#include "companion/gallery_assets.h"
#include "companion/host_pictures.h"
#include "scheme/colour_vision.h"
#include "scheme/formats/property_list.h"
#include "scheme/judged_pairs.h"
#include "scheme/readability.h"

namespace zoreva {

namespace {

using Json = nlohmann::ordered_json;

HostScreenCells CellsIn(HostScreen screen, const ColourSet &set) {
  return PaintHostScreen({screen, PaletteEntriesOf(set)});
}

// {"name": ..., "text": 2000 characters, "ink": a foreground and a background hex digit per
// cell}.
Json ScreenDescription(HostScreen screen, const HostScreenCells &cells) {
  std::string text, ink;
  for (const HostScreenCell &cell : cells) {
    AppendUtf8(text, cell.character);
    ink += "0123456789abcdef"[cell.foreground & 15];
    ink += "0123456789abcdef"[cell.background & 15];
  }
  return {{"name", std::string(HostScreenName(screen))}, {"text", text}, {"ink", ink}};
}

// Where a look's screens show other characters than the page's description (the editor's
// fields hold the selected colour's components): [screen, first cell, text] per run. Only
// the editor's fields depend on the palette (hostscreens/host_screens.h), so only the editor
// is painted.
Json Differences(const std::vector<HostScreenCells> &shared, const ColourSet &set) {
  constexpr std::size_t editor = 1;
  static_assert(kHostScreens[editor] == HostScreen::kEditor);
  Json runs = Json::array();
  const HostScreenCells cells = CellsIn(HostScreen::kEditor, set);
  for (std::size_t i = 0; i < cells.size();) {
    if (cells[i].character == shared[editor][i].character) {
      ++i;
      continue;
    }
    const std::size_t first = i;
    std::string text;
    for (; i < cells.size() && cells[i].character != shared[editor][i].character; ++i)
      AppendUtf8(text, cells[i].character);
    runs.push_back({editor, first, text});
  }
  return runs;
}

std::string Hex(Rgb colour) { return ToHex(colour).substr(1); }

// To `digits` decimals, as the shortest decimal text that reads back as the same double.
double Rounded(double value, int digits) {
  const double scale = std::pow(10.0, digits);
  return std::round(value * scale) / scale;
}

// A look's colours: all 16 for the first look of a card, else only those that differ from
// the first look's, as [index, colour] pairs, which is most often none or a few.
void PutColours(Json &data, const ColourSet &set, const ColourSet *first) {
  Json changed = Json::array();
  if (first)
    for (int i = 0; i < kColourCount; ++i)
      if (set.colours[i] != first->colours[i]) changed.push_back({i, Hex(set.colours[i])});
  if (first && changed.size() < 8) {
    data["d"] = changed;
    return;
  }
  std::string all;
  for (Rgb colour : set.colours) all += Hex(colour);
  data["c"] = all;
}

// The colour visions the page can show the screens as, besides the typical one.
constexpr ColourVision kVisions[] = {ColourVision::kProtanopia, ColourVision::kDeuteranopia,
                                     ColourVision::kTritanopia};

// A look's readability, [total shortfall, pairs short, worst shortfall, worst pair], the pair
// as its place in the page's list of judged pairs (-1 for none); as a colour vision sees it,
// [total shortfall, pairs short, worst shortfall] to two decimals. A shortfall that would
// round to none keeps its digits.
Json ReadabilityData(const Readability &readability, std::span<const JudgedPair> judged,
                     bool withPair = true) {
  const int decimals = withPair ? 6 : 2;
  const auto figure = [&](double value) {
    const double rounded = Rounded(value, decimals);
    return value > 0 && rounded == 0 ? Rounded(value, 6) : rounded;
  };
  Json data = {figure(readability.totalShortfall), readability.failing,
               figure(readability.worstShortfall)};
  if (!withPair) return data;
  int worst = -1;
  if (readability.failing > 0)
    for (std::size_t i = 0; i < judged.size(); ++i)
      if (judged[i].pair == readability.worst.pair) worst = static_cast<int>(i);
  data.push_back(worst);
  return data;
}

// A look's verdict ("r": its readability, "v": the same as each colour vision sees it, "w": the
// worst pair's contrast, printed so that it never reads as meeting its threshold); the colours
// a fix moved ([index, colour, dE], "m"); the apply options ("a"); the characters its screens show
// besides the page's ("x").
// `firstCells` is the first look's Differences, for the looks after it.
Json LookData(const GalleryLook &look, const ColourSet *first, const Json &firstCells,
              std::span<const JudgedPair> judged, const ContrastRule &rule,
              const std::vector<HostScreenCells> &shared) {
  const Readability &readability = look.readability;
  Json data = Json::object();
  // A fix's moves from the first look carry their colours: [index, colour, dE] each.
  const bool movesFromFirst =
      first && !look.moved.empty() && ChangesBetween(*first, look.set).size() == look.moved.size();
  if (!movesFromFirst) PutColours(data, look.set, first);
  data["r"] = ReadabilityData(readability, judged);
  if (readability.failing > 0)
    data["w"] = ContrastFigure(readability.worst.measured, readability.worst.threshold);
  Json seen = Json::array();
  for (ColourVision vision : kVisions)
    seen.push_back(ReadabilityData(
        ReadabilityOf(JudgeContrast(SimulateColourVision(look.set, vision), judged, rule)), judged,
        false));
  data["v"] = seen;
  if (!look.moved.empty()) {
    Json moved = Json::array();
    for (const ColourChange &change : look.moved)
      moved.push_back({change.index, Hex(change.after), Rounded(change.deltaE, 4)});
    data["m"] = moved;
  }
  if (!look.applyOptions.empty()) data["a"] = look.applyOptions;
  // The editor's fields, where they differ from the page's and from the first look's.
  // (an empty list where they are the page's own but the first look's are not).
  const bool sameFields =
      first && first->colours[kEditorSelectedColour] == look.set.colours[kEditorSelectedColour];
  if (!sameFields) {
    Json cells = Differences(shared, look.set);
    if (!first ? !cells.empty() : cells != firstCells) data["x"] = cells;
  }
  return data;
}

Json CardData(const GalleryScheme &scheme, std::span<const JudgedPair> judged,
              const ContrastRule &rule, const std::vector<HostScreenCells> &shared) {
  Json sources = Json::array();
  // [file] where the command is plain "zoreva-scheme apply FILE", else [file, command].
  for (const GallerySource &source : scheme.sources) {
    if (source.command == "zoreva-scheme apply " + source.file)
      sources.push_back(Json::array({source.file}));
    else
      sources.push_back({source.file, source.command});
  }
  // The looks in the page's order, null where the scheme has not that look.
  Json looks = Json::array();
  const ColourSet *first = nullptr;
  Json firstCells;
  std::size_t firstIndex = 0;
  for (const LookKind &kind : kSchemeLooks) {
    const auto look = std::find_if(scheme.looks.begin(), scheme.looks.end(),
                                   [&](const GalleryLook &look) { return look.key == kind.key; });
    if (look == scheme.looks.end()) {
      looks.push_back(nullptr);
      continue;
    }
    if (first && look->set == *first) {
      // The same colours as the first look, so the same verdict and screens: only its options.
      Json same = {{"=", firstIndex}};
      if (!look->applyOptions.empty()) same["a"] = look->applyOptions;
      looks.push_back(same);
      continue;
    }
    if (!first) {
      first = &look->set;
      firstCells = Differences(shared, *first);
      firstIndex = looks.size();
    }
    looks.push_back(
        LookData(*look, first == &look->set ? nullptr : first, firstCells, judged, rule, shared));
  }
  Json card = {{"n", scheme.name},
               {"s", sources},
               {"l", Rounded(scheme.lightness, 3)},
               {"r", scheme.givesRoles ? 1 : 0},
               {"k", looks}};
  if (!scheme.notes.empty()) card["o"] = scheme.notes;
  return card;
}

// Every "<" of the data as "\u003c", which JSON reads as the same character: no text of a
// scheme can then end the data's element ("</script"), open a comment ("<!--") or put the
// HTML parser into a script's double-escaped state ("<script").
std::string ForScriptElement(const Json &json) {
  std::string_view text;
  const std::string dumped = json.dump(-1, ' ', false, Json::error_handler_t::replace);
  std::string out;
  out.reserve(dumped.size());
  for (text = dumped; !text.empty();) {
    const std::size_t at = std::min(text.find('<'), text.size());
    out.append(text.substr(0, at));
    if (at < text.size()) out.append("\\u003c");
    text.remove_prefix(std::min(at + 1, text.size()));
  }
  return out;
}

// The script's source named by its SHA-256, which the page's policy lets run, and nothing else.
std::string ScriptHashSource() {
  std::string digest;
  for (std::size_t i = 0; i + 1 < kGalleryScriptSha256.size(); i += 2)
    digest +=
        static_cast<char>(std::stoi(std::string(kGalleryScriptSha256.substr(i, 2)), nullptr, 16));
  return "'sha256-" + EncodeBase64(digest) + "'";
}

// The page's template with each marker, in the order they stand in it, replaced: the
// inserted texts are never searched for markers.
std::string Filled(std::string_view page,
                   std::initializer_list<std::pair<std::string_view, std::string_view>> fills) {
  std::string out;
  for (const auto &[marker, text] : fills) {
    const std::size_t at = page.find(marker);
    if (at == std::string_view::npos) continue;
    out.append(page.substr(0, at)).append(text);
    page.remove_prefix(at + marker.size());
  }
  return out.append(page);
}

}  // namespace

GalleryLook CardLook(const SchemeLook &look) {
  return {look.key, look.set, ReadabilityOf(look.report), look.moved, look.applyOptions};
}

std::string GalleryPage(const GalleryContent &content) {
  const ColourSet reference = HostDefaultColours();
  std::vector<HostScreenCells> shared;
  Json screens = Json::array();
  for (HostScreen screen : kHostScreens) {
    shared.push_back(CellsIn(screen, reference));
    screens.push_back(ScreenDescription(screen, shared.back()));
  }
  const std::vector<JudgedPair> judged = JudgedPairs(false);
  Json pairs = Json::array();
  for (const JudgedPair &listed : judged)
    pairs.push_back({listed.pair.foreground, listed.pair.background, PairUses(listed.pair),
                     listed.kind == PairKind::kText ? "text" : "lines"});
  Json names = Json::array();
  for (int i = 0; i < kColourCount; ++i) names.push_back(std::string(HostColourName(i)));
  Json looks = Json::array();
  for (const LookKind &kind : kSchemeLooks) looks.push_back({kind.key, kind.title});

  // Each card's data on its own, on every processor (it judges each look as each colour vision
  // sees it and paints its editor), written there as the text the page holds.
  std::vector<std::string> cards(content.schemes.size());
  OnEveryProcessor(cards.size(), [&](std::size_t i) {
    cards[i] = ForScriptElement(CardData(content.schemes[i], judged, content.rule, shared));
  });
  // The host's classic colours, for every verdict to stand beside; the matrices the page sees
  // the colours through, the very ones the verdicts were judged through.
  Json classic = {{"r", ReadabilityData(ClassicColoursReadability(judged, content.rule), judged)}};
  Json matrices = Json::object();
  for (ColourVision vision : kVisions) {
    classic["v"].push_back(
        ReadabilityData(ClassicColoursReadability(judged, content.rule, vision), judged, false));
    Json matrix = Json::array();
    for (const Vector3 &row : ColourVisionMatrix(vision))
      for (double value : row) matrix.push_back(value);
    matrices[std::string(ColourVisionKey(vision))] = matrix;
  }
  Json unread = Json::array();
  for (const GalleryProblem &problem : content.problems)
    unread.push_back(
        {{"file", problem.file}, {"message", problem.message}, {"notes", problem.notes}});
  const Json data = {{"method", std::string(MethodKey(content.rule.method))},
                     {"threshold", content.rule.text},
                     {"lineThreshold", content.rule.nonText},
                     {"names", names},
                     {"pairs", pairs},
                     {"screens", screens},
                     {"looks", looks},
                     {"classic", classic},
                     {"vision", matrices},
                     {"settings", content.settingsOptions},
                     {"problems", unread},
                     {"filesWithoutSchemes", content.filesWithoutSchemes}};
  // The data's object with the cards' texts put in last, each copied once.
  std::string json = ForScriptElement(data);
  json.pop_back();  // its closing brace
  std::size_t size = json.size() + 16;
  for (const std::string &card : cards) size += card.size() + 1;
  json.reserve(size);
  json += ",\"schemes\":[";
  for (std::size_t i = 0; i < cards.size(); ++i) (json += i ? "," : "") += cards[i];
  json += "]}";
  const std::string scriptSource = ScriptHashSource();
  return Filled(kGalleryHtml, {{"/*script-hash*/", scriptSource},
                               {"/*style*/", kGalleryStyle},
                               {"/*data*/", json},
                               {"/*script*/", kGalleryScript}});
}

}  // namespace zoreva
