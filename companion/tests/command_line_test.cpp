// The command line: mistakes named with the nearest valid name, options that would be
// ignored refused, ZOREVA_SETTINGS standing in for --settings, every command's help in
// sentences with examples that work, and no exception on the paths users meet every day.
#include <gtest/gtest.h>

#include <cstdlib>

#include "companion/command.h"
#include "companion/help.h"
#include "companion_run.h"
#include "throw_count.h"

namespace zoreva {

namespace {

// ZOREVA_SETTINGS set (or, with nullptr, unset) for the test's length.
class SettingsVariable {
 public:
  explicit SettingsVariable(const char *value) {
    if (const char *before = std::getenv(kName)) before_ = before;
    value ? setenv(kName, value, 1) : unsetenv(kName);
  }
  ~SettingsVariable() { before_ ? setenv(kName, before_->c_str(), 1) : unsetenv(kName); }

 private:
  static constexpr const char *kName = "ZOREVA_SETTINGS";
  std::optional<std::string> before_;
};

struct UsageCase {
  std::vector<std::string> arguments;
  std::string says;  // what standard error says, besides where to find help
};
void PrintTo(const UsageCase &usage, std::ostream *out) {
  *out << testing::PrintToString(usage.arguments);
}

class UsageErrorTest : public testing::TestWithParam<UsageCase> {};

TEST_P(UsageErrorTest, IsNamedWithTheNearestValidNameAndExitsTwo) {
  const SettingsVariable unset(nullptr);
  const CompanionRun run = RunInProcess(GetParam().arguments);
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.out, "");
  EXPECT_NE(run.err.find(GetParam().says), std::string::npos) << run.err;
  // One line that says what is wrong, one where to find help.
  EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 2) << run.err;
  EXPECT_TRUE(run.err.ends_with(" --help for more.\n")) << run.err;
}

INSTANTIATE_TEST_SUITE_P(
    Mistakes, UsageErrorTest,
    testing::Values(
        UsageCase{{"aply", "x.conf"},
                  "zoreva-scheme: there is no command \"aply\"; did you mean apply?"},
        UsageCase{{"chek"}, "there is no command \"chek\"; did you mean check?"},
        UsageCase{{"help"}, "there is no command \"help\"; did you mean --help?"},
        UsageCase{{"paint"}, "there is no command \"paint\"; the commands are apply, export"},
        UsageCase{{"--vresion"},
                  "zoreva-scheme: there is no option --vresion; did you mean --version?"},
        UsageCase{{"--settings", "f.ini"},
                  "no option --settings before a command; name a command first"},
        UsageCase{{}, "zoreva-scheme: name a command: apply, export"},
        UsageCase{{"apply", "x.conf", "--setings", "f.ini"},
                  "zoreva-scheme apply: there is no option --setings; did you mean --settings?"},
        UsageCase{{"apply", "x.conf", "--settings", "f.ini", "--dryrun"},
                  "did you mean --dry-run?"},
        UsageCase{{"check", "x.conf", "--min-contrat", "7"}, "did you mean --min-contrast?"},
        UsageCase{{"convert", "x.conf", "--to", "kitty", "--ouptut", "y"},
                  "did you mean --output?"},
        UsageCase{{"show", "--loud"}, "zoreva-scheme show: there is no option --loud"},
        UsageCase{{"show", "-x"}, "zoreva-scheme show: there is no option -x"},
        UsageCase{{"apply", "x.conf"},
                  "--settings FILE is missing (and ZOREVA_SETTINGS is not set)"},
        UsageCase{{"apply", "--settings", "f.ini"}, "zoreva-scheme apply: SCHEME is missing"},
        UsageCase{{"convert", "x.conf"}, "zoreva-scheme convert: --to FORMAT is missing"},
        UsageCase{{"convert", "x.conf", "--to"}, "--to needs a value (--to FORMAT)"},
        UsageCase{{"convert", "x.conf", "-o", "--to", "kitty"}, "-o needs a value (--output OUT)"},
        UsageCase{{"show", "a.conf", "b.conf"}, "\"b.conf\" is one argument too many"},
        UsageCase{{"export", "--to", "kitty", "stray"}, "takes no SCHEME or other file; \"stray\""},
        UsageCase{{"apply", "x", "--settings", "a", "--settings", "b"},
                  "--settings is given twice"}));

