// preview and gallery run in-process: the screens with the failing pairs each draws, the
// picture, what they refuse; the gallery's cards, colours, commands and unread files.
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <nlohmann/json.hpp>
#include <pugixml.hpp>
#include <sstream>

#include "common/text.h"
#include "companion_run.h"
#include "scheme/colour_vision.h"
#include "scheme/formats.h"

namespace zoreva {

namespace {

// A washed-out scheme: many of the host's pairs are too faint, the dialog's buttons among them.
std::string FaintKittyText() {
  const char *colours[] = {"#1c1f24", "#8a3b3b", "#3f6b45", "#8c7a3a", "#2b3f6b", "#6b3f66",
                           "#3f6b6b", "#8f9499", "#5a5f66", "#b0605a", "#6f9a70", "#b8a860",
                           "#5a70a0", "#9a6f98", "#6f9a9a", "#b4b8bd"};
  std::string text;
  for (int i = 0; i < 16; ++i) text += "color" + std::to_string(i) + " " + colours[i] + "\n";
  return text;
}

std::string Between(const std::string &text, const std::string &from, const std::string &to) {
  const std::size_t start = text.find(from);
  if (start == std::string::npos) return "";
  const std::size_t end = text.find(to, start + from.size());
  return text.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

// A UTF-8 text character by character.
std::vector<std::string> Characters(const std::string &text) {
  std::vector<std::string> characters;
  for (unsigned char byte : text)
    if ((byte & 0xC0) == 0x80)
      characters.back() += static_cast<char>(byte);
    else
      characters.emplace_back(1, static_cast<char>(byte));
  return characters;
}

// A file of several schemes, each of one colour throughout.
std::string SchemesFileOf(const std::vector<std::pair<std::string, std::string>> &schemes) {
  std::string file = "[";
  for (const auto &[name, colour] : schemes) {
    file += std::string(file.size() > 1 ? ", " : "") + "{\"name\": \"" + name + "\"";
    for (const char *key : {"black", "red", "green", "yellow", "blue", "purple", "cyan", "white",
                            "brightBlack", "brightRed", "brightGreen", "brightYellow", "brightBlue",
                            "brightPurple", "brightCyan", "brightWhite"})
      file += std::string(", \"") + key + "\": \"" + colour + "\"";
    file += "}";
  }
  return file + "]";
}

// The gallery page's data, from its data element.
nlohmann::json PageData(const std::string &html) {
  const std::string start = "application/json\">";
  return nlohmann::json::parse(Between(html, start, "</script>").substr(start.size()));
}

// The page's looks, as it lists them.
constexpr int kAsItself = 0, kAnsi = 1, kHostReady = 2;

// A card's look, or the one it is the same as.
const nlohmann::json &Look(const nlohmann::json &card, int look) {
  const nlohmann::json &given = card["k"][look];
  return given.contains("=") ? card["k"][given["="].get<int>()] : given;
}

// A card's look's 16 colours: its own, or the first look's with those that differ or moved.
std::vector<std::string> LookColours(const nlohmann::json &card, int look) {
  const nlohmann::json *given = &Look(card, look);
  const nlohmann::json *full = given;
  for (const nlohmann::json &other : card["k"])
    if (!full->contains("c") && other.is_object() && other.contains("c")) full = &other;
  std::vector<std::string> colours;
  for (int i = 0; i < 16; ++i)
    colours.push_back("#" + (*full)["c"].get<std::string>().substr(6 * i, 6));
  for (const char *changes : {"d", "m"})  // the few that differ, or the colours a fix moved
    if (!given->contains("c") && given->contains(changes))
      for (const nlohmann::json &changed : (*given)[changes])
        colours[changed[0].get<int>()] = "#" + changed[1].get<std::string>();
  return colours;
}

}  // namespace

TEST(PreviewTest, ShowsEachScreenWithTheFailingPairsOfItsOwnPartsUnderIt) {
  const std::filesystem::path folder = TestFolder();
  WriteBytes(folder / "faint.conf", FaintKittyText());
  const CompanionRun run = RunInProcess({"preview", (folder / "faint.conf").string()});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out.find('\x1b'), std::string::npos);  // no colour without a terminal
  const std::string main = Between(run.out, "\nmain screen\n", "\npalette editor");
  const std::string editor = Between(run.out, "\npalette editor", "\nmessage box\n");
  const std::string message = Between(run.out, "\nmessage box\n", "\nnotice\n");
  const std::string notice = Between(run.out, "\nnotice\n", "\nEvery judged pair");
  EXPECT_NE(main.find("VELDRA - text-mode host"), std::string::npos) << run.out;
  EXPECT_NE(editor.find("Modyfikacja kolorów"), std::string::npos) << run.out;
  EXPECT_NE(editor.find("below here:  4 red           on  7 light grey"), std::string::npos);
  EXPECT_NE(message.find("STOP!!!"), std::string::npos);
  EXPECT_NE(notice.find("Esc show it next time"), std::string::npos);
  // Under each screen only the uses of its own parts.
  for (const auto &[screen, foreign] : {std::pair{main, "dialog: frame"},
                                        {editor, "message box:"},
                                        {message, "notice box:"},
                                        {notice, "dialog: frame"}})
    EXPECT_EQ(screen.find(std::string("below here: ") + foreign), std::string::npos) << screen;
  // The colours in a terminal: the desktop in the host's colour 1, the ANSI blue.
  const CompanionRun coloured = RunInProcess({"preview", (folder / "faint.conf").string()}, true);
  EXPECT_NE(coloured.out.find("\x1b[38;2;180;184;189;48;2;43;63;107m"), std::string::npos);
}

// A scheme with its own background, text, selection and cursor colours shows the host's
// screens twice: as the ANSI mapping places its 16, and as apply --roles places its own.
TEST(PreviewTest, ASchemeWithItsOwnColoursForTheScreensPartsIsShownBothWays) {
  const std::filesystem::path folder = TestFolder();
  WriteBytes(folder / "ember.conf", FaintKittyText() +
                                        "background #1a1410\nforeground #e8d8c0\n"
                                        "selection_background #504030\ncursor #ffcc66\n");
  const CompanionRun run = RunInProcess({"preview", (folder / "ember.conf").string()}, true);
  ASSERT_EQ(run.status, 0) << run.err;
  const std::string itself =
      Between(run.out, "\nas itself (apply SCHEME --roles)\n", "\nANSI colours (apply SCHEME)\n");
  ASSERT_FALSE(itself.empty()) << run.out;
  for (const char *placed : {"its background #1a1410 as host colour 1 (blue)",
                             "its foreground #e8d8c0 as host colour 15 (white)",
                             "its selection background #504030 as host colour 8 (dark grey)",
                             "its cursor #ffcc66 as host colour 14 (yellow)"})
    EXPECT_NE(itself.find(placed), std::string::npos) << placed << "\n" << itself;
  // The desktop: the scheme's text on its background, there and not in the ANSI look.
  const std::string desktop = "\x1b[38;2;232;216;192;48;2;26;20;16m";
  EXPECT_NE(itself.find(desktop), std::string::npos);
  const std::string ansi = Between(run.out, "\nANSI colours (apply SCHEME)\n", "\nhost-ready");
  ASSERT_FALSE(ansi.empty()) << run.out;
  EXPECT_EQ(ansi.find(desktop), std::string::npos);
}

TEST(PreviewTest, SvgHoldsTheEmulatorsPictureOfEachScreenAndTheFailingPairs) {
  const std::filesystem::path folder = TestFolder();
  WriteBytes(folder / "faint.conf", FaintKittyText());
  const std::string svg = (folder / "preview.svg").string();
  const CompanionRun run =
      RunInProcess({"preview", (folder / "faint.conf").string(), "--svg", svg, "--look", "ansi"});
  ASSERT_EQ(run.status, 0) << run.err;
  pugi::xml_document document;
  ASSERT_TRUE(document.load_file(svg.c_str())) << ReadBytes(svg);
  const pugi::xml_node root = document.child("svg");
  int screens = 0;
  std::string words;
  for (pugi::xml_node placed : root.children("g")) screens += bool(placed.child("svg"));
  for (pugi::xml_node text : root.children("text")) words += std::string(text.text().get()) + "\n";
  EXPECT_EQ(screens, 4);
  EXPECT_NE(words.find("dialog: a button's edge"), std::string::npos) << words;
  EXPECT_NE(ReadBytes(svg).find("fill=\"#2B3F6B\""), std::string::npos);  // the desktop
}

// --screen and --look pick what is shown; the host-ready look shows the fix's moves and its
// command; every list line fits the terminal's width (COLUMNS), broken at spaces only.
TEST(PreviewTest, ScreenAndLookPickWhatIsShownAndTheListsFitTheTerminal) {
  const std::filesystem::path folder = TestFolder();
  WriteBytes(folder / "faint.conf", FaintKittyText() + "background #1a1410\n");
  const std::string scheme = (folder / "faint.conf").string();
  const ProgramRun run = RunProgram(
      "preview '" + scheme + "' --screen editor --screen notice --look host-ready", "COLUMNS=60");
  ASSERT_EQ(run.status, 0) << run.output;
  EXPECT_NE(run.output.find("\nhost-ready (apply SCHEME --roles --fix)\n"), std::string::npos)
      << run.output;
  for (const char *absent : {"\nas itself", "\nANSI colours", "\nmain screen\n", "\nmessage box\n"})
    EXPECT_EQ(run.output.find(absent), std::string::npos) << absent;
  EXPECT_NE(run.output.find("\npalette editor"), std::string::npos);
  EXPECT_NE(run.output.find("\nnotice\n"), std::string::npos);
  // The moves are fix's own: the same lines as fix --dry-run prints of the colours as itself,
  // as apply --roles writes them.
  const std::string settings = (folder / "veldra.ini").string();
  ASSERT_EQ(
      RunProgram("apply '" + scheme + "' --roles --create --settings '" + settings + "'").status,
      0);
  const ProgramRun fixed = RunProgram("fix --settings '" + settings + "' --dry-run");
  std::istringstream moves(fixed.output);
  int moved = 0;
  for (std::string line; std::getline(moves, line);)
    if (line.find(" -> #") != std::string::npos && line.find("dE") != std::string::npos) {
      ++moved;
      EXPECT_NE(run.output.find("\n  " + line + "\n"), std::string::npos) << line << run.output;
    }
  EXPECT_GT(moved, 0) << fixed.output;
  // Outside the screens, no line is wider than 60 but a word that long alone (the file's
  // path), and a broken line broke at a space.
  std::istringstream lines(run.output);
  bool inScreen = false;
  int screenLines = 0;
  for (std::string line; std::getline(lines, line);) {
    if (line == "palette editor (colour 1, blue, selected)" || line == "notice") {
      inScreen = true, screenLines = 0;
      continue;
    }
    if (inScreen && ++screenLines <= 25) continue;
    inScreen = false;
    std::size_t columns = 0;
    for (unsigned char byte : line) columns += (byte & 0xC0) != 0x80;
    if (TrimBlanks(line).find(' ') != std::string::npos) {
      EXPECT_LE(columns, 60u) << line;
    }
    if (line.starts_with("      ")) {
      EXPECT_NE(line[6], ' ') << line;  // a continuation
    }
  }
  EXPECT_NE(run.output.find("\n      "), std::string::npos) << "no list line was wrapped";
}

// With --cvd the screens are painted and judged as seen: the desktop in the colour the matrix
// gives, the verdict of those colours.
TEST(PreviewTest, ColourVisionPaintsAndJudgesTheScreensAsSeen) {
  const std::filesystem::path folder = TestFolder();
  WriteBytes(folder / "faint.conf", FaintKittyText());
  const std::string scheme = (folder / "faint.conf").string();
  const CompanionRun seen = RunInProcess(
      {"preview", scheme, "--look", "ansi", "--screen", "main", "--cvd", "tritanopia"}, true);
  ASSERT_EQ(seen.status, 0) << seen.err;
  EXPECT_NE(seen.out.find(", as seen with tritanopia\n"), std::string::npos) << seen.out;
  // The ANSI blue #2b3f6b as a tritanope sees it, by the published matrix on linear sRGB.
  const Rgb desktop = SimulateColourVision(Rgb{0x2b, 0x3f, 0x6b}, ColourVision::kTritanopia);
  EXPECT_NE(seen.out.find(";48;2;" + std::to_string(desktop.red) + ";" +
                          std::to_string(desktop.green) + ";" + std::to_string(desktop.blue) + "m"),
            std::string::npos);
  const CompanionRun usual =
      RunInProcess({"preview", scheme, "--look", "ansi", "--screen", "main"});
  EXPECT_NE(Between(seen.out, "shortfall ", "\n"), Between(usual.out, "shortfall ", "\n"));
  for (const auto &[option, value] :
       {std::pair{"--cvd", "achromatopsia"}, {"--screen", "menu"}, {"--look", "sepia"}}) {
    const CompanionRun refused = RunInProcess({"preview", scheme, option, value});
    EXPECT_EQ(refused.status, 2) << option;
    EXPECT_NE(refused.err.find(value), std::string::npos) << refused.err;
  }
}

TEST(PreviewTest, RefusesWhatItCannotShowWithStatusTwo) {
  const std::filesystem::path folder = TestFolder();
  WriteBytes(folder / "faint.conf", FaintKittyText());
  const std::string scheme = (folder / "faint.conf").string();
  const struct {
    std::vector<std::string> arguments;
    std::string error;
  } cases[] = {
      {{"preview"}, "give either SCHEME or --settings FILE"},
      {{"preview", scheme, "--min-contrast", "30"}, "--min-contrast"},
      {{"preview", (folder / "none.conf").string()}, "no such file"},
      {{"preview", scheme, "--svg", (folder / "no" / "p.svg").string()}, "does not exist"},
  };
  for (const auto &c : cases) {
    const CompanionRun run = RunInProcess(c.arguments);
    EXPECT_EQ(run.status, 2) << c.arguments.back();
    EXPECT_NE(run.err.find(c.error), std::string::npos) << run.err;
  }
}

TEST(GalleryTest, OneCardPerSchemeWithItsColoursAndCommandAndTheUnreadFilesNamed) {
  if (!FindSchemeFormat("windows-terminal")) GTEST_SKIP() << "windows-terminal is not built in";
  const std::filesystem::path folder = TestFolder(), schemes = folder / "schemes";
  std::filesystem::create_directories(schemes / "deeper");
  std::filesystem::create_directories(schemes / ".git");
  WriteBytes(schemes / "it's faint.conf", FaintKittyText() + "background #1a1410\n");
  WriteBytes(schemes / "deeper" / "reference.conf", ReferenceKittyText());
  WriteBytes(schemes / ".git" / "hidden.conf", ReferenceKittyText());
  WriteBytes(schemes / "broken.json", "{\"name\": ");
  WriteBytes(schemes / "README.md", "# not a scheme\n");
  WriteBytes(schemes / "pair.json", SchemesFileOf({{"Two Of", "#222222"}, {"One Of", "#dddddd"}}));
  const std::string page = (folder / "gallery.html").string();
  const CompanionRun run = RunInProcess({"gallery", schemes.string(), "-o", page});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.err.find("broken.json"), std::string::npos) << run.err;

