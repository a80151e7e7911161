// The looks made through one run's shared searches are the looks made afresh, for schemes
// that share their colours under other names, other roles or none.
#include "companion/scheme_looks.h"

#include <gtest/gtest.h>

#include "common/on_every_processor.h"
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

}  // namespace zoreva