TEST(FormatNameTest, AnUnknownFormatIsNamedWithTheNearestOne) {
  const std::filesystem::path folder = TestFolder();
  const std::string scheme = (folder / "reference.conf").string();
  WriteBytes(scheme, ReferenceKittyText());
  const CompanionRun typo = RunInProcess({"convert", scheme, "--to", "kity"});
  EXPECT_EQ(typo.status, 2);
  EXPECT_NE(typo.err.find("no format is called \"kity\"; did you mean kitty? The formats are "),
            std::string::npos)
      << typo.err;
  const CompanionRun far = RunInProcess({"show", scheme, "--from", "paint"});
  EXPECT_EQ(far.status, 2);
  EXPECT_NE(far.err.find("no format is called \"paint\"; the formats are "), std::string::npos)
      << far.err;
}

// Options that mean nothing beside another are refused before anything is read or written.
class IgnoredOptionTest : public testing::TestWithParam<UsageCase> {};

TEST_P(IgnoredOptionTest, IsRefusedAndNothingIsWritten) {
  const std::filesystem::path folder = TestFolder();
  const std::string settings = (folder / "veldra.ini").string();
  const std::string scheme = (folder / "reference.conf").string();
  WriteBytes(scheme, ReferenceKittyText());
  ASSERT_EQ(RunInProcess({"apply", scheme, "--settings", settings, "--create"}).status, 0);
  const std::string before = ReadBytes(settings);
  std::vector<std::string> arguments = GetParam().arguments;
  for (std::string &argument : arguments) {
    if (argument == "S") argument = settings;
    if (argument == "SCHEME") argument = scheme;
    if (argument == "OUT") argument = (folder / "out.conf").string();
  }
  const CompanionRun run = RunInProcess(arguments);
  EXPECT_EQ(run.status, 2);
  EXPECT_NE(run.err.find(GetParam().says), std::string::npos) << run.err;
  EXPECT_EQ(ReadBytes(settings), before);
  EXPECT_FALSE(std::filesystem::exists(folder / "out.conf"));
}

INSTANTIATE_TEST_SUITE_P(
    Uses, IgnoredOptionTest,
    testing::Values(
        UsageCase{{"show", "--settings", "S", "--name", "x"},
                  "zoreva-scheme show: --name has no use with --settings; leave it out"},
        UsageCase{{"show", "--from", "kitty", "--settings", "S"},
                  "--from has no use with --settings"},
        UsageCase{{"check", "--settings", "S", "--name", "x"}, "--name has no use with --settings"},
        UsageCase{{"fix", "--settings", "S", "-o", "OUT"}, "-o has no use with --settings"},
        UsageCase{{"fix", "--settings", "S", "--to", "kitty"}, "--to has no use with --settings"},
        UsageCase{{"show", "SCHEME", "--settings", "S"},
                  "give either SCHEME or --settings FILE, not both"},
        UsageCase{{"fix", "SCHEME", "--settings", "S"}, "give either SCHEME or --settings FILE"}));