  const std::string html = ReadBytes(page);
  for (const char *outside : {"src=", "href=", "url(", "@import"})
    EXPECT_EQ(html.find(outside), std::string::npos) << outside;
  const nlohmann::json data = PageData(html);
  ASSERT_EQ(data["schemes"].size(), 4u);
  const nlohmann::json &faint = data["schemes"][0], &reference = data["schemes"][2];
  // One card for each scheme of the file of two, each command picking its own.
  for (const auto &[card, name, colour] :
       {std::tuple{1, "One Of", "#dddddd"}, std::tuple{3, "Two Of", "#222222"}}) {
    EXPECT_EQ(data["schemes"][card]["n"], name);
    EXPECT_EQ(data["schemes"][card]["s"][0][1],
              "zoreva-scheme apply " + (schemes / "pair.json").string() + " '--name=" + name + "'");
    EXPECT_EQ(LookColours(data["schemes"][card], kAnsi)[0], colour);
  }
  EXPECT_EQ(faint["n"], "it's faint");
  EXPECT_EQ(reference["s"][0][0], (schemes / "deeper" / "reference.conf").string());
  EXPECT_EQ(faint["s"][0][1], "zoreva-scheme apply '" + schemes.string() + "/it'\\''s faint.conf'");
  // Colours in host order: the ANSI blue (#2b3f6b) is the host's colour 1; as itself, the
  // scheme's background is, and its command places it.
  EXPECT_EQ(LookColours(faint, kAnsi)[1], "#2b3f6b");
  EXPECT_EQ(LookColours(faint, kAsItself)[1], "#1a1410");
  EXPECT_EQ(faint["r"], 1);
  EXPECT_EQ(faint["k"][kAsItself]["a"], "--roles");
  EXPECT_FALSE(faint["k"][kAnsi].contains("a"));
  // A scheme of no role colours: as itself is its 16, the same look as ANSI.
  EXPECT_EQ(reference["r"], 0);
  EXPECT_EQ(LookColours(reference, kAsItself), LookColours(reference, kAnsi));
  EXPECT_GT(Look(faint, kAnsi)["r"][1], Look(reference, kAnsi)["r"][1]);
  // The editor as the page draws it: the description with the look's own cells, which hold
  // the selected colour's components.
  std::vector<std::string> editor = Characters(data["screens"][1]["text"]);
  ASSERT_EQ(editor.size(), 2000u);
  for (const nlohmann::json &run : faint["k"][kAnsi]["x"]) {
    ASSERT_EQ(run[0], 1);
    const std::vector<std::string> text = Characters(run[2]);
    std::copy(text.begin(), text.end(), editor.begin() + run[1].get<std::size_t>());
  }
  std::string drawn;
  for (const std::string &character : editor) drawn += character;
  for (const char *field : {"    43 ", "    63 ", "   107 "})
    EXPECT_NE(drawn.find(field), std::string::npos) << field;
  ASSERT_EQ(data["problems"].size(), 1u);
  EXPECT_EQ(data["problems"][0]["file"], (schemes / "broken.json").string());
  EXPECT_EQ(data["filesWithoutSchemes"], 1);  // README.md; the hidden folder is not walked
  ASSERT_EQ(data["screens"].size(), 4u);
  for (const nlohmann::json &screen : data["screens"])
    EXPECT_EQ(screen["ink"].get<std::string>().size(), 4000u);
}

