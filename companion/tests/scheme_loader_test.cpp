// The one loader every command reads its schemes through: standard input, --name, the
// includes it follows and the bounds on them, and the gallery on top of it.
#include "companion/scheme_loader.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <nlohmann/json.hpp>
#include <sstream>

#include "common/visible_text.h"
#include "companion_run.h"
#include "scheme/colour_set.h"
#include "scheme/formats.h"

namespace zoreva {

namespace {

namespace fs = std::filesystem;

// The current folder for one test, put back at its end.
class InFolder {
 public:
  explicit InFolder(const fs::path &folder) : before_(fs::current_path()) {
    fs::current_path(folder);
  }
  ~InFolder() { fs::current_path(before_); }

 private:
  fs::path before_;
};

// A Windows Terminal file of schemes with these names, each all one grey.
std::string SchemeList(const std::vector<std::string> &names) {
  nlohmann::json list = nlohmann::json::array();
  const char *keys[] = {"black",       "red",          "green",       "yellow",
                        "blue",        "purple",       "cyan",        "white",
                        "brightBlack", "brightRed",    "brightGreen", "brightYellow",
                        "brightBlue",  "brightPurple", "brightCyan",  "brightWhite"};
  for (std::size_t i = 0; i < names.size(); ++i) {
    nlohmann::json scheme = {{"name", names[i]}};
    for (const char *key : keys) scheme[key] = i % 2 ? "#dddddd" : "#222222";
    list.push_back(scheme);
  }
  return list.dump(1);
}

std::vector<std::string> Lines(const std::string &text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

nlohmann::json GalleryData(const fs::path &page) {
  const std::string html = ReadBytes(page);
  const std::string start = "application/json\">";
  const std::size_t from = html.find(start) + start.size();
  return nlohmann::json::parse(html.substr(from, html.find("</script>", from) - from));
}

}  // namespace

// Every command that reads a scheme takes "-" as standard input, even where a file named "-"
// is in the current folder (fix once read that file instead).
TEST(SchemeLoaderTest, EveryCommandReadsDashAsStandardInputNeverAFileOfThatName) {
  const fs::path folder = TestFolder();
  const InFolder here(folder);
  WriteBytes(folder / "-", "no scheme at all: color4 #abcdef\n");  // a decoy that does not read
  const std::vector<std::vector<std::string>> commands = {
      {"show", "-"},
      {"check", "-", "--min-contrast", "1"},
      {"fix", "-", "--dry-run"},
      {"preview", "-"},
      {"convert", "-", "--to", "kitty"},
      {"apply", "-", "--settings", "veldra.ini", "--create"},
  };
  for (const std::vector<std::string> &command : commands) {
    SCOPED_TRACE(command.front());
    const CompanionRun run = RunWithInput(command, ReferenceKittyText());
    EXPECT_LE(run.status, 1) << run.err;
    EXPECT_EQ(run.err.find("abcdef"), std::string::npos) << run.err;
    EXPECT_EQ(run.out.find("abcdef"), std::string::npos) << run.out;
  }
  EXPECT_NE(ReadBytes(folder / "veldra.ini").find("Kolor1=46237230"), std::string::npos);
  // Named twice, standard input is read once and gives the same scheme both times.
  const CompanionRun twice =
      RunWithInput({"check", "-", "-", "--min-contrast", "1"}, ReferenceKittyText());
  EXPECT_LE(twice.status, 1) << twice.err;
  EXPECT_NE(twice.out.find("   1  "), std::string::npos) << twice.out;
  EXPECT_NE(twice.out.find("   2  "), std::string::npos) << twice.out;
}

TEST(SchemeLoaderTest, NameMatchesInAnyCaseAndAMissOrNoNameSuggestsAFewNamesOnePerLine) {
  const fs::path folder = TestFolder();
  std::vector<std::string> names;
  for (int i = 0; i < 155; ++i) names.push_back("Scheme number " + std::to_string(i));
  names.push_back("Dracula");
  const std::string file = (folder / "schemes.json").string();
  WriteBytes(file, SchemeList(names));

  const CompanionRun dracula = RunInProcess({"show", file, "--name", "dracula"});
  EXPECT_EQ(dracula.status, 0) << dracula.err;
  EXPECT_NE(dracula.out.find("#dddddd"), std::string::npos) << dracula.out;

  struct Case {
    std::vector<std::string> arguments;
    std::string first, nearest;  // the first line and the first name suggested
  };
  const Case cases[] = {
      {{"show", file, "--name", "draculla"}, "no scheme is named \"draculla\"", "  \"Dracula\""},
      {{"show", file}, "it holds 156 schemes; pick one with --name", "  \"Scheme number 0\""},
      {{"apply", file, "--name", "Scheme number 1000", "--settings", "v.ini", "--create"},
       "no scheme is named",
       "  \"Scheme number 100\""},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.arguments.back());
    const CompanionRun run = RunInProcess(c.arguments);
    EXPECT_EQ(run.status, 2);
    const std::vector<std::string> lines = Lines(run.err);
    ASSERT_GE(lines.size(), 2u) << run.err;
    EXPECT_NE(lines[0].find(c.first), std::string::npos) << run.err;
    EXPECT_EQ(lines[1], c.nearest) << run.err;
    EXPECT_LE(lines.size(), 7u) << run.err;
    for (std::size_t i = 1; i < lines.size(); ++i) EXPECT_LE(lines[i].size(), 60u) << lines[i];
  }
  // Two names that differ only in case: neither is guessed.
  WriteBytes(file, SchemeList({"Dusk", "DUSK"}));
  EXPECT_EQ(RunInProcess({"show", file, "--name", "DUSK"}).status, 0);
  const CompanionRun both = RunInProcess({"show", file, "--name", "dusk"});
  EXPECT_EQ(both.status, 2);
  EXPECT_NE(both.err.find("in different cases"), std::string::npos) << both.err;
}

// A kitty.conf that only includes its theme gives the theme's card, with the notes of what it
// passed over on the card; --from is taken, and a path that is not there is an error.
TEST(GalleryLoadingTest, IncludesAreFollowedNotesShownAndAMissingPathIsAnError) {
  const fs::path folder = TestFolder();
  WriteBytes(folder / "theme.conf", ReferenceKittyText());
  WriteBytes(folder / "kitty.conf", "include theme.conf\ninclude gone.conf\n");
  WriteBytes(folder / "plain.txt", ReferenceKittyText());
  const fs::path page = folder / "gallery.html";
  const CompanionRun run =
      RunInProcess({"gallery", (folder / "kitty.conf").string(), (folder / "plain.txt").string(),
                    "--from", "kitty", "-o", page.string()});
  ASSERT_EQ(run.status, 0) << run.err;
  const nlohmann::json data = GalleryData(page);
  ASSERT_EQ(data["schemes"].size(), 2u) << run.err;
  const nlohmann::json &card = data["schemes"][0];
  EXPECT_EQ(card["s"][0][0], (folder / "kitty.conf").string());
  EXPECT_NE(card["k"].dump().find("2e86c1"), std::string::npos);  // the host's blue
  ASSERT_EQ(card["o"].size(), 1u);
  EXPECT_NE(card["o"][0].get<std::string>().find("gone.conf"), std::string::npos);
  EXPECT_EQ(data["problems"].size(), 0u);

  // A problem is one line that names the file once, with its notes.
  WriteBytes(folder / "kitty.conf", "include gone.conf\n");
  const CompanionRun broken =
      RunInProcess({"gallery", (folder / "kitty.conf").string(), "-o", page.string()});
  ASSERT_EQ(broken.status, 0) << broken.err;
  const nlohmann::json problem = GalleryData(page)["problems"][0];
  const std::string message = problem["message"];
  EXPECT_EQ(message.find((folder / "kitty.conf").string()), 0u) << message;
  EXPECT_EQ(message.find("kitty.conf", 1 + message.find("kitty.conf")), std::string::npos)
      << message;
  EXPECT_EQ(problem["notes"].size(), 1u);

  fs::remove(page);
  const CompanionRun missing = RunInProcess({"gallery", (folder / "theme.conf").string(),
                                             (folder / "nowhere").string(), "-o", page.string()});
  EXPECT_EQ(missing.status, 2);
  EXPECT_EQ(missing.err, (folder / "nowhere").string() + ": no such file or folder\n");
  EXPECT_FALSE(fs::exists(page));
}

// Includes that are no regular file would wait for bytes that never come; they are passed
// over with a note.
TEST(IncludeTest, AFifoOrStandardInputIsPassedOverWithANote) {
  const fs::path folder = TestFolder();
  ASSERT_EQ(mkfifo((folder / "fifo.conf").c_str(), 0600), 0);
  WriteBytes(folder / "theme.conf", ReferenceKittyText());
  for (const std::string &include : {(folder / "fifo.conf").string(), std::string("/dev/stdin")}) {
    SCOPED_TRACE(include);
    WriteBytes(folder / "kitty.conf", "include theme.conf\ninclude " + include + "\n");
    const CompanionRun run = RunInProcess({"show", (folder / "kitty.conf").string()});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.err.find("not a regular file"), std::string::npos) << run.err;
  }
}