TEST(SettingsVariableTest, NamesTheSettingsFileWhereNeitherSchemeNorSettingsIsGiven) {
  const std::filesystem::path folder = TestFolder();
  const std::string scheme = (folder / "reference.conf").string();
  const std::string settings = (folder / "veldra.ini").string();
  const std::string other = (folder / "other.ini").string();
  WriteBytes(scheme, ReferenceKittyText());
  const SettingsVariable variable(settings.c_str());

  ASSERT_EQ(RunInProcess({"apply", scheme, "--create"}).status, 0);
  EXPECT_NE(ReadBytes(settings).find("Kolor15=50265853"), std::string::npos);
  const CompanionRun saved = RunInProcess({"show"});
  EXPECT_EQ(saved.status, 0) << saved.err;
  EXPECT_EQ(saved.out, RunInProcess({"show", "--settings", settings}).out);
  EXPECT_EQ(RunInProcess({"export", "--to", "kitty"}).out,
            RunInProcess({"export", "--settings", settings, "--to", "kitty"}).out);
  EXPECT_EQ(RunInProcess({"check"}).out, RunInProcess({"check", "--settings", settings}).out);

  // A scheme or --settings on the command line goes before the variable.
  std::string changed = ReferenceKittyText();
  ASSERT_NE(changed.find("#2e86c1"), std::string::npos);
  changed.replace(changed.find("#2e86c1"), 7, "#123456");
  WriteBytes(scheme, changed);
  const CompanionRun shown = RunInProcess({"show", scheme});
  EXPECT_EQ(shown.status, 0) << shown.err;
  EXPECT_NE(shown.out, saved.out);
  ASSERT_EQ(RunInProcess({"apply", scheme, "--settings", other, "--create"}).status, 0);
  EXPECT_TRUE(std::filesystem::exists(other));
  EXPECT_EQ(RunInProcess({"show"}).out, saved.out);
}

// "NAME=value zoreva-scheme apply x" as the words after the program's name, with the
// variable set for the run.
std::vector<std::string> Words(std::string_view line, std::optional<std::string> &variable) {
  std::vector<std::string> words;
  for (std::size_t start = 0; start < line.size();) {
    const std::size_t end = std::min(line.find(' ', start), line.size());
    words.emplace_back(line.substr(start, end - start));
    start = end + 1;
  }
  if (!words.empty() && words.front().starts_with("ZOREVA_SETTINGS=")) {
    variable = words.front().substr(words.front().find('=') + 1);
    words.erase(words.begin());
  }
  if (!words.empty() && words.front() == "zoreva-scheme") words.erase(words.begin());
  return words;
}

bool EndsWithSentence(const std::string &text) {
  return !text.empty() && (text.back() == '.' || text.back() == '?');
}