// The same scheme published as a kitty file, a Windows Terminal scheme and an alacritty file is
// one card that lists the three; the same name with other colours is a card of its own.
TEST(GalleryTest, OneSchemeInThreeFormatsIsOneCardListingEveryFile) {
  for (const char *format : {"windows-terminal", "alacritty"})
    if (!FindSchemeFormat(format)) GTEST_SKIP() << format << " is not built in";
  const std::filesystem::path folder = TestFolder(), schemes = folder / "schemes";
  std::filesystem::create_directories(schemes / "other");
  WriteBytes(schemes / "harbor.conf", "## name: Harbor\n" + FaintKittyText());
  for (const auto &[format, file] :
       {std::pair{"windows-terminal", "harbor.json"}, {"alacritty", "Harbor.toml"}})
    ASSERT_EQ(RunInProcess({"convert", (schemes / "harbor.conf").string(), "--to", format, "-o",
                            (schemes / file).string()})
                  .status,
              0);
  WriteBytes(schemes / "other" / "harbor.conf", "## name: Harbor\n" + ReferenceKittyText());
  const std::string page = (folder / "gallery.html").string();
  const CompanionRun run = RunInProcess({"gallery", schemes.string(), "-o", page});
  ASSERT_EQ(run.status, 0) << run.err;
  const nlohmann::json data = PageData(ReadBytes(page));
  ASSERT_EQ(data["schemes"].size(), 2u) << data["schemes"].dump();
  std::vector<std::string> files;
  for (const nlohmann::json &source : data["schemes"][0]["s"]) files.push_back(source[0]);
  std::sort(files.begin(), files.end());
  EXPECT_EQ(files, (std::vector<std::string>{(schemes / "Harbor.toml").string(),
                                             (schemes / "harbor.conf").string(),
                                             (schemes / "harbor.json").string()}));
  EXPECT_EQ(data["schemes"][1]["s"].size(), 1u);
  for (const nlohmann::json &card : data["schemes"]) EXPECT_EQ(card["n"], "Harbor");
}

