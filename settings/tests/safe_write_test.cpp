// The one safe way to write a file: what it keeps of the old file, what it refuses, another
// program's change met during a save, and the leftovers of an interrupted save.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>

#include "settings/file_read.h"
#include "settings/file_replace.h"
#include "settings/settings_file.h"

namespace zoreva {

namespace {

namespace fs = std::filesystem;

class SafeWriteTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/safe-write-test-XXXXXX";
    ASSERT_TRUE(mkdtemp(pattern));
    folder = pattern;
    path = folder / "veldra.ini";
  }
  void TearDown() override {
    SetBeforeReplaceHookForTesting(nullptr);
    std::error_code ignored;
    fs::remove_all(folder, ignored);
  }
  static void Write(const fs::path &file, const std::string &bytes) {
    std::ofstream(file, std::ios::binary) << bytes;
  }
  static std::string Read(const fs::path &file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
  }
  std::vector<std::string> Entries() const {
    std::vector<std::string> names;
    for (const auto &entry : fs::directory_iterator(folder))
      names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }
  Result<bool> SetColour(const fs::path &file, const std::string &value) {
    const SettingAssignment assignment{"ZorOruru", "Kolor0", value};
    return UpdateSettingsFile(file, std::span(&assignment, 1));
  }

  fs::path folder, path;
};

std::string Attribute(const fs::path &file, const char *name) {
  char value[256];
  const ssize_t size = getxattr(file.c_str(), name, value, sizeof value);
  return size < 0 ? "(none)" : std::string(value, static_cast<std::size_t>(size));
}

int Flags(const fs::path &file) {
  const int handle = open(file.c_str(), O_RDONLY);
  int flags = 0;
  if (handle >= 0) ioctl(handle, FS_IOC_GETFLAGS, &flags);
  if (handle >= 0) close(handle);
  return flags;
}

std::string Acl(const fs::path &file) {
  std::string text;
  const std::string command = "getfacl -c -p '" + file.string() + "' 2>/dev/null";
  if (FILE *pipe = popen(command.c_str(), "r")) {
    char chunk[256];
    while (std::fgets(chunk, sizeof chunk, pipe)) text += chunk;
    pclose(pipe);
  }
  return text;
}

// What the old file carried besides its bytes is what the new file carries, whether the save
// replaced it or wrote it in place; each case fails when a replace drops it.
TEST_F(SafeWriteTest, ASaveKeepsWhatTheFileCarriesBesidesItsBytes) {
  const struct {
    const char *what;
    std::function<void(const fs::path &)> give;
    std::function<std::string(const fs::path &)> read;
  } cases[] = {
      {"mode 0600", [](const fs::path &file) { chmod(file.c_str(), 0600); },
       [](const fs::path &file) {
         struct stat status {};
         stat(file.c_str(), &status);
         return std::to_string(status.st_mode & 07777);
       }},
      {"an extended attribute",
       [](const fs::path &file) { setxattr(file.c_str(), "user.origin", "mine", 4, 0); },
       [](const fs::path &file) { return Attribute(file, "user.origin"); }},
      {"an ACL granting another user rw, with the group's bits unchanged",
       [](const fs::path &file) {
         chmod(file.c_str(), 0640);
         std::system(("setfacl -m u:nobody:rw '" + file.string() + "'").c_str());
       },
       [](const fs::path &file) {
         struct stat status {};
         stat(file.c_str(), &status);
         return Acl(file) + std::to_string(status.st_mode & 07777);
       }},
      {"the no-dump flag",
       [](const fs::path &file) {
         const int handle = open(file.c_str(), O_RDONLY);
         int flags = FS_NODUMP_FL | Flags(file);
         ioctl(handle, FS_IOC_SETFLAGS, &flags);
         close(handle);
       },
       [](const fs::path &file) { return std::to_string(Flags(file) & FS_NODUMP_FL); }},
  };
  for (const auto &c : cases) {
    Write(path, "[Other]\nkeep=1\n[ZorOruru]\nKolor0=1\n");
    Write(folder / "plain.ini", "");
    const std::string plain = c.read(folder / "plain.ini");
    fs::remove(folder / "plain.ini");
    c.give(path);
    const std::string before = c.read(path);
    ASSERT_NE(before, plain) << c.what << " could not be given to the file";
    ASSERT_TRUE(SetColour(path, "2").ok()) << c.what;
    EXPECT_EQ(Read(path), "[Other]\nkeep=1\n[ZorOruru]\nKolor0=2\n") << c.what;
    EXPECT_EQ(c.read(path), before) << c.what;
    ASSERT_TRUE(WriteFileSafely(path, "picture").ok()) << c.what;
    EXPECT_EQ(Read(path), "picture") << c.what;
    EXPECT_EQ(c.read(path), before) << c.what << " (a whole-file write)";
    EXPECT_EQ(Entries(), std::vector<std::string>{"veldra.ini"}) << c.what;
    fs::remove(path);
  }
}