// Includes are bounded in total for one scheme: files that each include the next ten times,
// or one large file included again and again, are refused with the chain that got there.
TEST(IncludeTest, TheFilesAndBytesOneSchemeReadsAreBoundedAndThePassingChainNamed) {
  const fs::path folder = TestFolder();
  for (int level = 0; level < 6; ++level) {
    std::string text;
    for (int i = 0; i < 10; ++i) text += "include level" + std::to_string(level + 1) + ".conf\n";
    WriteBytes(folder / ("level" + std::to_string(level) + ".conf"), text);
  }
  WriteBytes(folder / "level6.conf", ReferenceKittyText());
  const std::string large(3u << 20, '#');
  WriteBytes(folder / "large.conf", large);
  std::string again;
  for (int i = 0; i < 300; ++i) again += "include large.conf\n";
  WriteBytes(folder / "again.conf", again);

  struct Case {
    std::string file, chain;
  };
  const Case cases[] = {
      {"level0.conf", "level0.conf includes " + (folder / "level1.conf").string() + " includes "},
      {"again.conf", "again.conf includes " + (folder / "large.conf").string()},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.file);
    const CompanionRun run = RunInProcess({"show", (folder / c.file).string()});
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.err.find("its includes read more than"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find(c.chain), std::string::npos) << run.err;
  }
}