// Names and file names that would be markup stay text: the data holds no "<" at all, so no
// name ends its element or opens a comment or a script there, and the one script that may run
// is the page's own, named by its hash.
TEST(GalleryTest, NamesThatLookLikeMarkupStayTextAndOnlyThePagesOwnScriptMayRun) {
  const std::filesystem::path folder = TestFolder(), schemes = folder / "schemes";
  const std::vector<std::string> names = {"<!--<script>", "</script><script>alert(1)</script>",
                                          "<img src=x onerror=alert(1)>", "a </SCRIPT b"};
  std::filesystem::create_directories(schemes);
  for (std::size_t i = 0; i < names.size(); ++i)
    WriteBytes(schemes / ("s" + std::to_string(i) + ".conf"),
               "## name: " + names[i] + "\n" + FaintKittyText());
  WriteBytes(schemes / "<!--<script>.conf", ReferenceKittyText());
  const std::string page = (folder / "gallery.html").string();
  ASSERT_EQ(RunInProcess({"gallery", schemes.string(), "-o", page}).status, 0);
  const std::string html = ReadBytes(page);
  const std::string start = "<script id=\"gallery-data\" type=\"application/json\">";
  const std::size_t from = html.find(start) + start.size(), to = html.find("</script>", from);
  const std::string json = html.substr(from, to - from);
  EXPECT_EQ(json.find('<'), std::string::npos) << json.substr(0, 400);
  const nlohmann::json data = nlohmann::json::parse(json);
  std::vector<std::string> read;
  for (const nlohmann::json &card : data["schemes"]) read.push_back(card["n"]);
  std::vector<std::string> wanted = names;
  wanted.push_back("<!--<script>");  // the file's stem
  std::sort(read.begin(), read.end());
  std::sort(wanted.begin(), wanted.end());
  EXPECT_EQ(read, wanted);
  const std::string policy = Between(html, "script-src", ";");
  EXPECT_EQ(policy.find("unsafe-inline"), std::string::npos) << policy;
  EXPECT_NE(policy.find("'sha256-"), std::string::npos) << policy;
}

