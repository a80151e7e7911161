// The companion's figures: one convert from start to exit beside a trivial program that
// reads the same file (the floor of starting a process and reading), how fast each format
// reads in-process, preview beside show, and the gallery of 600 schemes: its size and the
// time to write it. Prints "name: value" lines, each budget's floor beside its figure.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "scheme/formats.h"
#include "scheme/tests/colour_set_samples.h"

using namespace zoreva;

extern char **environ;

namespace {

using Clock = std::chrono::steady_clock;

double Milliseconds(Clock::duration duration) {
  return std::chrono::duration<double, std::milli>(duration).count();
}

// The median time of running the program to its exit.
double MedianRunMilliseconds(const std::vector<std::string> &command, int runs) {
  std::vector<char *> argv;
  for (const std::string &part : command) argv.push_back(const_cast<char *>(part.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t quiet;  // the children's output goes nowhere
  posix_spawn_file_actions_init(&quiet);
  posix_spawn_file_actions_addopen(&quiet, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  std::vector<double> times;
  for (int i = 0; i < runs; ++i) {
    const Clock::time_point start = Clock::now();
    pid_t child = 0;
    int status = -1;
    if (posix_spawn(&child, argv[0], &quiet, nullptr, argv.data(), environ) == 0)
      waitpid(child, &status, 0);
    if (status == -1 || !WIFEXITED(status) || WEXITSTATUS(status) != 0) break;
    times.push_back(Milliseconds(Clock::now() - start));
  }
  posix_spawn_file_actions_destroy(&quiet);
  if (times.size() != static_cast<std::size_t>(runs)) return -1;  // a run failed
  std::sort(times.begin(), times.end());
  return times[times.size() / 2];
}

std::string ReadAll(const std::filesystem::path &path) {
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), {}};
}

// preview start to exit beside show on the same file.
void PreviewFigures(const std::filesystem::path &scheme) {
  constexpr int kRuns = 41;
  const double show =
      MedianRunMilliseconds({ZOREVA_SCHEME_PROGRAM, "show", scheme.string()}, kRuns);
  const double preview =
      MedianRunMilliseconds({ZOREVA_SCHEME_PROGRAM, "preview", scheme.string()}, kRuns);
  std::printf("companion_show_ms: %.3f\n", show);
  std::printf("companion_preview_ms: %.3f\n", preview);
  std::printf("companion_preview_to_show_ratio: %.2f (budget 1.50)\n", preview / show);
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
  const double write = MedianRunMilliseconds(
      {ZOREVA_SCHEME_PROGRAM, "gallery", (folder / "schemes").string(), "-o", page.string()},
      kRuns);
  MedianRunMilliseconds(
      {ZOREVA_SCHEME_PROGRAM, "gallery", (folder / "none").string(), "-o", empty.string()}, 1);
  const double fixed = static_cast<double>(std::filesystem::file_size(empty));
  const double perScheme =
      (static_cast<double>(std::filesystem::file_size(page)) - fixed) / kSchemes;
  std::printf("gallery_600_schemes_write_ms: %.1f (budget 1000)\n", write);
  std::printf("gallery_page_fixed_kb: %.1f (budget 200)\n", fixed / 1024);
  std::printf("gallery_page_bytes_per_scheme: %.0f (budget 1024)\n", perScheme);
  std::filesystem::remove_all(folder);
}

}  // namespace

int main() {
  const std::filesystem::path fixtures = ZOREVA_SCHEME_FIXTURES;
  const std::filesystem::path output = std::filesystem::temp_directory_path() / "zoreva-bench.conf";

  // The convert: the first of these formats whose reference is there, into kitty.
  for (const char *format : {"itermcolors", "windows-terminal", "kitty"}) {
    std::filesystem::path scheme;
    if (std::filesystem::is_directory(fixtures / format))
      for (const auto &entry : std::filesystem::directory_iterator(fixtures / format))
        if (entry.path().stem() == "reference") scheme = entry.path();
    if (scheme.empty()) continue;
    constexpr int kRuns = 41;  // each figure is the median run
    const double convert = MedianRunMilliseconds(
        {ZOREVA_SCHEME_PROGRAM, "convert", scheme.string(), "--to", "kitty", "-o", output.string()},
        kRuns);
    const double floor = MedianRunMilliseconds({ZOREVA_READ_FLOOR_PROGRAM, scheme.string()}, kRuns);
    // The program's own start and exit, without a file: what every run pays.
    const double version = MedianRunMilliseconds({ZOREVA_SCHEME_PROGRAM, "--version"}, kRuns);
    std::string name = format;
    std::replace(name.begin(), name.end(), '-', '_');
    std::printf("companion_convert_%s_to_kitty_ms: %.3f\n", name.c_str(), convert);
    std::printf("companion_convert_floor_ms: %.3f\n", floor);
    std::printf("companion_version_ms: %.3f\n", version);
    std::printf("companion_convert_ratio: %.2f\n", convert / floor);
    break;
  }
  std::filesystem::remove(output);

  // In-process reads: each format's reference fixture (or its first fixture), read again
  // and again for a fifth of a second.
  for (const SchemeFormat *format : SchemeFormats()) {
    const std::filesystem::path folder = fixtures / std::string(format->name);
    if (!std::filesystem::is_directory(folder)) continue;
    std::vector<std::filesystem::path> files;
    for (const auto &entry : std::filesystem::directory_iterator(folder))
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
    std::printf("companion_read_%s_files_per_s: %.0f\n", name.c_str(), reads / seconds);
    std::printf("companion_read_%s_mb_per_s: %.1f\n", name.c_str(),
                reads * static_cast<double>(bytes.size()) / seconds / 1e6);
  }
  PreviewFigures(fixtures / "kitty" / "reference.conf");
  GalleryFigures();
  return 0;
}