// Every option that names a file to write takes "-" as standard output: the result is there,
// any report is on standard error, and no file named "-" is ever made.
TEST(OutputTargetTest, DashIsStandardOutputForEveryOptionThatNamesAFile) {
  const fs::path folder = TestFolder();
  const InFolder here(folder);
  WriteBytes(folder / "scheme.conf", ReferenceKittyText());
  WriteBytes(folder / "veldra.ini", "[ZorOruru]\nKolor0=0\n");
  struct Case {
    std::vector<std::string> arguments;
    std::string holds;  // what standard output holds from its start
  };
  const Case cases[] = {
      {{"convert", "scheme.conf", "--to", "kitty", "-o", "-"}, "# 16 terminal colours"},
      {{"export", "--settings", "veldra.ini", "--to", "windows-terminal", "-o", "-"}, "{"},
      {{"fix", "scheme.conf", "-o", "-"}, "# 16 terminal colours"},
      {{"check", "scheme.conf", "--svg", "-"}, "<svg"},
      {{"show", "scheme.conf", "--svg", "-"}, "<svg"},
      {{"preview", "scheme.conf", "--svg", "-"}, "<svg"},
      {{"gallery", "scheme.conf", "-o", "-"}, "<!DOCTYPE html>"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.arguments.front());
    const CompanionRun run = RunInProcess(c.arguments);
    EXPECT_LE(run.status, 1) << run.err;
    EXPECT_LT(run.out.find(c.holds), 40u) << run.out.substr(0, 200);
    EXPECT_FALSE(fs::exists(folder / "-"));
  }
  // The settings file is a file, never standard input or output.
  for (const std::vector<std::string> &command :
       {std::vector<std::string>{"apply", "scheme.conf", "--settings", "-", "--create"},
        {"undo", "--settings=-"},
        {"fix", "--settings", "-"}}) {
    SCOPED_TRACE(command.front());
    const CompanionRun run = RunInProcess(command);
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.err.find("for a file named -, write ./-"), std::string::npos) << run.err;
    EXPECT_FALSE(fs::exists(folder / "-"));
  }
  setenv("ZOREVA_SETTINGS", "-", 1);
  const CompanionRun fromEnvironment = RunInProcess({"undo"});
  unsetenv("ZOREVA_SETTINGS");
  EXPECT_EQ(fromEnvironment.status, 2);
  EXPECT_NE(fromEnvironment.err.find("ZOREVA_SETTINGS names a settings file"), std::string::npos)
      << fromEnvironment.err;
}