// The copied command names each file as the shell then passes it: absolute paths, a name that
// looks like an option joined to --name, bytes that are not UTF-8 quoted so that bash passes
// those very bytes, and --create while the settings file does not exist.
TEST(GalleryTest, CopiedCommandsNameTheRealFilesAsTheShellPassesThem) {
  const std::filesystem::path folder = TestFolder(), schemes = folder / "schemes";
  std::filesystem::create_directories(schemes);
  const std::string latin1 = "caf\xe9 dark.conf";  // é in ISO 8859-1: not UTF-8
  WriteBytes(schemes / latin1, ReferenceKittyText());
  WriteBytes(schemes / "pair.json",
             SchemesFileOf({{"--dry-run", "#222222"}, {"plain", "#dddddd"}}));
  WriteBytes(folder / "there.ini", "[ZorOruru]\n");
  const std::string page = (folder / "gallery.html").string();
  const auto commands = [&](const std::string &settings) {
    EXPECT_EQ(
        RunInProcess({"gallery", schemes.string(), "-o", page, "--settings", settings}).status, 0);
    std::map<std::string, std::string> byName;
    const nlohmann::json data = PageData(ReadBytes(page));
    for (const nlohmann::json &card : data["schemes"])
      byName[card["n"]] = card["s"][0][1].get<std::string>() + data["settings"].get<std::string>();
    return byName;
  };
  const std::string there = (folder / "there.ini").string(),
                    absent = (folder / "absent.ini").string();
  std::map<std::string, std::string> copied = commands(there);
  EXPECT_EQ(copied["--dry-run"], "zoreva-scheme apply " + (schemes / "pair.json").string() +
                                     " --name=--dry-run --settings " + there);
  EXPECT_EQ(copied["plain"], "zoreva-scheme apply " + (schemes / "pair.json").string() +
                                 " --name=plain --settings " + there);
  copied = commands(absent);
  EXPECT_EQ(copied["plain"], "zoreva-scheme apply " + (schemes / "pair.json").string() +
                                 " --name=plain --settings " + absent + " --create");
  // The file that is not UTF-8, through bash: the word it passes is the file's own name.
  const std::string quoted = copied["caf\xef\xbf\xbd dark"];
  ASSERT_TRUE(quoted.starts_with("zoreva-scheme apply $'")) << quoted;
  const std::string word = quoted.substr(20, quoted.find(" --settings") - 20);
  WriteBytes(folder / "echo.sh", "printf %s " + word + " >" + (folder / "word").string());
  ASSERT_EQ(std::system(("bash " + (folder / "echo.sh").string()).c_str()), 0);
  EXPECT_EQ(ReadBytes(folder / "word"), (schemes / latin1).string());
}