TEST_F(SafeWriteTest, HardAndSymbolicLinksStayLinksToTheChangedFile) {
  Write(path, "[ZorOruru]\nKolor0=1\n");
  fs::create_hard_link(path, folder / "second-name.ini");
  ASSERT_TRUE(SetColour(path, "2").ok());
  EXPECT_EQ(Read(folder / "second-name.ini"), "[ZorOruru]\nKolor0=2\n");
  EXPECT_EQ(fs::hard_link_count(path), 2u);

  fs::create_directory(folder / "elsewhere");
  fs::create_symlink("elsewhere/target.ini", folder / "link.ini");
  ASSERT_TRUE(SetColour(folder / "link.ini", "3").ok()) << "a link to nothing names the file";
  EXPECT_TRUE(fs::is_symlink(folder / "link.ini"));
  EXPECT_EQ(Read(folder / "elsewhere" / "target.ini"), "[ZorOruru]\r\nKolor0=3\r\n");
  ASSERT_TRUE(WriteFileSafely(folder / "link.ini", "out").ok());
  EXPECT_TRUE(fs::is_symlink(folder / "link.ini"));
  EXPECT_EQ(Read(folder / "elsewhere" / "target.ini"), "out");
}

// Neither a save nor a whole-file write touches what is not a regular file, and neither
// waits for a reader that never comes.
TEST_F(SafeWriteTest, WhatIsNotARegularFileIsRefusedAndStaysWhatItWas) {
  const fs::path fifo = folder / "fifo.ini", device = folder / "null.ini",
                 linkToDevice = folder / "link-to-null.ini";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0666), 0);
  // As root a device node of the test's own (the system's null device); else a link to it.
  const bool ownDevice = mknod(device.c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0;
  fs::create_symlink(ownDevice ? device : fs::path("/dev/null"), linkToDevice);
  const struct {
    fs::path file;
    const char *reason;
    fs::file_type type;
  } cases[] = {
      {fifo, "a FIFO (named pipe), not a regular file", fs::file_type::fifo},
      {linkToDevice, "a character device, not a regular file", fs::file_type::character},
      {ownDevice ? device : linkToDevice, "a character device", fs::file_type::character},
      {folder, "folder", fs::file_type::directory},
  };
  for (const auto &c : cases) {
    for (const bool whole : {false, true}) {
      Status written = Done{};
      if (whole) {
        written = WriteFileSafely(c.file, "x");
      } else if (const Result<bool> saved = SetColour(c.file, "2"); !saved.ok()) {
        written = saved.error();
      }
      ASSERT_FALSE(written.ok()) << c.file;
      EXPECT_NE(written.error().Text().find(c.reason), std::string::npos) << written.error().Text();
      EXPECT_EQ(fs::status(c.file).type(), c.type) << c.file;
    }
  }
  EXPECT_EQ(fs::status("/dev/null").type(), fs::file_type::character);
}

