// The settings file reader and writer: the input's first byte picks a section and key (in
// some case), the second a value, the rest is the file. After parsing, one edit and parsing
// again, the edit must read back, every byte outside it must be kept, and the other keys
// must read as before; a key the edit added and then removed leaves the file as it was.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "fuzz/fuzz_require.h"
#include "settings/setting_values.h"
#include "settings/settings_file.h"

using namespace zoreva;

namespace {

constexpr std::string_view kSections[] = {"ZorOruru", "Other", "Two words", "Nowa"};
constexpr std::string_view kKeys[] = {"Kolor0", "Kolor15", "x", "Pytaj"};

std::string InCase(std::string_view name, bool upper) {
  std::string text(name);
  if (upper)
    for (char &c : text)
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return text;
}

std::size_t CommonPrefix(std::string_view a, std::string_view b) {
  std::size_t length = 0;
  while (length < a.size() && length < b.size() && a[length] == b[length]) ++length;
  return length;
}

std::size_t CommonSuffix(std::string_view a, std::string_view b) {
  std::size_t length = 0;
  while (length < a.size() && length < b.size() &&
         a[a.size() - 1 - length] == b[b.size() - 1 - length])
    ++length;
  return length;
}

// Whether `after` is `before` with [at, at + removed.size()) replaced by `added` for some
// `at` (where `added` holds `wanted`), and `added` itself: only places that keep the common
// beginning and end of the two texts are candidates.
std::optional<std::string> OneEdit(std::string_view before, std::string_view after,
                                   std::optional<std::string_view> removed,
                                   std::string_view wanted) {
  const std::size_t removedSize = removed ? removed->size() : 0;
  if (after.size() + removedSize < before.size()) return std::nullopt;
  const std::size_t addedSize = after.size() + removedSize - before.size();
  const std::size_t prefix = CommonPrefix(before, after), suffix = CommonSuffix(before, after);
  const std::size_t lowest =
      before.size() > suffix + removedSize ? before.size() - suffix - removedSize : 0;
  for (std::size_t at = lowest; at <= prefix && at + removedSize <= before.size(); ++at) {
    if (removed && before.substr(at, removedSize) != *removed) continue;
    if (before.substr(at + removedSize) != after.substr(at + addedSize)) continue;
    const std::string_view added = after.substr(at, addedSize);
    if (added.find(wanted) != std::string_view::npos) return std::string(added);
  }
  return std::nullopt;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size < 2) return 0;
  const std::string section = InCase(kSections[data[0] & 3], data[0] & 0x10);
  const std::string key = InCase(kKeys[(data[0] >> 2) & 3], data[0] & 0x20);
  const std::string value = data[1] == 255 ? "" : std::to_string(data[1]);
  Result<SettingsText> parsed =
      SettingsText::Parse(std::string(reinterpret_cast<const char *>(data) + 2, size - 2), "fuzz");
  if (!parsed.ok()) return 0;
  const std::string before = parsed->Bytes();
  const std::optional<std::string> old = parsed->Value(section, key);
  if (old) (void)ParseDecimalValue(*old);

  SettingsText edited = *parsed;
  const bool changed = edited.Set(section, key, value);
  const std::string &after = edited.Bytes();
  if (old) {
    REQUIRE(changed == (*old != value));
    if (changed) REQUIRE(OneEdit(before, after, *old, value) == value);
    if (!changed) REQUIRE(before == after);
  } else {
    // One insertion that holds the new line (and the new header when the section is new).
    REQUIRE(changed);
    const std::optional<std::string> added =
        OneEdit(before, after, std::nullopt, key + "=" + value);
    REQUIRE(added);
    // Taking the added key out again leaves it missing and, where no header was added with
    // it, gives back the bytes from before (but a CR that ended the file, which the added
    // line end made part of a CR LF).
    SettingsText removed = edited;
    REQUIRE(removed.Remove(section, key));
    REQUIRE(!removed.Value(section, key));
    if (added->find('[') == std::string::npos)
      REQUIRE(removed.Bytes() == before || removed.Bytes() + "\r" == before);
  }

  Result<SettingsText> again = SettingsText::Parse(after, "fuzz");
  REQUIRE(again.ok());
  REQUIRE(again->Value(section, key) == value);
  for (std::string_view otherSection : kSections)
    for (std::string_view otherKey : kKeys)
      if (!(InCase(otherSection, true) == InCase(section, true) &&
            InCase(otherKey, true) == InCase(key, true)))
        REQUIRE(again->Value(otherSection, otherKey) == parsed->Value(otherSection, otherKey));
  return 0;
}