// Over many files, a progress bar on standard error when it is a terminal, gone at the end;
// then one over the cards' looks, which take most of the time.
TEST(GalleryTest, ManyFilesAndTheirLooksShowAProgressBarOnATerminalOnly) {
  const std::filesystem::path folder = TestFolder();
  for (int i = 0; i < 150; ++i)
    WriteBytes(folder / ("scheme-" + std::to_string(i) + ".conf"), ReferenceKittyText());
  const std::vector<std::string> gallery = {"gallery", folder.string(), "-o",
                                            (folder / "g.html").string()};
  const CompanionRun terminal = RunInProcess(gallery, false, true);
  ASSERT_EQ(terminal.status, 0) << terminal.err;
  EXPECT_EQ(terminal.err.rfind("\r[", 0), 0u) << terminal.err;
  EXPECT_NE(terminal.err.find("] 0/150 files"), std::string::npos) << terminal.err;
  const std::size_t looks = terminal.err.find("] 0/600 looks");
  EXPECT_GT(looks, terminal.err.find("] 150/150 files")) << terminal.err;
  EXPECT_NE(terminal.err.find("] 600/600 looks", looks), std::string::npos) << terminal.err;
  EXPECT_TRUE(terminal.err.ends_with("\r\x1b[K")) << terminal.err;
  EXPECT_EQ(RunInProcess(gallery).err, "");
}

}  // namespace zoreva
