#include "companion/scheme_input.h"

#include "companion/command_line.h"
#include "companion/files.h"
#include "companion/included_files.h"

namespace zoreva {

CLI::Option *AddSchemeInputOptions(CLI::App &command, SchemeInput &input, bool required) {
  CLI::Option *scheme =
      command
          .add_option("SCHEME", input.file,
                      "The scheme file to read (\"-\": standard input); its name or its content "
                      "tells its format.")
          ->type_name("");
  if (required) scheme->required();
  AddSchemeChoiceOptions(command, input);
  return scheme;
}

void AddSchemeChoiceOptions(CLI::App &command, SchemeInput &input) {
  command
      .add_option("--from", input.from,
                  "Reads the scheme in this format, for a file whose name and content do not "
                  "tell: " +
                      FormatNames(false) + ".")
      ->type_name("FORMAT");
  command
      .add_option("--name", input.name,
                  "Takes the scheme of this name from a file that holds several.")
      ->type_name("NAME");
}

Result<ColourSet> SchemeColours(const SchemeInput &input, Console &console) {
  Result<Scheme> scheme = ReadScheme(input, console);
  if (!scheme) return scheme.error();
  return scheme->set;
}

CLI::Option *AddTargetFormatOption(CLI::App &command, std::string &to) {
  return command
      .add_option("--to", to, "Writes the scheme in this format: " + FormatNames(true) + ".")
      ->type_name("FORMAT")
      ->required();
}

std::string FormatNames(bool writableOnly) {
  std::string names;
  for (const SchemeFormat *format : SchemeFormats())
    if (!writableOnly || format->write)
      names += (names.empty() ? "" : ", ") + std::string(format->name);
  return names;
}

Result<const SchemeFormat *> ChosenFormat(std::string_view name, bool writerWanted) {
  const SchemeFormat *format = FindSchemeFormat(name);
  const std::string known = FormatNames(writerWanted);
  if (!format) {
    std::vector<std::string> names;
    for (const SchemeFormat *candidate : SchemeFormats())
      if (!writerWanted || candidate->write) names.emplace_back(candidate->name);
    const std::string nearest = NearestName(name, names);
    return Error{"zoreva-scheme", 0,
                 "no format is called \"" + std::string(name) + "\"; " +
                     (nearest.empty() ? "the formats are " + known
                                      : "did you mean " + nearest + "? The formats are " + known)};
  }
  if (writerWanted && !format->write)
    return Error{
        "zoreva-scheme", 0,
        "the format " + std::string(name) + " is only read; the formats written are " + known};
  return format;
}

// The bytes of standard input, at most as many as a scheme file may have.
Result<std::string> ReadStandardInput(Console &console) {
  if (!console.in) return Error{std::string(kStandardInputName), 0, "no standard input here"};
  std::string bytes;
  char buffer[65536];
  while (console.in->read(buffer, sizeof buffer) || console.in->gcount() > 0) {
    bytes.append(buffer, static_cast<std::size_t>(console.in->gcount()));
    if (bytes.size() > kSchemeFileLimit)
      return Error{
          std::string(kStandardInputName), 0,
          "more than " + std::to_string(kSchemeFileLimit >> 20) + " MiB: no scheme is that large"};
  }
  if (console.in->bad()) return Error{std::string(kStandardInputName), 0, "could not be read"};
  return bytes;
}

Result<Scheme> ReadScheme(const SchemeInput &input, Console &console) {
  const bool standardInput = input.file == "-";
  Result<std::string> bytes =
      standardInput ? ReadStandardInput(console) : ReadWholeFile(input.file);
  if (!bytes) return bytes.error();
  const std::string source = standardInput ? std::string(kStandardInputName) : input.file;
  Result<const SchemeFormat *> format =
      !input.from.empty() ? ChosenFormat(input.from, false)
                          : DetectSchemeFormat(standardInput ? source : input.file, *bytes);
  if (!format) return format.error();
  std::vector<std::string> notes;
  ReadRequest request{source, input.name, &notes,
                      [&](std::string_view name, bool glob, const std::string &including) {
                        return ReadIncludedFiles(
                            name, glob, including == source && standardInput ? "-" : including);
                      }};
  Result<Scheme> scheme = (*format)->read(*bytes, request);
  for (const std::string &note : notes) console.err << "note: " << note << '\n';
  return scheme;
}

}  // namespace zoreva