// Another program appends to the file after this save read it: the save sees the change
// just before its replace and makes its edit again on the new text.
TEST_F(SafeWriteTest, AChangeByAnotherProgramDuringASaveIsKeptOrTheSaveRefused) {
  Write(path, "[ZorOruru]\nKolor0=1\n");
  int changes = 0;
  SetBeforeReplaceHookForTesting([&] {
    if (changes++ == 0) std::ofstream(path, std::ios::app) << "[Other]\nadded=1\n";
  });
  ASSERT_TRUE(SetColour(path, "2").ok());
  EXPECT_EQ(Read(path), "[ZorOruru]\nKolor0=2\n[Other]\nadded=1\n");
  EXPECT_EQ(changes, 2);

  // A program that changes it during every try wins: its text stays, and the save says so.
  SetBeforeReplaceHookForTesting([&] { std::ofstream(path, std::ios::app) << "x=1\n"; });
  const Result<bool> refused = SetColour(path, "3");
  ASSERT_FALSE(refused.ok());
  EXPECT_NE(refused.error().message.find("kept changing"), std::string::npos);
  EXPECT_EQ(Read(path).find("Kolor0=3"), std::string::npos);
  EXPECT_EQ(Entries(), std::vector<std::string>{"veldra.ini"});

  // The same under a write in place (a file with a second name).
  SetBeforeReplaceHookForTesting(nullptr);
  Write(path, "[ZorOruru]\nKolor0=1\n");
  fs::create_hard_link(path, folder / "second.ini");
  changes = 0;
  SetBeforeReplaceHookForTesting([&] {
    if (changes++ == 0) std::ofstream(path, std::ios::app) << "[Other]\nadded=1\n";
  });
  ASSERT_TRUE(SetColour(path, "2").ok());
  EXPECT_EQ(Read(folder / "second.ini"), "[ZorOruru]\nKolor0=2\n[Other]\nadded=1\n");
}

// What an interrupted save left beside the file: a scratch file goes, a backup of a write in
// place that did not finish goes back in first; neither blocks the save.
TEST_F(SafeWriteTest, LeftoversOfAnInterruptedSaveAreClearedAndNeverBlockASave) {
  Write(path, "[ZorOruru]\nKolor0=half written");
  Write(folder / "veldra.ini.0123456789abcdef.zoreva-backup",
        "[Keep]\nme=1\n[ZorOruru]\nKolor0=1\n");
  Write(folder / "veldra.ini.fedcba9876543210.zoreva-new", "[ZorOruru]\n");
  Write(folder / "veldra.ini.notours.zoreva-new", "a file of the user's");
  Write(folder / "other.ini.0123456789abcdef.zoreva-new", "another file's");
  ASSERT_TRUE(SetColour(path, "2").ok());
  EXPECT_EQ(Read(path), "[Keep]\nme=1\n[ZorOruru]\nKolor0=2\n");
  EXPECT_EQ(Entries(), (std::vector<std::string>{"other.ini.0123456789abcdef.zoreva-new",
                                                 "veldra.ini", "veldra.ini.notours.zoreva-new"}));
}

// A file is read with a bound, refused beyond it; a stream is read once.
TEST_F(SafeWriteTest, ReadingIsBoundedAndStreamsAreReadOnce) {
  const Result<std::string> zero = ReadFileBounded("/dev/zero", "/dev/zero", 1 << 16);
  ASSERT_FALSE(zero.ok());
  EXPECT_EQ(zero.error().Text(),
            "/dev/zero: it is larger than 64 KiB, more than any such file holds");
  const fs::path fifo = folder / "fifo";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0666), 0);
  const pid_t writer = fork();
  if (writer == 0) {
    std::ofstream(fifo) << "once";
    _exit(0);
  }
  const Result<std::string> streamed = ReadFileBounded(fifo, "fifo", 1 << 16);
  waitpid(writer, nullptr, 0);
  ASSERT_TRUE(streamed.ok());
  EXPECT_EQ(*streamed, "once");
}

}  // namespace

}  // namespace zoreva
