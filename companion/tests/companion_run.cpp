#include "companion_run.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <sstream>

namespace zoreva {

CompanionRun RunInProcess(const std::vector<std::string> &arguments, bool swatches, bool progress) {
  std::ostringstream out, err;
  Console console{out, err, swatches, progress};
  const int status = RunCompanion(arguments, console);
  return {status, out.str(), err.str()};
}

CompanionRun RunWithInput(const std::vector<std::string> &arguments, const std::string &input) {
  std::ostringstream out, err;
  std::istringstream in(input);
  Console console{out, err, false, false, &in};
  const int status = RunCompanion(arguments, console);
  return {status, out.str(), err.str()};
}

// The folders of one test program: named by its process, so that the same test in two
// builds can run at once, and removed when the program ends.
static const std::filesystem::path &ProgramFolder() {
  struct Folder {
    std::filesystem::path path =
        std::filesystem::temp_directory_path() / ("zoreva-companion-" + std::to_string(getpid()));
    ~Folder() {
      std::error_code ignored;
      std::filesystem::remove_all(path, ignored);
    }
  };
  static const Folder folder;
  return folder.path;
}

std::filesystem::path TestFolder() {
  const testing::TestInfo *test = testing::UnitTest::GetInstance()->current_test_info();
  std::string name = std::string(test->test_suite_name()) + "." + test->name();
  for (char &c : name)
    if (c == '/') c = '_';
  const std::filesystem::path folder = ProgramFolder() / name;
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  return folder;
}

std::string ReadBytes(const std::filesystem::path &path) {
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), {}};
}

void WriteBytes(const std::filesystem::path &path, const std::string &bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

std::string ReferenceKittyText() {
  std::string text = "# reference scheme\n";
  const auto ansi = ToAnsiOrder(ReferenceScheme());
  for (int i = 0; i < kColourCount; ++i)
    text += "color" + std::to_string(i) + " " + ToHex(ansi[i]) + "\n";
  return text;
}

}  // namespace zoreva
