// The looks made through one run's shared searches are the looks made afresh, for schemes
// that share their colours under other names, other roles or none; and a gallery's cards,
// whose looks are made out of turn and share lightness lines, show each scheme's own looks.
#include "companion/scheme_looks.h"

#include <gtest/gtest.h>

#include "common/on_every_processor.h"
#include "companion/gallery_page.h"
#include "companion_run.h"
#include "scheme/formats.h"
#include "scheme/judged_pairs.h"

namespace zoreva {

namespace {

Scheme Named(std::string name, const Scheme &from, SchemeRoles roles = {}) {
  return {std::move(name), from.set, roles};
}

}  // namespace

TEST(SchemeLooksTest, SharedSearchesGiveEachSchemeTheLooksItsOwnSearchesGive) {
  const Result<Scheme> read =
      FindSchemeFormat("kitty")->read(ReferenceKittyText(), ReadRequest{"reference.conf", "", {}});
  ASSERT_TRUE(read.ok());
  SchemeRoles warm;
  warm.background = Rgb{0x1a, 0x14, 0x10};
  warm.foreground = Rgb{0xe8, 0xdc, 0xc8};
  SchemeRoles cool = warm;
  cool.background = Rgb{0x10, 0x18, 0x2a};
  // The same 16 colours throughout: the second name must not take the first one's twin name,
  // and other roles must not take the looks of none.
  const std::vector<Scheme> schemes = {Named("Dusk", *read),
                                       Named("Dawn", *read),
                                       Named("Dusk", *read, warm),
                                       Named("", *read),
                                       Named("Dawn (light)", *read, warm),
                                       Named("Dusk", *read, cool)};
  const std::vector<JudgedPair> judged = JudgedPairs(false);
  LookSearches searches;
  std::vector<std::vector<SchemeLook>> shared(schemes.size());
  OnEveryProcessor(schemes.size(), [&](std::size_t i) {
    shared[i] = SchemeLooks({schemes[i], judged, kWcagRule, &searches});
  });
  for (std::size_t i = 0; i < schemes.size(); ++i) {
    SCOPED_TRACE(schemes[i].name + (schemes[i].roles.background ? ", warm roles" : ""));
    const std::vector<SchemeLook> own = SchemeLooks({schemes[i], judged, kWcagRule});
    ASSERT_EQ(shared[i].size(), own.size());
    for (std::size_t look = 0; look < own.size(); ++look) {
      EXPECT_EQ(shared[i][look].key, own[look].key);
      EXPECT_EQ(shared[i][look].set, own[look].set) << own[look].key;
      EXPECT_EQ(shared[i][look].notes, own[look].notes) << own[look].key;
      EXPECT_EQ(shared[i][look].applyOptions, own[look].applyOptions) << own[look].key;
    }
  }
  // Roles that differ give other looks; the twin's note names its own scheme.
  EXPECT_NE(shared[0][0].set, shared[2][0].set);
  EXPECT_NE(shared[2].back().set, shared[5].back().set);
  EXPECT_NE(shared[1].back().notes.front().find("\"Dawn (light)\""), std::string::npos)
      << shared[1].back().notes.front();
}

// More cards than the looks are staggered over, each of other colours, some of them shared
// with another card: every card shows the looks its scheme has made alone.
TEST(SchemeLooksTest, GalleryCardsShowTheLooksEachSchemeHasAlone) {
  const Result<Scheme> read =
      FindSchemeFormat("kitty")->read(ReferenceKittyText(), ReadRequest{"reference.conf", "", {}});
  ASSERT_TRUE(read.ok());
  std::vector<GalleryEntry> entries;
  for (int i = 0; i < 24; ++i) {
    Scheme scheme = Named((i < 10 ? "Scheme 0" : "Scheme ") + std::to_string(i), *read);
    const auto grey = static_cast<std::uint8_t>(40 + 8 * (i % 12));  // two cards of each grey
    scheme.set.colours[i % 16] = {grey, grey, grey};
    entries.push_back({scheme, "scheme-" + std::to_string(i) + ".conf", "", {}});
  }
  const std::vector<GalleryScheme> cards = GalleryCards(entries, kWcagRule);
  ASSERT_EQ(cards.size(), entries.size());
  const std::vector<JudgedPair> judged = JudgedPairs(false);
  for (std::size_t i = 0; i < cards.size(); ++i) {
    SCOPED_TRACE(cards[i].name);
    ASSERT_EQ(cards[i].name, entries[i].scheme.name);
    const std::vector<SchemeLook> alone = SchemeLooks({entries[i].scheme, judged, kWcagRule});
    ASSERT_EQ(cards[i].looks.size(), alone.size());
    for (std::size_t look = 0; look < alone.size(); ++look) {
      const GalleryLook own = CardLook(alone[look]);
      EXPECT_EQ(cards[i].looks[look].key, own.key);
      EXPECT_EQ(cards[i].looks[look].set, own.set) << own.key;
      EXPECT_EQ(cards[i].looks[look].readability.totalShortfall, own.readability.totalShortfall)
          << own.key;
      EXPECT_EQ(cards[i].looks[look].moved.size(), own.moved.size()) << own.key;
      EXPECT_EQ(cards[i].looks[look].applyOptions, own.applyOptions) << own.key;
    }
  }
}

}  // namespace zoreva
