// The host's settings store: the settings file's values read and written through a
// caller's printf/scanf-style format and argument list.
#pragma once

#include <cstdarg>
#include <cstdint>
#include <optional>
#include <string>

#include "common/result.h"
#include "settings/setting_values.h"
#include "settings/settings_file.h"

namespace zoreva {

// Answers of a settings access; only 0 means success.
enum SettingsAnswer : std::int32_t {
  kSettingsDone = 0,
  kSettingsNoValue = 1,        // no such section or key
  kSettingsUnknownFormat = 2,  // the read format is not one the host parses
  kSettingsUnreadable = 3,     // the stored text is not a value of that format
  kSettingsTooLong = 4,        // the formatted value does not fit the host's buffer
  kSettingsNotSaved = 5,       // the file could not be written
  kSettingsBadRequest = 6,     // unknown mode or a missing section, key or format
};

// Reads `text` with a one-directive format ("%d", "%i", "%ld" or "%li"; the host's int and
// long are both 32 bits) into the int that `arguments` points at.
SettingsAnswer ReadFormattedValue(const std::string &text, const char *format, va_list arguments);

// Formats the value; fails rather than cutting it.
SettingsAnswer WriteFormattedValue(std::string &text, const char *format, va_list arguments);

// The host's settings file, read and written through the shared settings file library: a
// write changes only the value it sets in the file as it is at that moment, replaces the
// file as one step, and writes nothing when the value is already stored.
class SettingsStore {
 public:
  // Loads the file (its path in UTF-8); a file that does not exist yet, or that is not
  // text, reads as an empty store.
  void Open(const std::string &path);
  const std::string &Path() const { return path_; }

  std::optional<std::string> Value(const std::string &section, const std::string &key) const;
  // Sets the value in the file; false when the file could not be written (LastWriteError
  // says why) or the value cannot be written on one line.
  bool SetValue(const std::string &section, const std::string &key, const std::string &value);

  // The host service: mode 1 reads into the caller's variable, mode 2 writes its value.
  std::int32_t Access(std::int32_t mode, const char *section, const char *key, const char *format,
                      va_list arguments);

  // The last write that failed, naming the file and why; none while every write worked.
  const std::optional<Error> &LastWriteError() const { return lastWriteError_; }

 private:
  std::string path_;
  SettingsText text_;  // as last read or written
  std::optional<Error> lastWriteError_;
};

}  // namespace zoreva