TEST(CommandHelpTest, EveryCommandReadsInSentencesAndEndsWithExamplesThatRun) {
  for (const Command *command : Commands()) {
    SCOPED_TRACE(command->name);
    std::ostringstream out, err;
    Console console{out, err};
    CommandContext context{console};
    CLI::App app;
    CLI::App *own = app.add_subcommand(std::string(command->name), std::string(command->summary));
    command->define(*own, context);
    EXPECT_TRUE(EndsWithSentence(std::string(command->summary))) << command->summary;
    for (const CLI::Option *option : own->get_options())
      if (option != own->get_help_ptr()) {
        EXPECT_TRUE(EndsWithSentence(option->get_description()))
            << option->get_name() << ": " << option->get_description();
      }

    const CompanionRun help = RunInProcess({std::string(command->name), "--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.out.rfind("Usage: zoreva-scheme " + std::string(command->name) + " ", 0), 0u)
        << help.out;
    const std::size_t examples = help.out.rfind("\nExamples:\n");
    ASSERT_NE(examples, std::string::npos) << help.out;
    std::vector<std::string> lines;
    for (std::size_t start = examples + 11; start < help.out.size();) {
      const std::size_t end = help.out.find('\n', start);
      lines.push_back(help.out.substr(start, end - start));
      start = end + 1;
    }
    EXPECT_GE(lines.size(), 2u);
    EXPECT_LE(lines.size(), 3u);

    // Each example, run in a folder that holds the files examples name, is no usage error.
    const std::filesystem::path folder = TestFolder();
    WriteBytes(folder / "dusk.itermcolors",
               ReadBytes(std::filesystem::path(ZOREVA_SCHEME_FIXTURES) / "itermcolors" /
                         "reference.itermcolors"));
    const std::filesystem::path before = std::filesystem::current_path();
    std::filesystem::current_path(folder);
    ASSERT_EQ(
        RunInProcess({"apply", "dusk.itermcolors", "--settings", "veldra.ini", "--create"}).status,
        0);
    for (const std::string &line : lines) {
      SCOPED_TRACE(line);
      EXPECT_TRUE(line.starts_with("  zoreva-scheme " + std::string(command->name) + " ") ||
                  line.starts_with("  ZOREVA_SETTINGS="));
      std::optional<std::string> variable;
      const std::vector<std::string> words = Words(line.substr(2), variable);
      EXPECT_EQ(words.front(), command->name);
      const SettingsVariable set(variable ? variable->c_str() : nullptr);
      const CompanionRun run = RunInProcess(words);
      EXPECT_EQ(run.err.find("--help for more"), std::string::npos) << run.err;
      EXPECT_TRUE(run.status == 0 || run.status == 1) << run.err;
    }
    std::filesystem::current_path(before);
  }
}

TEST(CommandHelpTest, TheProgramsHelpListsEveryCommandWithItsSentence) {
  const CompanionRun help = RunInProcess({"--help"});
  EXPECT_EQ(help.status, 0);
  for (const Command *command : Commands())
    EXPECT_NE(help.out.find("  " + std::string(command->name) +
                            std::string(24 - 2 - command->name.size(), ' ') +
                            std::string(command->summary.substr(0, 20))),
              std::string::npos)
        << command->name << '\n'
        << help.out;
  EXPECT_NE(help.out.find("\nExamples:\n  zoreva-scheme "), std::string::npos) << help.out;
}

// The runs a user makes every day throw no exception: in a program linked statically the
// first one registers every unwind table and costs more than the run.
TEST(NoExceptionTest, OnVersionHelpUsageErrorsRefusedSchemesAndAConvert) {
  const std::filesystem::path folder = TestFolder();
  const std::string kitty = (folder / "broken.conf").string();
  const std::string json = (folder / "broken.json").string();
  const std::string good = (folder / "reference.conf").string();
  WriteBytes(kitty, "color0 #10111\n");
  WriteBytes(json, "{\"schemes\": [{\"name\": \"x\", \"black\": \"#101112\",,}]}\n");
  WriteBytes(good, ReferenceKittyText());
  const SettingsVariable unset(nullptr);
  std::vector<std::vector<std::string>> runs = {
      {"--version"},
      {"--help"},
      {"aply"},
      {"apply", good, "--setings", "x"},
      {"apply", good},
      {"show", "--settings", "x.ini", "--name", "y"},
      {"convert", kitty, "--to", "kitty"},
      {"convert", json, "--to", "kitty"},
      {"convert", json, "--from", "windows-terminal", "--to", "kitty"},
      {"check", kitty},
      {"show", (folder / "absent.conf").string()},
      {"convert", good, "--to", "windows-terminal", "-o", (folder / "out.json").string()},
      {"show", good}};
  for (const Command *command : Commands()) runs.push_back({std::string(command->name), "--help"});
  for (const std::vector<std::string> &arguments : runs) {
    const long before = ExceptionsThrown();
    const CompanionRun run = RunInProcess(arguments);
    EXPECT_EQ(ExceptionsThrown(), before) << testing::PrintToString(arguments) << '\n' << run.err;
  }
  // The counter counts: a throw the test makes itself is seen.
  const long before = ExceptionsThrown();
  try {
    throw std::runtime_error("counted");
  } catch (const std::exception &) {
  }
  EXPECT_EQ(ExceptionsThrown(), before + 1);
}

}  // namespace

}  // namespace zoreva