// Texts that come from files reach the terminal with their control characters made visible.
TEST(VisibleTextTest, ControlCharactersFromFilesAreShownNeverSent) {
  struct Case {
    std::string text, shown;
  };
  const Case cases[] = {
      {"plain words", "plain words"},
      {"\x1b[2J\x1b]0;PWNED\x07", "\\x1b[2J\\x1b]0;PWNED\\x07"},
      {"a\rb\nc\x7f", "a\\x0db\\x0ac\\x7f"},
      {"\xc2\x9b"
       "31m",
       "\\u009b31m"},              // the one-character CSI of the C1 controls
      {"\xff\xfe", "\\xff\\xfe"},  // no UTF-8
      {"Zażółć", "Zażółć"},
  };
  for (const Case &c : cases) EXPECT_EQ(VisibleText(c.text), c.shown) << c.shown;

  const fs::path folder = TestFolder();
  const std::string evil = (folder / "evil.conf").string();
  WriteBytes(evil, "include \x1b]0;gone\x07.conf\ncolor0 \x1b[2J\x1b]0;PWNED\x07\n");
  const fs::path page = folder / "g.html";
  for (const std::vector<std::string> &command :
       {std::vector<std::string>{"show", evil}, {"gallery", evil, "-o", page.string()}}) {
    SCOPED_TRACE(command.front());
    const CompanionRun run = RunInProcess(command);
    EXPECT_NE(run.err.find("\\x1b[2J\\x1b]0;PWNED\\x07"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("\\x1b]0;gone\\x07.conf"), std::string::npos) << run.err;
    EXPECT_EQ(run.err.find_first_of("\x1b\x07"), std::string::npos) << run.err;
  }
}

// The gallery follows a link only to a file inside the folder it walks, and names what it
// passes over: a link out of the folder or to nothing, a folder it cannot read.
TEST(GalleryLoadingTest, LinksOutOfTheFolderAndFoldersItCannotReadAreNamedAndPassedOver) {
  // A folder that nobody may reach, outside the test runner's own temporary folders.
  const fs::path folder = fs::path("/tmp") / ("zoreva-walk-" + std::to_string(getpid())),
                 schemes = folder / "schemes", out = folder / "out";
  fs::remove_all(folder);
  fs::create_directories(schemes / "closed");
  fs::permissions(folder, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                              fs::perms::others_read | fs::perms::others_exec);
  fs::create_directories(out);
  fs::permissions(out, fs::perms::all);
  WriteBytes(schemes / "good.conf", ReferenceKittyText());
  WriteBytes(schemes / "closed" / "hidden-away.conf", ReferenceKittyText());
  WriteBytes(folder / "outside.conf", "color0 not-a-colour\n");
  fs::create_symlink(schemes / "good.conf", schemes / "inside-link.conf");
  fs::create_symlink(folder / "outside.conf", schemes / "outside-link.conf");
  fs::create_symlink(schemes / "nowhere.conf", schemes / "dangling.conf");
  fs::permissions(schemes / "closed", fs::perms::none);
  const fs::path page = out / "g.html";
  // Root reads any folder: the gallery runs as nobody then.
  const CompanionRun run = RunAsUnprivileged({"gallery", schemes.string(), "-o", page.string()});
  fs::permissions(schemes / "closed", fs::perms::owner_all);
  ASSERT_EQ(run.status, 0) << run.err;
  const nlohmann::json data = GalleryData(page);
  EXPECT_EQ(data["schemes"].size(), 2u);  // good.conf and the link to it
  std::vector<std::string> problems;
  for (const nlohmann::json &problem : data["problems"]) problems.push_back(problem["message"]);
  ASSERT_EQ(problems.size(), 3u) << run.err;
  EXPECT_EQ(problems[0],
            (schemes / "closed").string() + ": the folder cannot be read: Permission denied");
  EXPECT_EQ(problems[1],
            (schemes / "dangling.conf").string() + ": a link to nothing there; passed over");
  EXPECT_EQ(problems[2], (schemes / "outside-link.conf").string() +
                             ": a link out of the folder walked; passed over");
  EXPECT_EQ(run.err.find("not-a-colour"), std::string::npos) << run.err;
  fs::remove_all(folder);
}

// What cannot be read is named for what it is: a closed standard input, one that is a folder,
// a file the system will not open (a socket); and the system's name for standard output is
// standard output, a pipe too.
TEST(SchemeLoaderTest, StandardStreamsAndFilesThatCannotBeOpenedAreNamedForWhatTheyAre) {
  const fs::path folder = TestFolder();
  const std::string scheme = (folder / "scheme.conf").string();
  WriteBytes(scheme, ReferenceKittyText());
  struct Case {
    std::string arguments, output;
  };
  const Case cases[] = {
      {"show - <&-", "<stdin>: it is closed\n"},
      {"show - < '" + folder.string() + "'", "<stdin>: it is a folder, not a file\n"},
  };
  for (const Case &c : cases) {
    const ProgramRun run = RunProgram(c.arguments);
    EXPECT_EQ(run.status, 2) << c.arguments;
    EXPECT_EQ(run.output, c.output) << c.arguments;
  }
  const ProgramRun piped = RunProgram("convert '" + scheme + "' --to kitty -o /dev/stdout | cat");
  EXPECT_NE(piped.output.find("color4 #2e86c1\n"), std::string::npos) << piped.output;

  // A socket's path is short (108 bytes at most): bound in the test's folder by its name.
  const InFolder here(folder);
  const int socketFile = socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strcpy(address.sun_path, "socket.conf");
  ASSERT_EQ(bind(socketFile, reinterpret_cast<sockaddr *>(&address), sizeof address), 0);
  const CompanionRun unopened = RunInProcess({"show", "socket.conf"});
  close(socketFile);
  EXPECT_EQ(unopened.status, 2);
  EXPECT_EQ(unopened.err, "socket.conf: cannot be opened for reading: No such device or address\n");
}

TEST(IncludeTest, AVariableInAnIncludeIsNamedNeverItsValue) {
  const fs::path folder = TestFolder();
  setenv("ZOREVA_TEST_THEMES", (folder / "very-secret").c_str(), 1);
  WriteBytes(folder / "kitty.conf",
             "include ${ZOREVA_TEST_THEMES}/dusk.conf\n" + ReferenceKittyText());
  const CompanionRun run = RunInProcess({"show", (folder / "kitty.conf").string()});
  unsetenv("ZOREVA_TEST_THEMES");
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.err.find("${ZOREVA_TEST_THEMES}/dusk.conf"), std::string::npos) << run.err;
  EXPECT_EQ(run.err.find("very-secret"), std::string::npos) << run.err;
}

