// gallery PATH... [-o FILE.html] [--settings FILE] [--method M] [--min-contrast R]: one HTML
// page with a card for every scheme in the files and folders given (folders walked), each
// showing the host's screens in the scheme's looks, their readability and the apply command
// to copy.
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <system_error>

#include "common/text.h"
#include "common/visible_text.h"
#include "companion/command.h"
#include "companion/copied_command.h"
#include "companion/files.h"
#include "companion/gallery_files.h"
#include "companion/gallery_page.h"
#include "companion/host_pictures.h"
#include "companion/output.h"
#include "companion/scheme_input.h"
#include "scheme/formats.h"

namespace zoreva {

namespace {

struct GalleryOptions {
  std::vector<std::string> paths;
  std::string from;  // the format of every file, where neither name nor content tells it
  std::string output;
  std::string settings;  // the apply commands name none when empty
  std::string method = "wcag", minContrast;
};

bool ExtensionOfAnyFormat(const std::string &file) {
  std::string extension = Utf8FromPath(PathFromUtf8(file).extension());
  std::transform(extension.begin(), extension.end(), extension.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  for (const SchemeFormat *format : SchemeFormats())
    if (std::find(format->extensions.begin(), format->extensions.end(), extension) !=
        format->extensions.end())
      return true;
  return false;
}

// "[#########           ] 312/600 files" on standard error when it is a terminal, redrawn in
// place at most every 50 ms and gone at the end; only for as many steps as take a while.
class Progress {
 public:
  static constexpr std::size_t kManySteps = 100;
  Progress(Console &console, std::size_t total, std::string_view unit)
      : console_(console),
        total_(total),
        unit_(unit),
        shown_(console.progress && total >= kManySteps) {}
  ~Progress() {
    if (drawn_) console_.err << "\r\x1b[K" << std::flush;
  }
  void Step(std::size_t done) {
    const auto now = std::chrono::steady_clock::now();
    if (!shown_ || (drawn_ && done < total_ && now - last_ < std::chrono::milliseconds(50))) return;
    last_ = now;
    constexpr std::size_t kBar = 30;
    const std::size_t filled = total_ ? done * kBar / total_ : kBar;
    console_.err << "\r[" << std::string(filled, '#') << std::string(kBar - filled, ' ') << "] "
                 << done << "/" << total_ << " " << unit_ << std::flush;
    drawn_ = true;
  }

 private:
  Console &console_;
  std::size_t total_;
  std::string_view unit_;
  bool shown_, drawn_ = false;
  std::chrono::steady_clock::time_point last_{};
};

Result<GalleryContent> Gather(const GalleryOptions &options, Console &console) {
  Result<ContrastRule> rule =
      LooksRule(options.method, options.minContrast, "zoreva-scheme gallery");
  if (!rule) return rule.error();
  GalleryContent content;
  content.rule = *rule;
  content.settingsOptions = CopiedSettingsOptions(options.settings);
  std::vector<GalleryEntry> entries;
  if (!options.from.empty())
    if (Result<const SchemeFormat *> from = ChosenFormat(options.from, false); !from)
      return from.error();
  Result<GalleryFiles> found = FindGalleryFiles(options.paths);
  if (!found) return found.error();
  for (const Error &problem : found->problems)
    content.problems.push_back({problem.source, VisibleLines(problem.Text()), {}});
  const std::vector<GalleryFile> &files = found->files;
  std::optional<Progress> progress(std::in_place, console, files.size(), "files");
  for (std::size_t i = 0; i < files.size(); ++i) {
    progress->Step(i);
    const std::string &file = files[i].file;
    // A file found in a folder whose name no format uses is passed over when its content
    // fits none: a folder of schemes holds a README too.
    const bool passOver = files[i].walked && !ExtensionOfAnyFormat(file);
    Result<LoadedFile> loaded = LoadSchemeFile({file, options.from, ""}, console, passOver);
    if (!loaded) {
      content.problems.push_back({file, VisibleLines(loaded.error().Text()), {}});
      continue;
    }
    if (!loaded->format) {
      ++content.filesWithoutSchemes;
      continue;
    }
    for (LoadedScheme &one : loaded->schemes) {
      if (!one.scheme)
        content.problems.push_back(
            {file, VisibleLines(one.scheme.error().Text()), std::move(one.notes)});
      else
        entries.push_back({std::move(*one.scheme), one.source, one.pick, std::move(one.notes)});
    }
  }
  progress->Step(files.size());
  progress.reset();
  // The looks take most of the time: a second bar counts them, from whichever thread made one.
  std::mutex drawing;
  std::size_t shown = 0;
  content.schemes =
      GalleryCards(std::move(entries), content.rule, [&](std::size_t done, std::size_t total) {
        const std::lock_guard lock(drawing);
        if (!progress) progress.emplace(console, total, "looks");
        if (done >= shown) progress->Step(shown = done);  // threads may report out of turn
      });
  return content;
}

Status RunGallery(const GalleryOptions &options, Console &console) {
  Result<GalleryContent> content = Gather(options, console);
  if (!content) return content.error();
  for (const GalleryProblem &problem : content->problems) {
    for (const std::string &note : problem.notes) console.err << "note: " << note << '\n';
    console.err << problem.message << " (not in the gallery)\n";
  }
  return WriteOutput(options.output, GalleryPage(*content), console);
}

void DefineGallery(CLI::App &command, CommandContext &context) {
  auto options = std::make_shared<GalleryOptions>();
  command.add_option("PATH", options->paths, "Scheme files, and folders to search for them.")
      ->required()
      ->type_name("");
  AddFromOption(command, options->from);
  AddOutputOption(command, options->output);
  command
      .add_option("--settings", options->settings,
                  "The settings file the page's apply commands name (ZOREVA_SETTINGS when left "
                  "out; without either the commands name none).")
      ->type_name("FILE");
  AddLooksRuleOptions(command, options->method, options->minContrast);
  command.callback([options, &context] { Finish(context, RunGallery(*options, context.console)); });
}

}  // namespace

extern const Command kGalleryCommand{
    "gallery",
    "Writes one HTML page that shows the host's screens in every scheme found.",
    DefineGallery,
    {"zoreva-scheme gallery . -o gallery.html",
     "zoreva-scheme gallery dusk.itermcolors -o gallery.html --settings veldra.ini"}};

}  // namespace zoreva
