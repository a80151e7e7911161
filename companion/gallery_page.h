// The gallery: one self-contained HTML page with a card for every scheme, each showing the
// host's four screens in the scheme's colours (drawn by the page's script from one
// description of the screens' cells for the whole page and the look's 16 colours), each
// look's readability and the apply command to copy.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "companion/scheme_looks.h"
#include "scheme/contrast.h"
#include "scheme/readability.h"

namespace zoreva {

// A scheme as read from one file: the name that picks it there (empty for a file of one).
struct GalleryEntry {
  Scheme scheme;
  std::string file, picked;
  std::vector<std::string> notes;  // the reader's remarks on it
};

// One file a card's scheme comes from, and the command that applies it from there.
struct GallerySource {
  std::string file, command;
};

// What a card keeps of one of its looks: what the page shows of it, without the judgement of
// all 256 pairs behind it (a card of four looks would keep 56 KB of it).
struct GalleryLook {
  std::string_view key;  // as kSchemeLooks names it
  ColourSet set;
  Readability readability;
  std::vector<ColourChange> moved;  // the colours a fix changed, host order
  std::string applyOptions;
};
GalleryLook CardLook(const SchemeLook &look);

struct GalleryScheme {
  std::string name;
  std::vector<GallerySource> sources;  // the first is the one the card's commands name
  double lightness = 0;                // of its background, OKLab 0..1
  bool givesRoles = false;             // its own colours for the host's parts: as itself first
  std::vector<GalleryLook> looks;      // in kSchemeLooks order
  std::vector<std::string> notes;      // the readers' remarks, from every file it comes from
};

// A file that gave no scheme, and why.
struct GalleryProblem {
  std::string file, message;  // the message names the file (and line) itself
  std::vector<std::string> notes;
};

struct GalleryContent {
  std::vector<GalleryScheme> schemes;
  std::vector<GalleryProblem> problems;
  int filesWithoutSchemes = 0;  // in the folders walked: files of no scheme format
  ContrastRule rule = kWcagRule;
  std::string settingsOptions;  // what every copied command ends with
};

// One card per scheme: entries of the same name and the same 16 colours, from several files
// or formats, make one card that lists every file; its looks come from the entry that gives
// the most role colours. The cards are in name order, ignoring case. `madeLooks`, where given,
// is told how many of all the cards' looks are made, from the thread that made the last, at 0
// and after each.
using LooksProgress = std::function<void(std::size_t made, std::size_t total)>;
std::vector<GalleryScheme> GalleryCards(std::vector<GalleryEntry> entries, const ContrastRule &rule,
                                        const LooksProgress &madeLooks = {});

std::string GalleryPage(const GalleryContent &content);

}  // namespace zoreva