// A file of thousands of schemes is read on every processor: each scheme still has its own
// colours, notes and errors with their lines, in the file's order.
TEST(GalleryLoadingTest, AFileOfThousandsOfSchemesGivesEachItsOwnColoursNotesAndErrors) {
  const fs::path folder = TestFolder();
  constexpr std::size_t kSchemes = 3000;
  std::vector<std::string> names;
  for (std::size_t i = 0; i < kSchemes; ++i) names.push_back("Scheme " + std::to_string(i));
  nlohmann::json list = nlohmann::json::parse(SchemeList(names));
  for (std::size_t i = 0; i < kSchemes; ++i)
    list[i]["red"] = ToHex(Rgb{0, 0, static_cast<std::uint8_t>(i % 256)});
  list[7]["orange"] = "#ff8000";  // a colour the terminal does not read: a note
  list[1500]["blue"] = "blue";    // not #rrggbb: that scheme's error
  list[2999] = 42;                // no object
  const std::string text = list.dump(1);
  ASSERT_GT(text.size(), 256u * 1024) << "large enough for the formats' tests to run at once";
  WriteBytes(folder / "many.json", text);
  std::ostringstream out, err;
  Console console{out, err};
  const Result<LoadedFile> file =
      LoadSchemeFile({(folder / "many.json").string(), "", ""}, console);
  ASSERT_TRUE(file.ok());
  ASSERT_EQ(file->format->name, "windows-terminal");
  ASSERT_EQ(file->schemes.size(), kSchemes);
  std::size_t notes = 0;
  for (std::size_t i = 0; i < kSchemes; ++i) {
    const LoadedScheme &one = file->schemes[i];
    SCOPED_TRACE(i);
    notes += one.notes.size();
    if (i == 1500 || i == 2999) {
      ASSERT_FALSE(one.scheme.ok());
      const std::string message = one.scheme.error().Text();
      EXPECT_NE(message.find(i == 1500 ? "\"blue\" must be" : "must be a JSON object"),
                std::string::npos)
          << message;
      continue;
    }
    ASSERT_TRUE(one.scheme.ok()) << one.scheme.error().Text();
    EXPECT_EQ(one.pick, names[i]);
    EXPECT_EQ(one.scheme->name, names[i]);
    EXPECT_EQ(one.scheme->set.colours[HostIndexOfAnsiIndex(1)].blue, i % 256);
  }
  ASSERT_EQ(notes, 1u);
  EXPECT_NE(file->schemes[7].notes[0].find("\"orange\""), std::string::npos);
}

}  // namespace zoreva
