// The companion's figures. First its start: each everyday run of zoreva-scheme from start
// to exit, measured in interleaved rounds beside `cat` of the same scheme file and beside a
// static C program that reads it (the floors of starting a process and reading a file),
// each figure the median of its rounds, with its ratios to both floors; and the stripped
// program's size. The programs run are installed copies, and the program as the linker
// wrote it is measured beside them ("as_linked"). Then how fast each format reads in-process,
// preview beside show, and the gallery of 600 schemes: its size and the time to write it. Prints
// "name: value" lines, each budget's floor beside its figure.
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <nlohmann/json.hpp>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "companion/gallery_page.h"
#include "companion/scheme_loader.h"
#include "companion/scheme_looks.h"
#include "scheme/fix.h"
#include "scheme/formats.h"
#include "scheme/host_roles.h"
#include "scheme/judged_pairs.h"
#include "scheme/oklab.h"
#include "scheme/tests/colour_set_samples.h"
#include "scheme/twin.h"

using namespace zoreva;

extern char **environ;

namespace {

using Clock = std::chrono::steady_clock;

double Milliseconds(Clock::duration duration) {
  return std::chrono::duration<double, std::milli>(duration).count();
}

struct Run {
  std::string name;
  std::vector<std::string> command;
  int status = 0;  // the exit status the run must end with
  std::vector<double> times = {};
};

// One run of the program to its exit, its output going nowhere; answers its time, or a
// negative one when it did not end with the status it should. `usage`, where given, takes
// what the run used (its processor time, its peak memory).
double TimedRun(const Run &run, rusage *usage = nullptr) {
  std::vector<char *> argv;
  for (const std::string &part : run.command) argv.push_back(const_cast<char *>(part.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t quiet;
  posix_spawn_file_actions_init(&quiet);
  posix_spawn_file_actions_addopen(&quiet, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&quiet, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  const Clock::time_point start = Clock::now();
  pid_t child = 0;
  int status = -1;
  rusage used{};
  if (posix_spawnp(&child, argv[0], &quiet, nullptr, argv.data(), environ) == 0)
    wait4(child, &status, 0, &used);
  const double time = Milliseconds(Clock::now() - start);
  if (usage) *usage = used;
  posix_spawn_file_actions_destroy(&quiet);
  if (status == -1 || !WIFEXITED(status) || WEXITSTATUS(status) != run.status) return -1;
  return time;
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

std::string ReadAll(const std::filesystem::path &path) {
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), {}};
}

void WriteAll(const std::filesystem::path &path, const std::string &bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// The program's size without its symbols and debugging sections: what a user installs.
long StrippedBytes(const std::filesystem::path &program, const std::filesystem::path &copy) {
  const std::string command = "strip -o '" + copy.string() + "' '" + program.string() + "'";
  if (std::system(command.c_str()) != 0) return -1;
  std::error_code failure;
  const auto size = std::filesystem::file_size(copy, failure);
  std::filesystem::remove(copy, failure);
  return failure ? -1 : static_cast<long>(size);
}

// The median time of running the program to its exit, `runs` times in a row.
double MedianRunMilliseconds(const std::vector<std::string> &command, int runs) {
  const Run run{"", command};
  std::vector<double> times;
  for (int i = 0; i < runs; ++i) {
    const double time = TimedRun(run);
    if (time < 0) return -1;  // a run failed
    times.push_back(time);
  }
  return Median(times);
}

// Each look's own cost, in-process, one thread: every look of kSchemeLooks made for each
// scheme `rounds` times, its median and slowest time printed as `prefix`_LOOK_ms.
void LookCostFigures(const std::string &prefix, const std::vector<Scheme> &schemes, int rounds) {
  const std::span<const JudgedPair> judged = HostJudgedPairs();
  for (const LookKind &kind : kSchemeLooks) {
    std::vector<double> times;
    for (const Scheme &scheme : schemes)
      for (int round = 0; round < rounds; ++round) {
        const Clock::time_point start = Clock::now();
        const std::optional<SchemeLook> look = kind.make({scheme, judged, kWcagRule});
        times.push_back(Milliseconds(Clock::now() - start));
      }
    std::string key(kind.key);
    std::replace(key.begin(), key.end(), '-', '_');
    std::printf("%s_%s_ms: median %.3f, slowest %.3f\n", prefix.c_str(), key.c_str(), Median(times),
                *std::max_element(times.begin(), times.end()));
  }
}

// preview start to exit beside show on the same file: each figure the median run, the
// ratio the median of back-to-back runs, which a busy machine disturbs least. The whole
// preview makes every look, two of them exact searches; beside it the preview of the scheme
// as itself alone (`--look as-itself`), the like of show's work, and each look's own cost.
void PreviewFigures(const std::filesystem::path &scheme) {
  constexpr int kPairs = 41;
  std::vector<double> shows, previews, asItself, ratios, asItselfRatios;
  for (int i = 0; i < kPairs; ++i) {
    shows.push_back(MedianRunMilliseconds({ZOREVA_SCHEME_PROGRAM, "show", scheme.string()}, 1));
    previews.push_back(
        MedianRunMilliseconds({ZOREVA_SCHEME_PROGRAM, "preview", scheme.string()}, 1));
    asItself.push_back(MedianRunMilliseconds(
        {ZOREVA_SCHEME_PROGRAM, "preview", scheme.string(), "--look", "as-itself"}, 1));
    ratios.push_back(previews.back() / shows.back());
    asItselfRatios.push_back(asItself.back() / shows.back());
  }
  std::printf("companion_show_ms: %.3f\n", Median(shows));
  std::printf("companion_preview_ms: %.3f\n", Median(previews));
  std::printf("companion_preview_to_show_ratio: %.2f (budget 1.50)\n", Median(ratios));
  std::printf("companion_preview_as_itself_ms: %.3f\n", Median(asItself));
  std::printf("companion_preview_as_itself_to_show_ratio: %.2f (budget 1.50)\n",
              Median(asItselfRatios));
  const SchemeFormat *kitty = FindSchemeFormat("kitty");
  if (Result<Scheme> read = kitty->read(ReadAll(scheme), ReadRequest{scheme.string(), "", nullptr}))
    LookCostFigures("companion_preview_look", {*read}, 21);
}

// A command run from its start to its exit, `runs` times: the median time, and how many
// processors it kept busy on average (its processor time over the time it took, over all runs).
struct WholeRun {
  double milliseconds = -1, cpuSeconds = 0, processorsBusy = 0, peakMegabytes = 0;
};
WholeRun RunsOfTheWholeCommand(const std::vector<std::string> &command, int runs) {
  std::vector<double> times;
  double cpu = 0, wall = 0, peak = 0;
  for (int i = 0; i < runs; ++i) {
    rusage used{};
    const double time = TimedRun({"", command}, &used);
    if (time < 0) return {};
    times.push_back(time);
    cpu += static_cast<double>(used.ru_utime.tv_sec + used.ru_stime.tv_sec) +
           static_cast<double>(used.ru_utime.tv_usec + used.ru_stime.tv_usec) / 1e6;
    wall += time / 1000;
    peak = std::max(peak, static_cast<double>(used.ru_maxrss) / 1024);  // kilobytes on Linux
  }
  return {Median(times), cpu / runs, cpu / wall, peak};
}

void PrintProcessorsBusy(const std::string &prefix, const WholeRun &run) {
  std::printf("%s_processors_busy: %.1f of %u (processor time %.1f s a run, peak memory %.0f MB)\n",
              prefix.c_str(), run.processorsBusy, std::thread::hardware_concurrency(),
              run.cpuSeconds, run.peakMegabytes);
}

// The gallery of 600 seeded random schemes written as files in every format that writes,
// beside the gallery of none: the page's fixed part, its bytes per scheme, the time to write.
void GalleryFigures() {
  constexpr int kSchemes = 600, kRuns = 5;
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / "zoreva-gallery-bench";
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder / "schemes");
  std::filesystem::create_directories(folder / "none");
  std::vector<const SchemeFormat *> writers;
  for (const SchemeFormat *format : SchemeFormats())
    if (format->write && !format->extensions.empty() && format->name != "settings")
      writers.push_back(format);
  std::mt19937 random(20261218);
  for (int i = 0; i < kSchemes; ++i) {
    const SchemeFormat *format = writers[i % writers.size()];
    const std::string name =
        "scheme-" + std::to_string(i) + std::string(format->extensions.front());
    std::ofstream(folder / "schemes" / name, std::ios::binary)
        << format->write(Scheme{"", RandomColourSet(random), {}});
  }
  const std::filesystem::path page = folder / "gallery.html", empty = folder / "empty.html";
  const WholeRun write = RunsOfTheWholeCommand(
      {ZOREVA_SCHEME_PROGRAM, "gallery", (folder / "schemes").string(), "-o", page.string()},
      kRuns);
  MedianRunMilliseconds(
      {ZOREVA_SCHEME_PROGRAM, "gallery", (folder / "none").string(), "-o", empty.string()}, 1);
  const double fixed = static_cast<double>(std::filesystem::file_size(empty));
  const double perScheme =
      (static_cast<double>(std::filesystem::file_size(page)) - fixed) / kSchemes;
  std::printf("gallery_600_schemes_write_ms: %.1f (budget 1000)\n", write.milliseconds);
  PrintProcessorsBusy("gallery_600_schemes", write);
  // Beside the random sets, our own schemes (the readers', the fix's and the twin's fixtures),
  // whose searches end far sooner.
  const std::filesystem::path fixtures = ZOREVA_SCHEME_FIXTURES;
  const WholeRun ours = RunsOfTheWholeCommand(
      {ZOREVA_SCHEME_PROGRAM, "gallery", fixtures.string(),
       (fixtures.parent_path() / "contrast_fixtures").string(),
       (fixtures.parent_path() / "twin_fixtures").string(), "-o", page.string()},
      kRuns);
  const std::string html = ReadAll(page), start = "application/json\">";
  const std::size_t data = html.find(start) + start.size();
  const std::size_t cards =
      nlohmann::json::parse(html.substr(data, html.find("</script>", data) - data))["schemes"]
          .size();
  std::printf("gallery_of_our_%zu_schemes_ms: %.1f\n", cards, ours.milliseconds);
  PrintProcessorsBusy("gallery_of_our_schemes", ours);
  std::printf("gallery_page_fixed_kb: %.1f (budget 200)\n", fixed / 1024);
  std::printf("gallery_page_bytes_per_scheme: %.0f (budget 1024)\n", perScheme);
  std::filesystem::remove_all(folder);
}

// One lightness line of 800 steps made afresh, on 2,000 seeded random colours, one thread.
void LightnessLineFigure() {
  std::mt19937 random(20270104);
  std::uniform_int_distribution<int> component(0, 255);
  std::vector<Rgb> colours;
  for (int i = 0; i < 2000; ++i)
    colours.push_back({static_cast<std::uint8_t>(component(random)),
                       static_cast<std::uint8_t>(component(random)),
                       static_cast<std::uint8_t>(component(random))});
  std::size_t points = 0;
  const Clock::time_point start = Clock::now();
  for (Rgb colour : colours) points += LightnessLinePoints(colour).size();
  std::printf("lightness_line_us: %.1f (%.0f colours a line, mean of %zu)\n",
              Milliseconds(Clock::now() - start) * 1000 / static_cast<double>(colours.size()),
              static_cast<double>(points) / static_cast<double>(colours.size()), colours.size());
}

// Where a card's processor time goes, card by card on one thread, on schemes no look has seen
// yet in this run (so that no kept lightness line counts): the card's 16 lightness lines made
// afresh; the host-ready look and, timed again alone, its search (the rest is its problem,
// chiefly the lines of the colours it moves); the twin made after it, as the gallery does, which
// takes the fix's lines kept and makes the others: the twin less the card's lines is about its
// search. Means explain the whole gallery's processor time (cards x the mean).
void CardTimeFigures(const std::vector<Scheme> &schemes) {
  const std::span<const JudgedPair> judged = HostJudgedPairs();
  std::map<std::string, std::vector<double>> parts;
  const auto timed = [&](const std::string &part, const auto &work) {
    const Clock::time_point start = Clock::now();
    work();
    parts[part].push_back(Milliseconds(Clock::now() - start));
  };
  for (const Scheme &scheme : schemes) {
    const LookInputs inputs{scheme, judged, kWcagRule};
    const ColourSet shown = PlaceSchemeRoles(scheme).set;
    timed("lines", [&] {
      for (Rgb colour : shown.colours) LightnessLinePoints(colour);
    });
    for (const LookKind &kind : kSchemeLooks)
      timed(std::string(kind.key), [&] { kind.make(inputs); });
    const ContrastSearchProblem problem = FixProblem(shown, judged, FixRules{kWcagRule});
    timed("fix search", [&] { ContrastSearch(problem).Run(); });
  }
  const auto mean = [&](const std::string &part) {
    double total = 0;
    for (double time : parts[part]) total += time;
    return total / static_cast<double>(parts[part].size());
  };
  std::printf("gallery_card_lines_processor_ms: mean %.2f (median %.2f) for 16 lines made afresh\n",
              mean("lines"), Median(parts["lines"]));
  std::printf(
      "gallery_card_host_ready_processor_ms: mean %.2f = search %.2f (median %.2f) + the rest "
      "%.2f\n",
      mean("host-ready"), mean("fix search"), Median(parts["fix search"]),
      mean("host-ready") - mean("fix search"));
  std::printf(
      "gallery_card_twin_processor_ms: mean %.2f (median %.2f), less the card's lines %.2f\n",
      mean("twin"), Median(parts["twin"]), mean("twin") - mean("lines"));
  const double card = mean("as-itself") + mean("ansi") + mean("host-ready") + mean("twin");
  std::printf(
      "gallery_card_processor_ms: mean %.2f, the two searches about %.2f, the other two looks "
      "%.3f\n",
      card, mean("fix search") + mean("twin") - mean("lines"), mean("as-itself") + mean("ansi"));
}

// A Windows Terminal settings file of the colour sets as schemes "Scheme 0", "Scheme 1", ...
std::string SchemesFileText(const std::vector<ColourSet> &sets) {
  const char *keys[] = {"black",       "red",          "green",       "yellow",
                        "blue",        "purple",       "cyan",        "white",
                        "brightBlack", "brightRed",    "brightGreen", "brightYellow",
                        "brightBlue",  "brightPurple", "brightCyan",  "brightWhite"};
  std::string text = "{\"schemes\": [";
  for (std::size_t i = 0; i < sets.size(); ++i) {
    text += std::string(i ? ",\n" : "\n") + "{\"name\": \"Scheme " + std::to_string(i) + "\"";
    for (int key = 0; key < kColourCount; ++key)
      text += std::string(", \"") + keys[key] + "\": \"" + ToHex(sets[i].colours[key]) + "\"";
    text += "}";
  }
  return text + "\n]}\n";
}

// One Windows Terminal settings file that holds 10,000 seeded random schemes, 3.9 MB: loaded
// as the gallery loads each file it shows, parsed once for all of its schemes, not once for
// each (in-process, median of 5); then the whole gallery of it; then where a card's time goes.
// Last, a file of 200 schemes that are 10 colour sets under 200 names, whose searches the
// cards share.
void GalleryOfOneFileFigure() {
  constexpr int kSchemes = 10000, kRuns = 5;
  const std::filesystem::path file =
      std::filesystem::temp_directory_path() /
      ("zoreva-gallery-one-file-" + std::to_string(getpid()) + ".json");
  std::mt19937 random(20270103);
  std::vector<ColourSet> sets;
  for (int i = 0; i < kSchemes; ++i) sets.push_back(RandomColourSet(random));
  const std::string text = SchemesFileText(sets);
  WriteAll(file, text);
  std::vector<double> times;
  std::size_t loaded = 0;
  for (int run = 0; run < kRuns; ++run) {
    std::ostringstream out, err;
    Console console{out, err};
    const auto start = std::chrono::steady_clock::now();
    const Result<LoadedFile> schemes = LoadSchemeFile({file.string(), "", ""}, console);
    times.push_back(
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
            .count());
    loaded = schemes ? schemes->schemes.size() : 0;
  }
  std::sort(times.begin(), times.end());
  std::printf("gallery_one_file_mb: %.1f, %zu schemes loaded\n", text.size() / 1e6, loaded);
  std::printf("gallery_10000_schemes_one_file_load_ms: %.1f\n", times[kRuns / 2]);

  // The whole command, from its start to the page written, every look of every card made.
  const std::filesystem::path page = file.string() + ".html";
  const WholeRun whole =
      RunsOfTheWholeCommand({ZOREVA_SCHEME_PROGRAM, "gallery", file.string(), "-o", page}, 1);
  std::printf("gallery_10000_schemes_one_file_ms: %.1f (budget 1000)\n", whole.milliseconds);
  PrintProcessorsBusy("gallery_10000_schemes_one_file", whole);
  std::filesystem::remove(page);

  // Where a card's time goes: each look's cost on the file's first schemes, one thread; then
  // the page's writing, per card, for the cards of the first 150.
  std::ostringstream out, err;
  Console console{out, err};
  Result<LoadedFile> schemes = LoadSchemeFile({file.string(), "", ""}, console);
  if (!schemes) return;
  std::vector<Scheme> sample, unseen;
  std::vector<GalleryEntry> entries;
  for (LoadedScheme &one : schemes->schemes) {
    if (!one.scheme) continue;
    if (sample.size() < 50)
      sample.push_back(*one.scheme);
    else if (unseen.size() < 50)
      unseen.push_back(*one.scheme);
    if (entries.size() < 150) entries.push_back({*one.scheme, one.source, one.pick, {}});
  }
  LookCostFigures("gallery_card_look", sample, 1);
  CardTimeFigures(unseen);
  LightnessLineFigure();
  // The page of 10,000 cards: the first 150 cards' looks, each card again under its own name.
  GalleryContent content;
  const std::vector<GalleryScheme> made = GalleryCards(entries, kWcagRule);
  for (std::size_t i = 0; i < kSchemes; ++i) {
    content.schemes.push_back(made[i % made.size()]);
    content.schemes.back().name += " " + std::to_string(i);
  }
  std::vector<double> pageTimes;
  std::size_t pageBytes = 0;
  for (int run = 0; run < 3; ++run) {
    const Clock::time_point start = Clock::now();
    pageBytes = GalleryPage(content).size();
    pageTimes.push_back(Milliseconds(Clock::now() - start));
  }
  std::printf("gallery_page_of_10000_cards_ms: %.1f (%.1f MB, %.0f bytes a card; median of 3)\n",
              Median(pageTimes), pageBytes / 1e6, static_cast<double>(pageBytes) / kSchemes);

  std::vector<ColourSet> repeated;
  for (int i = 0; i < 200; ++i) repeated.push_back(sets[i % 10]);
  WriteAll(file, SchemesFileText(repeated));
  const WholeRun shared =
      RunsOfTheWholeCommand({ZOREVA_SCHEME_PROGRAM, "gallery", file.string(), "-o", page}, 3);
  std::printf("gallery_200_schemes_of_10_colour_sets_ms: %.1f\n", shared.milliseconds);
  std::filesystem::remove(file);
  std::filesystem::remove(page);
}

// The everyday runs of one build of the program; `label` tells builds apart in the names.
std::vector<Run> EverydayRuns(const std::string &program, const std::string &label,
                              const std::string &scheme, const std::filesystem::path &folder) {
  const std::string refusedKitty = (folder / "refused.conf").string();
  const std::string refusedJson = (folder / "refused.json").string();
  const std::string refusedYaml = (folder / "refused.yml").string();
  std::vector<Run> runs = {
      {"convert", {program, "convert", scheme, "--to", "kitty"}},
      {"convert_to_file",
       {program, "convert", scheme, "--to", "kitty", "-o", (folder / "out.conf").string()}},
      {"version", {program, "--version"}},
      {"help", {program, "--help"}},
      {"command_help", {program, "convert", "--help"}},
      {"usage_error", {program, "convert", scheme, "--to", "kitty", "--ouptut", "x"}, 2},
      {"refused_kitty", {program, "show", refusedKitty}, 2},
      {"refused_json", {program, "show", refusedJson}, 2},
      {"refused_yaml", {program, "show", "--from", "alacritty", refusedYaml}, 2},
  };
  for (Run &run : runs) run.name = label + run.name;
  return runs;
}

struct Build {
  std::string label;  // "" for the one measured against the budgets
  std::string program;
};

int StartFigures(const std::vector<Build> &builds, const std::string &floorProgram,
                 const std::filesystem::path &fixtures, const std::filesystem::path &folder) {
  const std::string scheme = (fixtures / "itermcolors" / "reference.itermcolors").string();
  std::string bad = ReadAll(fixtures / "kitty" / "reference.conf");
  bad.replace(bad.rfind('#'), 7, "#12345");  // the last colour one digit short
  WriteAll(folder / "refused.conf", bad);
  WriteAll(folder / "refused.json", "{\n  \"name\": \"dusk\",\n  \"black\": \"#101112\",,\n}\n");
  WriteAll(folder / "refused.yml", "colors:\n  primary: {background: '#101112'\n");  // no }

  std::vector<Run> runs = {{"cat", {"cat", scheme}}, {"read_floor", {floorProgram, scheme}}};
  for (const Build &build : builds)
    for (Run &run : EverydayRuns(build.program, build.label, scheme, folder)) runs.push_back(run);
  constexpr int kRounds = 301;
  std::mt19937 shuffle(20);
  std::vector<std::size_t> order(runs.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  for (int round = 0; round < kRounds; ++round) {
    std::shuffle(order.begin(), order.end(), shuffle);
    for (const std::size_t i : order) {
      const double time = TimedRun(runs[i]);
      if (time < 0) {
        std::fprintf(stderr, "companion_bench: %s did not end as it should\n",
                     runs[i].name.c_str());
        return 1;
      }
      runs[i].times.push_back(time);
    }
  }
  const double cat = Median(runs[0].times), floor = Median(runs[1].times);
  std::printf("companion_start_rounds: %d\n", kRounds);
  std::printf("companion_cat_ms: %.3f\n", cat);
  std::printf("companion_read_floor_ms: %.3f\n", floor);
  for (std::size_t i = 2; i < runs.size(); ++i) {
    const double time = Median(runs[i].times);
    std::printf("companion_%s_ms: %.3f\n", runs[i].name.c_str(), time);
    std::printf("companion_%s_x_cat: %.2f\n", runs[i].name.c_str(), time / cat);
    std::printf("companion_%s_x_read_floor: %.2f\n", runs[i].name.c_str(), time / floor);
  }
  for (const Build &build : builds)
    std::printf("companion_%sstripped_bytes: %ld\n", build.label.c_str(),
                StrippedBytes(build.program, folder / "stripped"));
  return 0;
}

struct FixRun {
  std::string name;
  ColourSet set;
};

// What one set of fixes came to: how many proved their result, of how many, and the median
// and worst time of one run of the command's work.
struct FixShare {
  int proven = 0, schemes = 0;
  double medianMs = 0, worstMs = 0;
};

// One run of `fix` of each scheme by the rule and limit, timed as the command does its work:
// the fix, and when pairs stay short the --max-change that would allow a full fix, for the
// report. The median of five runs' times per scheme when `each` is set (with its line), else
// one; the proven share and the full fixes.
FixShare FixRunFigures(const std::string &prefix, const std::vector<FixRun> &schemes,
                       const ContrastRule &rule, double maxChange, bool each) {
  const std::span<const JudgedPair> judged = HostJudgedPairs();
  FixRules rules;
  rules.contrast = rule;
  rules.maxChange = maxChange;
  std::vector<double> medians;
  int fullFixes = 0, proven = 0;
  for (const FixRun &scheme : schemes) {
    std::vector<double> times;
    FixResult fixed;
    for (int round = 0; round < (each ? 5 : 1); ++round) {
      const Clock::time_point start = Clock::now();
      fixed = FixContrast(scheme.set, judged, rules);
      if (!fixed.remaining.empty()) (void)MaxChangeForFullFix(scheme.set, judged, rules);
      times.push_back(Milliseconds(Clock::now() - start));
    }
    std::sort(times.begin(), times.end());
    medians.push_back(times[times.size() / 2]);
    fullFixes += fixed.remaining.empty();
    proven += fixed.outcome != FixOutcome::kBestWithinBudget;
    if (each)
      std::printf("%s%s: failing %zu -> %zu, shortfall %.3f, total dE %.4f, %s, %.1f ms\n",
                  prefix.c_str(), scheme.name.c_str(),
                  JudgeContrast(scheme.set, judged, rule).Failing().size(), fixed.remaining.size(),
                  fixed.totalShortfall, fixed.totalDeltaE,
                  fixed.outcome != FixOutcome::kBestWithinBudget ? "proven optimal"
                                                                 : "best found within the budget",
                  medians.back());
  }
  std::sort(medians.begin(), medians.end());
  std::printf("%sfull_fixes: %d of %zu\n%sproven_optimal: %d of %zu\n", prefix.c_str(), fullFixes,
              medians.size(), prefix.c_str(), proven, medians.size());
  std::printf("%smedian_ms: %.1f (budget 200)\n%sworst_ms: %.1f (budget 1000)\n", prefix.c_str(),
              medians[medians.size() / 2], prefix.c_str(), medians.back());
  return {proven, static_cast<int>(medians.size()), medians[medians.size() / 2], medians.back()};
}

// The fix on our own fixtures (each one's figures) and on 50 seeded random schemes, by WCAG 2
// and by APCA, with the default limit and with --max-change 1; then APCA's proven share beside
// WCAG's for each (the budget: APCA's at least WCAG's).
void FixFigures(const std::filesystem::path &folder) {
  const SchemeFormat *kitty = FindSchemeFormat("kitty");
  std::vector<std::filesystem::path> files;
  for (const auto &entry : std::filesystem::directory_iterator(folder))
    if (entry.path().extension() == ".conf") files.push_back(entry.path());
  std::sort(files.begin(), files.end());
  std::vector<FixRun> fixtures, random;
  for (const std::filesystem::path &file : files) {
    Result<Scheme> scheme = kitty->read(ReadAll(file), ReadRequest{file.string(), "", nullptr});
    if (!scheme) continue;
    std::string name = file.stem().string();
    std::replace(name.begin(), name.end(), '-', '_');
    fixtures.push_back({name, scheme->set});
  }
  std::mt19937 seeded(2027);
  for (int i = 0; i < 50; ++i)
    random.push_back({"random_" + std::to_string(i), RandomColourSet(seeded)});
  const char *kinds[] = {"fixtures", "random", "fixtures_max_change_1", "random_max_change_1"};
  std::array<std::array<FixShare, 4>, 2> shares;
  for (const ContrastRule &rule : {kWcagRule, kApcaRule}) {
    const bool apca = rule.method == ContrastMethod::kApca;
    const std::string method = apca ? "fix_apca_" : "fix_";
    shares[apca][0] = FixRunFigures(method, fixtures, rule, kDefaultMaxChange, true);
    shares[apca][1] = FixRunFigures(method + "random_", random, rule, kDefaultMaxChange, false);
    shares[apca][2] = FixRunFigures(method + "max_change_1_", fixtures, rule, 1, false);
    shares[apca][3] = FixRunFigures(method + "random_max_change_1_", random, rule, 1, false);
  }
  for (int kind = 0; kind < 4; ++kind) {
    const FixShare &wcag = shares[0][kind], &apca = shares[1][kind];
    std::printf(
        "fix_proven_%s: wcag %d of %d (median %.1f ms, worst %.1f ms), apca %d of %d (median "
        "%.1f ms, worst %.1f ms)%s\n",
        kinds[kind], wcag.proven, wcag.schemes, wcag.medianMs, wcag.worstMs, apca.proven,
        apca.schemes, apca.medianMs, apca.worstMs,
        apca.proven >= wcag.proven ? "" : " (budget: apca at least wcag, not met)");
  }
}

// The twin on our fixtures (the contrast fixtures and the authors' light and dark editions)
// and on seeded random schemes, with the host's judged pairs by WCAG 2: the share whose twin
// leaves no judged pair short or proves its least shortfall, the colours whose hue moved more
// than 5 degrees, the median and slowest time of one twin; then how close the twin of one
// edition comes to the author's other edition, the median ΔE over the colours each gives.
Scheme RandomScheme(std::mt19937 &random) {
  std::uniform_int_distribution<int> component(0, 255);
  auto colour = [&] {
    return Rgb{static_cast<std::uint8_t>(component(random)),
               static_cast<std::uint8_t>(component(random)),
               static_cast<std::uint8_t>(component(random))};
  };
  Scheme scheme;
  for (Rgb &each : scheme.set.colours) each = colour();
  scheme.roles.background = colour();
  scheme.roles.foreground = colour();
  return scheme;
}

int HueTurns(const Scheme &scheme, const TwinResult &twin) {
  int turned = 0;
  const ColourSet before = twin.shown;
  for (int i = 0; i < kColourCount; ++i) {
    const Oklch was = ToOklch(OklabOf(before.colours[i])),
                is = ToOklch(OklabOf(twin.colours.colours[i]));
    if (was.chroma <= kTwinHuelessChroma || is.chroma <= kTwinHuelessChroma) continue;
    double turn = std::fabs(was.hue - is.hue) * 180 / 3.14159265358979;
    if (turn > 180) turn = 360 - turn;
    turned += turn > kTwinHueTolerance;
  }
  (void)scheme;
  return turned;
}

std::vector<double> ColourDistances(const Scheme &one, const Scheme &other) {
  std::vector<double> distances;
  for (int i = 0; i < kColourCount; ++i)
    distances.push_back(OklabDistance(one.set.colours[i], other.set.colours[i]));
  for (int i = 0; i < kSchemeRoleCount; ++i) {
    const auto role = static_cast<SchemeRole>(i);
    if (RoleColour(one.roles, role) && RoleColour(other.roles, role))
      distances.push_back(
          OklabDistance(*RoleColour(one.roles, role), *RoleColour(other.roles, role)));
  }
  return distances;
}

void TwinFigures(const std::filesystem::path &fixtures) {
  const std::span<const JudgedPair> judged = HostJudgedPairs();
  const SchemeFormat *kitty = FindSchemeFormat("kitty");
  std::vector<Scheme> schemes;
  std::vector<std::filesystem::path> files;
  for (const char *folder : {"contrast_fixtures", "twin_fixtures"})
    for (const auto &entry : std::filesystem::directory_iterator(fixtures / folder))
      files.push_back(entry.path());
  std::sort(files.begin(), files.end());
  std::map<std::string, Scheme> editions;
  for (const std::filesystem::path &file : files)
    if (Result<Scheme> scheme =
            kitty->read(ReadAll(file), ReadRequest{file.string(), "", nullptr})) {
      schemes.push_back(*scheme);
      if (file.parent_path().filename() == "twin_fixtures")
        editions[file.stem().string()] = *scheme;
    }
  const std::size_t ours = schemes.size();
  std::mt19937 random(600);
  for (int i = 0; i < 600; ++i) schemes.push_back(RandomScheme(random));
  int readableOrProven = 0, fullyReadable = 0, turned = 0;
  std::vector<double> times;
  for (const Scheme &scheme : schemes) {
    const Clock::time_point start = Clock::now();
    const TwinResult twin = MakeTwin(scheme, judged, {});
    times.push_back(Milliseconds(Clock::now() - start));
    fullyReadable += twin.remaining.empty();
    readableOrProven += twin.remaining.empty() || twin.outcome == FixOutcome::kLeastShortfallProven;
    turned += HueTurns(scheme, twin);
  }
  std::printf("twin_schemes: %zu (%zu of ours, 600 seeded random)\n", schemes.size(), ours);
  std::printf("twin_no_pair_short: %d of %zu\n", fullyReadable, schemes.size());
  std::printf("twin_no_pair_short_or_least_shortfall_proven_percent: %.1f (budget 95)\n",
              100.0 * readableOrProven / static_cast<double>(schemes.size()));
  std::printf("twin_colours_with_hue_turned_over_5_degrees: %d (budget 0)\n", turned);
  std::printf("twin_median_ms: %.1f\n", Median(times));
  std::printf("twin_slowest_ms: %.1f (budget 1000)\n",
              *std::max_element(times.begin(), times.end()));
  // Then the same twins made to stay nearest the author's edition itself rather than the
  // plain mirror: what the host's pairs and the twin's rules alone take from it.
  // The plain mirror alone, before the search moves any colour.
  auto mirrorOf = [](const Scheme &scheme) {
    const MirrorLine line = MirrorOf(scheme);
    Scheme mirror;
    for (int i = 0; i < kColourCount; ++i)
      mirror.set.colours[i] = MirrorColour(scheme.set.colours[i], line);
    for (int i = 0; i < kSchemeRoleCount; ++i)
      if (const std::optional<Rgb> &role = RoleColour(scheme.roles, static_cast<SchemeRole>(i)))
        RoleColour(mirror.roles, static_cast<SchemeRole>(i)) = MirrorColour(*role, line);
    return mirror;
  };
  std::vector<double> all, aimed, mirrored;
  for (const auto &[name, scheme] : editions) {
    if (!name.ends_with("-dark")) continue;
    const std::string stem = name.substr(0, name.size() - 5);
    if (!editions.contains(stem + "-light")) continue;
    const Scheme &light = editions[stem + "-light"];
    const std::vector<double> fromDark = ColourDistances(MakeTwin(scheme, judged, {}).twin, light);
    const std::vector<double> fromLight = ColourDistances(MakeTwin(light, judged, {}).twin, scheme);
    std::printf("twin_%s_median_dE_dark_to_light: %.3f, light_to_dark: %.3f\n", stem.c_str(),
                Median(fromDark), Median(fromLight));
    all.insert(all.end(), fromDark.begin(), fromDark.end());
    all.insert(all.end(), fromLight.begin(), fromLight.end());
    for (const auto &[from, to] : {std::pair{&scheme, &light}, std::pair{&light, &scheme}}) {
      TwinRules rules;
      rules.aim = PlaceSchemeRoles(*to).set;
      const std::vector<double> distances =
          ColourDistances(MakeTwin(*from, judged, rules).twin, *to);
      aimed.insert(aimed.end(), distances.begin(), distances.end());
      const std::vector<double> plain = ColourDistances(mirrorOf(*from), *to);
      mirrored.insert(mirrored.end(), plain.begin(), plain.end());
    }
  }
  std::printf("twin_median_dE_against_the_authors_twin: %.3f (budget 0.10)\n", Median(all));
  std::printf("twin_plain_mirror_median_dE_against_the_authors_twin: %.3f\n", Median(mirrored));
  std::printf("twin_median_dE_against_the_authors_twin_aiming_at_it: %.3f\n", Median(aimed));
}

}  // namespace

// A copy of the program, as an installation writes it. The file the linker has just written
// starts more slowly, by about a tenth of a millisecond here: its pages sit in the page
// cache in the small pieces the linker wrote, and a start maps them one fault at a time.
std::string Installed(const std::string &program, const std::filesystem::path &folder) {
  const std::filesystem::path copy = folder / std::filesystem::path(program).filename();
  std::filesystem::copy_file(program, copy);
  return copy.string();
}

// The lines of a JSON document's values are kept in proportion to the document: a terminal's
// settings of nearly 4 MiB whose members sit under a 100 KiB name (where a path kept per
// value would grow with the name times the members) read in about the time per MiB of a
// small scheme.
static void JsonPlacesFigures() {
  const SchemeFormat *format = FindSchemeFormat("windows-terminal");
  std::string small = format->write(Scheme{"", ReferenceScheme(), {}});
  std::string wide = "{\"" + std::string(100 << 10, 'k') + "\": {";
  for (int member = 0; wide.size() < (3u << 20) + (800u << 10); ++member)
    wide += (member ? ",\"m" : "\"m") + std::to_string(member) + "\": 1";
  wide += "}, \"schemes\": [" + small + "]}";
  const auto perMiB = [format](const std::string &bytes) {
    long reads = 0;
    const Clock::time_point start = Clock::now();
    while (Clock::now() - start < std::chrono::milliseconds(200) || reads == 0) {
      if (!format->read(bytes, ReadRequest{"bench", "", nullptr}).ok()) return -1.0;
      ++reads;
    }
    return Milliseconds(Clock::now() - start) / reads /
           (static_cast<double>(bytes.size()) / (1 << 20));
  };
  const double smallRate = perMiB(small), wideRate = perMiB(wide);
  std::printf("companion_json_wide_settings_mib: %.2f\n", wide.size() / double(1 << 20));
  std::printf("companion_json_wide_settings_ms_per_mib: %.1f\n", wideRate);
  std::printf("companion_json_small_scheme_ms_per_mib: %.1f\n", smallRate);
  std::printf("companion_json_wide_to_small_per_mib_ratio: %.2f\n", wideRate / smallRate);
}

// The start figures of zoreva-scheme and of each other build named, in the same rounds.
int StartSection(const std::vector<std::string> &programs) {
  const std::filesystem::path fixtures = ZOREVA_SCHEME_FIXTURES;
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("zoreva-bench-" + std::to_string(getpid()));
  std::filesystem::create_directories(folder / "installed");
  std::vector<Build> builds = {{"", Installed(ZOREVA_SCHEME_PROGRAM, folder / "installed")},
                               {"as_linked_", ZOREVA_SCHEME_PROGRAM}};
  for (const std::string &program : programs)
    builds.push_back({std::filesystem::path(program).filename().string() + "_", program});
  const int started = StartFigures(
      builds, Installed(ZOREVA_READ_FLOOR_PROGRAM, folder / "installed"), fixtures, folder);
  std::filesystem::remove_all(folder);
  return started;
}

// In-process reads: each format's reference fixture (or its first fixture), read again and
// again for a fifth of a second; every reader's floor is 5000 files a second.
int ReadSection() {
  const std::filesystem::path fixtures = ZOREVA_SCHEME_FIXTURES;
  constexpr double kReadFloor = 5000;
  double slowest = 0;
  std::string slowestName;
  for (const SchemeFormat *format : SchemeFormats()) {
    const std::filesystem::path formatFolder = fixtures / std::string(format->name);
    if (!std::filesystem::is_directory(formatFolder)) continue;
    std::vector<std::filesystem::path> files;
    for (const auto &entry : std::filesystem::directory_iterator(formatFolder))
      if (entry.is_regular_file()) files.push_back(entry.path());
    std::sort(files.begin(), files.end(), [](const auto &a, const auto &b) {
      return (a.stem() == "reference") > (b.stem() == "reference") ||
             ((a.stem() == "reference") == (b.stem() == "reference") && a < b);
    });
    std::string bytes;
    for (const std::filesystem::path &file : files) {
      bytes = ReadAll(file);
      if (format->read(bytes, ReadRequest{file.string(), "", nullptr}).ok()) break;
      bytes.clear();
    }
    if (bytes.empty()) continue;
    long reads = 0;
    const Clock::time_point start = Clock::now();
    Clock::duration spent{};
    while (spent < std::chrono::milliseconds(200)) {
      for (int i = 0; i < 16; ++i)
        if (!format->read(bytes, ReadRequest{"bench", "", nullptr}).ok()) return 1;
      reads += 16;
      spent = Clock::now() - start;
    }
    const double seconds = Milliseconds(spent) / 1000;
    std::string name(format->name);
    std::replace(name.begin(), name.end(), '-', '_');
    std::printf("companion_read_%s_files_per_s: %.0f (floor %.0f)\n", name.c_str(), reads / seconds,
                kReadFloor);
    std::printf("companion_read_%s_mb_per_s: %.1f\n", name.c_str(),
                reads * static_cast<double>(bytes.size()) / seconds / 1e6);
    if (slowestName.empty() || reads / seconds < slowest) {
      slowest = reads / seconds;
      slowestName = name;
    }
  }
  std::printf("companion_read_slowest_files_per_s: %.0f, %s (floor %.0f)\n", slowest,
              slowestName.c_str(), kReadFloor);
  return 0;
}

struct Section {
  std::string_view name;
  int (*run)(const std::vector<std::string> &programs);
};

const Section kSections[] = {
    {"start", StartSection},
    {"reads", [](const std::vector<std::string> &) { return ReadSection(); }},
    {"json", [](const std::vector<std::string> &) { return JsonPlacesFigures(), 0; }},
    {"preview",
     [](const std::vector<std::string> &) {
       return PreviewFigures(std::filesystem::path(ZOREVA_SCHEME_FIXTURES) / "kitty" /
                             "reference.conf"),
              0;
     }},
    {"gallery", [](const std::vector<std::string> &) { return GalleryFigures(), 0; }},
    {"gallery-one-file",
     [](const std::vector<std::string> &) { return GalleryOfOneFileFigure(), 0; }},
    {"fix",
     [](const std::vector<std::string> &) { return FixFigures(ZOREVA_CONTRAST_FIXTURES), 0; }},
    {"twin",
     [](const std::vector<std::string> &) {
       return TwinFigures(std::filesystem::path(ZOREVA_CONTRAST_FIXTURES).parent_path()), 0;
     }},
};

// companion_bench [PROGRAM...]: every section, with the start figures of other builds of
// zoreva-scheme too, in the same rounds, to compare. companion_bench --only SECTION...: only
// the sections named (start, reads, json, preview, gallery, gallery-one-file, fix, twin).
int main(int argc, char **argv) {
  std::vector<std::string> programs, only;
  const bool choosing = argc > 1 && std::string_view(argv[1]) == "--only";
  for (int i = choosing ? 2 : 1; i < argc; ++i) (choosing ? only : programs).push_back(argv[i]);
  for (const std::string &name : only)
    if (std::none_of(std::begin(kSections), std::end(kSections),
                     [&](const Section &section) { return section.name == name; })) {
      std::fprintf(stderr, "companion_bench: no section \"%s\"\n", name.c_str());
      return 2;
    }
  for (const Section &section : kSections) {
    if (choosing && std::find(only.begin(), only.end(), section.name) == only.end()) continue;
    if (const int status = section.run(programs); status != 0) return status;
  }
  return 0;
}
