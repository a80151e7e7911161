// The export table of the shipped module, read from the file itself, and the two exports
// that answer fixed values.
#include <cstring>
#include <fstream>
#include <iterator>
#include <optional>

#include "plugin/tests/support/plugin_fixture.h"

using namespace zoreva;

class ExportsTest : public PluginTest {};

namespace {

struct ExportTable {
  DWORD base = 0;
  std::vector<DWORD> functions;  // RVA per ordinal from base on; 0 for an empty ordinal
  DWORD nameCount = 0;

  bool Exports(DWORD ordinal) const {
    return ordinal >= base && ordinal - base < functions.size() && functions[ordinal - base] != 0;
  }
};

template <typename Header>
const Header *At(const std::vector<char> &file, std::size_t offset) {
  if (offset + sizeof(Header) > file.size()) throw std::runtime_error("the module file is cut");
  return reinterpret_cast<const Header *>(file.data() + offset);
}

std::optional<ExportTable> ReadExportTable(const std::string &path) {
  std::ifstream stream(PathFromUtf8(path), std::ios::binary);
  const std::vector<char> file((std::istreambuf_iterator<char>(stream)),
                               std::istreambuf_iterator<char>());
  const auto *dos = At<IMAGE_DOS_HEADER>(file, 0);
  if (dos->e_magic != IMAGE_DOS_SIGNATURE) return std::nullopt;
  const auto *nt = At<IMAGE_NT_HEADERS32>(file, dos->e_lfanew);
  if (nt->Signature != IMAGE_NT_SIGNATURE ||
      nt->OptionalHeader.Magic != IMAGE_NT_OPTIONAL_HDR32_MAGIC)
    return std::nullopt;
  const std::size_t sectionsAt = dos->e_lfanew + offsetof(IMAGE_NT_HEADERS32, OptionalHeader) +
                                 nt->FileHeader.SizeOfOptionalHeader;
  auto fileOffset = [&](DWORD rva) -> std::size_t {
    for (WORD i = 0; i < nt->FileHeader.NumberOfSections; ++i) {
      const auto *section =
          At<IMAGE_SECTION_HEADER>(file, sectionsAt + i * sizeof(IMAGE_SECTION_HEADER));
      if (rva >= section->VirtualAddress && rva < section->VirtualAddress + section->SizeOfRawData)
        return rva - section->VirtualAddress + section->PointerToRawData;
    }
    throw std::runtime_error("an address outside every section");
  };
  const IMAGE_DATA_DIRECTORY &directory =
      nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_EXPORT];
  if (directory.VirtualAddress == 0) return std::nullopt;
  const auto *exports = At<IMAGE_EXPORT_DIRECTORY>(file, fileOffset(directory.VirtualAddress));
  ExportTable table;
  table.base = exports->Base;
  table.nameCount = exports->NumberOfNames;
  const std::size_t functionsAt = fileOffset(exports->AddressOfFunctions);
  for (DWORD i = 0; i < exports->NumberOfFunctions; ++i)
    table.functions.push_back(*At<DWORD>(file, functionsAt + i * sizeof(DWORD)));
  return table;
}

}  // namespace

TEST(ShippedModuleExportsTest, ExportsExactlyTheFourEntryPointsByOrdinal) {
  const std::optional<ExportTable> table = ReadExportTable(BuildPath("zoreva.dll"));
  ASSERT_TRUE(table) << "no PE32 export table in zoreva.dll";
  struct Case {
    DWORD ordinal;
    bool exported;
  };
  const Case cases[] = {
      {30000, false}, {30001, true},  {30002, false}, {30003, false}, {30004, false},
      {30005, false}, {30006, false}, {30007, false}, {30008, true},  {30009, true},
      {30010, true},  {30011, false}, {1, false},     {39999, false},
  };
  for (const Case &c : cases) EXPECT_EQ(table->Exports(c.ordinal), c.exported) << c.ordinal;
  EXPECT_EQ(table->nameCount, 0u);
}

TEST_F(ExportsTest, EntryPointsCannotBeFoundByName) {
  host.LoadPlugin();
  for (const char *name : {"PluginStart", "PluginStatus", "PluginOptionalA", "PluginOptionalB"})
    EXPECT_EQ(GetProcAddress(host.plugin, name), nullptr) << name;
  EXPECT_NE(GetProcAddress(host.plugin, MAKEINTRESOURCEA(kOrdinalPluginStart)), nullptr);
}

TEST_F(ExportsTest, OptionalExportsAnswerTheirFixedValuesWhateverTheArgument) {
  host.LoadPlugin();
  EXPECT_EQ(host.OptionalA(), 0);
  for (i32 argument : {0, 1, -1, 0x7FFFFFFF, static_cast<i32>(0x80000000), 30010})
    EXPECT_EQ(host.OptionalB(argument), 0xB669FD2Eu) << argument;
  EXPECT_EQ(static_cast<i32>(host.OptionalB(5)), -1234567890);
  EXPECT_TRUE(host.calls.empty()) << "the fixed exports call no host service";
}
