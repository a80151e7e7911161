// The gallery's cards from the schemes read: one per name and 16 colours, each with its looks,
// made on every processor at once (the host-ready and twin looks are exact searches).
#include <algorithm>
#include <atomic>
#include <map>
#include <optional>

#include "common/on_every_processor.h"
#include "common/text.h"
#include "companion/copied_command.h"
#include "companion/files.h"
#include "companion/gallery_page.h"
#include "companion/host_pictures.h"
#include "scheme/judged_pairs.h"

namespace zoreva {

namespace {

std::string CardName(const GalleryEntry &entry) {
  if (!entry.scheme.name.empty()) return entry.scheme.name;
  const std::u8string stem = PathFromUtf8(entry.file).stem().u8string();
  return CleanSchemeName(std::string(stem.begin(), stem.end()));
}

int RoleCount(const Scheme &scheme) {
  int count = 0;
  for (int i = 0; i < kSchemeRoleCount; ++i)
    count += RoleColour(scheme.roles, static_cast<SchemeRole>(i)).has_value();
  return count;
}

}  // namespace

std::vector<GalleryScheme> GalleryCards(std::vector<GalleryEntry> entries, const ContrastRule &rule,
                                        const LooksProgress &madeLooks) {
  // The entries of each card, in the order they were read.
  std::map<std::pair<std::string, std::string>, std::size_t> cardOf;
  std::vector<std::vector<std::size_t>> members;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    std::string colours;
    for (Rgb colour : entries[i].scheme.set.colours) colours += ToHex(colour);
    const auto [at, added] = cardOf.try_emplace({CardName(entries[i]), colours}, members.size());
    if (added) members.emplace_back();
    members[at->second].push_back(i);
  }
  std::vector<GalleryScheme> cards(members.size());
  std::vector<const Scheme *> shown(cards.size());  // the scheme whose looks a card shows
  for (std::size_t card = 0; card < cards.size(); ++card) {
    const std::vector<std::size_t> &from = members[card];
    // The looks, and the commands, come from the entry that gives the most role colours.
    std::vector<std::size_t> order = from;
    std::stable_partition(
        order.begin(), order.end(),
        [&,
         richest = *std::max_element(from.begin(), from.end(), [&](std::size_t a, std::size_t b) {
           return RoleCount(entries[a].scheme) < RoleCount(entries[b].scheme);
         })](std::size_t i) { return i == richest; });
    const GalleryEntry &richest = entries[order.front()];
    GalleryScheme &scheme = cards[card];
    scheme.name = CardName(richest);
    for (std::size_t i : order) {
      scheme.sources.push_back(
          {entries[i].file, CopiedApplyCommand(entries[i].file, entries[i].picked)});
      scheme.notes.insert(scheme.notes.end(), entries[i].notes.begin(), entries[i].notes.end());
    }
    scheme.lightness = BackgroundLightness(richest.scheme.set, richest.scheme.roles.background);
    scheme.givesRoles = GivesRoleColours(richest.scheme);
    shown[card] = &richest.scheme;
  }
  // Every look of every card, a look at a time on each processor, so that no processor waits
  // for another's card; schemes of the same colours under other names share their searches.
  // Each look of a card is begun a few cards after the look before it, so that the lightness
  // lines one look made are kept and ready when the next takes them (the fix's for the twin).
  const std::vector<JudgedPair> judged = JudgedPairs(false);
  const std::size_t kinds = kSchemeLooks.size();
  constexpr std::size_t kCardsBetweenLooks = 2;
  std::vector<std::size_t> order;  // card * kinds + kind, in the order they are begun
  for (std::size_t row = 0; row < cards.size() + (kinds - 1) * kCardsBetweenLooks; ++row)
    for (std::size_t kind = 0; kind < kinds; ++kind)
      if (const std::size_t delay = kind * kCardsBetweenLooks;
          row >= delay && row - delay < cards.size())
        order.push_back((row - delay) * kinds + kind);
  std::vector<std::optional<GalleryLook>> looks(cards.size() * kinds);
  LookSearches searches;
  std::atomic<std::size_t> made{0};
  if (madeLooks) madeLooks(0, looks.size());
  OnEveryProcessor(order.size(), [&](std::size_t next) {
    const std::size_t i = order[next];
    if (const std::optional<SchemeLook> look =
            kSchemeLooks[i % kinds].make({*shown[i / kinds], judged, rule, &searches}))
      looks[i] = CardLook(*look);
    if (madeLooks) madeLooks(++made, looks.size());
  });
  for (std::size_t i = 0; i < looks.size(); ++i)
    if (looks[i]) cards[i / kinds].looks.push_back(std::move(*looks[i]));
  std::stable_sort(cards.begin(), cards.end(), [](const GalleryScheme &a, const GalleryScheme &b) {
    return std::ranges::lexicographical_compare(a.name, b.name, {}, LowerAscii, LowerAscii);
  });
  return cards;
}

}  // namespace zoreva
