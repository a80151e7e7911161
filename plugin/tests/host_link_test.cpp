// What the plug-in learns while it loads: its own module, the host module, the 18 host
// services bound by ordinal and the log of the ones the host lacks.
#include <cstring>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "plugin/tests/support/plugin_fixture.h"

using namespace zoreva;

namespace {

// The host ordinal of each slot, slot 0 first: the binding order.
constexpr u16 kSlotOrdinals[kHostServiceCount] = {
    30018, 35802, 40008, 41611, 41613, 30005, 38417, 52006, 32300,
    52249, 52464, 32408, 52026, 52023, 52040, 52463, 52034, 52224,
};

HMODULE HostDoubleModule() { return GetModuleHandleA("VELDRA"); }

HostServiceSlot HostExport(u16 ordinal) {
  return reinterpret_cast<HostServiceSlot>(
      GetProcAddress(HostDoubleModule(), MAKEINTRESOURCEA(ordinal)));
}

std::vector<u16> LoggedOrdinals(const MissingServiceRecord &log) {
  return std::vector<u16>(log.ordinals, log.ordinals + 8);
}

std::vector<std::pair<i32, i32>> QueriesSeen;
u32 __cdecl RecordingFeatureQuery(i32 selector, i32 mode) {
  QueriesSeen.emplace_back(selector, mode);
  return 0;
}

}  // namespace

TEST_F(PluginTest, AllServicesPresentBindsEverySlotAndLogsNothing) {
  host.LoadPlugin(true);
  const PluginInspection &state = *host.inspect;
  EXPECT_EQ(state.missingServiceLog->count, 0u);
  EXPECT_EQ(LoggedOrdinals(*state.missingServiceLog), std::vector<u16>(8, 0));
  for (int slot = 0; slot < kHostServiceCount; ++slot) {
    EXPECT_NE(state.hostServiceTable[slot], nullptr) << "slot " << slot;
    EXPECT_EQ(state.hostServiceTable[slot], HostExport(kSlotOrdinals[slot])) << "slot " << slot;
  }
  EXPECT_EQ(*state.hostModuleHandle, HostDoubleModule());
  EXPECT_EQ(*state.hostQueryFeatures,
            reinterpret_cast<HostQueryFeaturesFn>(HostExport(kOrdinalHostQueryFeatures)));
  EXPECT_STREQ(*state.moduleFileName, "zoreva.dll");
}

// --- Binding with ordinals the host lacks ---

struct BindingCase {
  const char *name;
  std::set<u16> missing;
  u32 count;
  std::vector<u16> logged;  // all 8 entries of the log
};
void PrintTo(const BindingCase &c, std::ostream *out) { *out << c.name; }

class BindingTest : public PluginTest, public ::testing::WithParamInterface<BindingCase> {};

TEST_P(BindingTest, MissingOrdinalsLeaveTheirSlotsEmptyAndAreLoggedInSlotOrder) {
  const BindingCase &c = GetParam();
  host.missingOrdinals = c.missing;
  host.LoadPlugin(true);
  const PluginInspection &state = *host.inspect;
  EXPECT_EQ(state.missingServiceLog->count, c.count);
  EXPECT_EQ(LoggedOrdinals(*state.missingServiceLog), c.logged);
  for (int slot = 0; slot < kHostServiceCount; ++slot) {
    const u16 ordinal = kSlotOrdinals[slot];
    const HostServiceSlot expected = c.missing.count(ordinal) ? nullptr : HostExport(ordinal);
    EXPECT_EQ(state.hostServiceTable[slot], expected) << "slot " << slot;
  }
  // Misses past the eighth are kept nowhere: the state beside the log stays intact.
  EXPECT_EQ(*state.hostModuleHandle, HostDoubleModule());
  EXPECT_STREQ(*state.moduleFileName, "zoreva.dll");
}

INSTANTIATE_TEST_SUITE_P(
    HostLacks, BindingTest,
    ::testing::Values(
        BindingCase{"AllEighteen",
                    {30005, 30018, 32300, 32408, 35802, 38417, 40008, 41611, 41613, 52006, 52023,
                     52026, 52034, 52040, 52224, 52249, 52463, 52464},
                    18,
                    {30018, 35802, 40008, 41611, 41613, 30005, 38417, 52006}},
        BindingCase{"SlotsTwoToSix",
                    {38417, 30005, 41613, 41611, 40008},
                    5,
                    {40008, 41611, 41613, 30005, 38417, 0, 0, 0}},
        // The ninth miss in slot order (52224, the last slot) is counted but kept nowhere.
        BindingCase{"NineScattered",
                    {52224, 30018, 52463, 41611, 52464, 52026, 52006, 30005, 35802},
                    9,
                    {30018, 35802, 41611, 30005, 52006, 52464, 52026, 52463}},
        BindingCase{"OnlyTheLastSlot", {52224}, 1, {52224, 0, 0, 0, 0, 0, 0, 0}},
        // The feature query is no slot: a host without it logs nothing.
        BindingCase{"OnlyTheFeatureQuery", {30006}, 0, {0, 0, 0, 0, 0, 0, 0, 0}}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(PluginTest, HostWithoutFeatureQueryLeavesTheReferenceEmpty) {
  host.missingOrdinals = {kOrdinalHostQueryFeatures};
  host.LoadPlugin(true);
  EXPECT_EQ(*host.inspect->hostModuleHandle, HostDoubleModule());
  EXPECT_EQ(*host.inspect->hostQueryFeatures, nullptr);
}

TEST_F(PluginTest, HostLackingOnlyTheNeverCalledSlotsStillStarts) {
  host.missingOrdinals = {40008, 41611, 41613, 30005, 38417};
  host.LoadPlugin();
  EXPECT_EQ(host.Start(), 0);
  for (u16 unused : {40008, 41611, 41613, 30005, 38417}) EXPECT_EQ(host.CountCalls(unused), 0u);
}

TEST_F(PluginTest, NoHostModuleLeavesAllEighteenMissingInSlotOrder) {
  host.hostModuleLoaded = false;
  host.LoadPlugin(true);
  const MissingServiceRecord &log = *host.inspect->missingServiceLog;
  EXPECT_EQ(log.count, 18u);
  const u16 expected[8] = {30018, 35802, 40008, 41611, 41613, 30005, 38417, 52006};
  for (int i = 0; i < 8; ++i) EXPECT_EQ(log.ordinals[i], expected[i]);
  EXPECT_EQ(*host.inspect->hostQueryFeatures, nullptr);
  EXPECT_EQ(*host.inspect->hostModuleHandle, nullptr);
  for (int slot = 0; slot < kHostServiceCount; ++slot)
    EXPECT_EQ(host.inspect->hostServiceTable[slot], nullptr) << "slot " << slot;
}

TEST_F(PluginTest, NoHostModuleStartQueriesTheFeatureFunctionItIsHanded) {
  host.hostModuleLoaded = false;
  host.LoadPlugin(true);
  QueriesSeen.clear();
  EXPECT_EQ(host.Start(RecordingFeatureQuery, nullptr), -1);  // no service is bound
  EXPECT_EQ(QueriesSeen, (std::vector<std::pair<i32, i32>>{{1, 1}}));
  EXPECT_EQ(*host.inspect->hostQueryFeatures, RecordingFeatureQuery);
  EXPECT_EQ(host.CountCalls(kOrdinalHostQueryFeatures), 0u);
}

TEST_F(PluginTest, StartedPluginAppliesSavedColoursAndRegistersItsFilter) {
  host.SetSetting("Kolor3", "255");
  host.LoadPlugin();
  EXPECT_EQ(host.Start(), 0);
  EXPECT_EQ(host.palette[3], 0x000000FFu);
  EXPECT_NE(host.registeredFilter, nullptr);
}

// --- The file-name part of the module path ---

struct PathCase {
  const char *name;
  const char *path;
  const char *fileName;
};
void PrintTo(const PathCase &c, std::ostream *out) { *out << c.name; }

class FileNamePartTest : public PluginTest, public ::testing::WithParamInterface<PathCase> {};

TEST_P(FileNamePartTest, AnswersThePlaceAfterTheLastSeparatorInsideTheModulePath) {
  const PathCase &c = GetParam();
  host.LoadPlugin(true);
  char *modulePath = host.inspect->modulePath;
  std::strcpy(modulePath, c.path);
  const char *part = host.inspect->fileNamePart();
  EXPECT_EQ(part, modulePath + std::strlen(c.path) - std::strlen(c.fileName));
  EXPECT_STREQ(part, c.fileName);
}

INSTANTIATE_TEST_SUITE_P(
    PathShapes, FileNamePartTest,
    ::testing::Values(PathCase{"NoSeparator", "zoreva.dll", "zoreva.dll"},
                      PathCase{"Backslashes", "C:\\Apps\\zoreva.dll", "zoreva.dll"},
                      PathCase{"BothKindsSlashLast", "C:/Apps\\sub/zoreva.dll", "zoreva.dll"},
                      PathCase{"BothKindsBackslashLast", "C:/Apps/sub\\plug.dll", "plug.dll"},
                      PathCase{"OnlySlashes", "/opt/apps/zoreva.dll", "zoreva.dll"},
                      PathCase{"EndsInBackslash", "C:/Apps\\", ""},
                      PathCase{"EndsInSlash", "C:\\Apps/", ""}, PathCase{"Empty", "", ""}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(PluginTest, ModuleFileNameIsTheRealModulesNameInsideItsPath) {
  host.LoadPlugin(true);
  const PluginInspection &state = *host.inspect;
  char expectedPath[MAX_PATH];
  GetModuleFileNameA(host.plugin, expectedPath, sizeof expectedPath);
  EXPECT_STREQ(state.modulePath, expectedPath);
  EXPECT_EQ(*state.ownModuleHandle, host.plugin);
  const std::size_t pathLength = std::strlen(state.modulePath);
  ASSERT_GE(pathLength, std::strlen("zoreva.dll"));
  EXPECT_EQ(*state.moduleFileName, state.modulePath + pathLength - std::strlen("zoreva.dll"));
  EXPECT_STREQ(*state.moduleFileName, "zoreva.dll");
}

// --- Thread attach, detach and a load anew ---

namespace {

struct ModuleState {
  std::vector<HostServiceSlot> slots;
  u32 missingCount;
  std::vector<u16> logged;
  HMODULE ownModule, hostModule;
  std::string path;
  const char *fileName;
  HostQueryFeaturesFn featureQuery;
  u32 missingFeatureBits;
  PaletteEntry *hostPalette;
  std::vector<PaletteEntry> startupCopy;
};

ModuleState StateOf(const PluginInspection &state) {
  return ModuleState{
      std::vector<HostServiceSlot>(state.hostServiceTable,
                                   state.hostServiceTable + kHostServiceCount),
      state.missingServiceLog->count,
      LoggedOrdinals(*state.missingServiceLog),
      *state.ownModuleHandle,
      *state.hostModuleHandle,
      state.modulePath,
      *state.moduleFileName,
      *state.hostQueryFeatures,
      *state.missingFeatureBits,
      *state.hostPalette,
      std::vector<PaletteEntry>(state.startupPaletteCopy,
                                state.startupPaletteCopy + kPaletteEntryCount),
  };
}

void ExpectSameState(const ModuleState &now, const ModuleState &before) {
  EXPECT_EQ(now.slots, before.slots);
  EXPECT_EQ(now.missingCount, before.missingCount);
  EXPECT_EQ(now.logged, before.logged);
  EXPECT_EQ(now.ownModule, before.ownModule);
  EXPECT_EQ(now.hostModule, before.hostModule);
  EXPECT_EQ(now.path, before.path);
  EXPECT_EQ(now.fileName, before.fileName);
  EXPECT_EQ(now.featureQuery, before.featureQuery);
  EXPECT_EQ(now.missingFeatureBits, before.missingFeatureBits);
  EXPECT_EQ(now.hostPalette, before.hostPalette);
  EXPECT_EQ(now.startupCopy, before.startupCopy);
}

DWORD WINAPI ThreadThatOnlyRuns(LPVOID) { return 0; }

}  // namespace

TEST_F(PluginTest, ThreadAttachAndDetachChangeNoModuleState) {
  host.missingOrdinals = {40008, 41611, 41613, 30005, 38417};
  host.LoadPlugin(true);
  // The start replaces the feature query: a second attach would bind the host's again.
  ASSERT_EQ(host.Start(RecordingFeatureQuery, nullptr), 0);
  const ModuleState before = StateOf(*host.inspect);
  ASSERT_EQ(before.missingCount, 5u);
  for (int i = 0; i < 3; ++i) {
    HANDLE thread = CreateThread(nullptr, 0, ThreadThatOnlyRuns, nullptr, 0, nullptr);
    ASSERT_NE(thread, nullptr);
    WaitForSingleObject(thread, INFINITE);
    CloseHandle(thread);
  }
  ExpectSameState(StateOf(*host.inspect), before);
}

TEST_F(PluginTest, UnloadingAfterAStartCallsNoHostServiceAndSavesNothing) {
  host.SetSetting("Kolor2", "123");
  host.LoadPlugin();
  ASSERT_EQ(host.Start(), 0);
  host.palette[2] = 0x02030201;  // a user's change that only a stop would write
  host.calls.clear();
  host.UnloadPlugin();
  EXPECT_TRUE(host.calls.empty());
  EXPECT_EQ(host.Setting("Kolor2"), "123");
}

TEST_F(PluginTest, LoadingAgainAfterFreeLibraryStartsFromEmptyState) {
  host.missingOrdinals = {40008, 41611, 41613, 30005, 38417};
  host.SetSetting("Kolor1", "7");
  host.LoadPlugin(true);
  ASSERT_EQ(host.Start(RecordingFeatureQuery, nullptr), 0);
  const std::string path = host.inspect->modulePath;
  host.UnloadPlugin();
  ASSERT_EQ(GetModuleHandleA(path.c_str()), nullptr) << "the first module is still loaded";

  host.missingOrdinals.clear();
  host.LoadPlugin(true);
  const PluginInspection &state = *host.inspect;
  EXPECT_EQ(state.missingServiceLog->count, 0u);
  EXPECT_EQ(LoggedOrdinals(*state.missingServiceLog), std::vector<u16>(8, 0));
  for (int slot = 0; slot < kHostServiceCount; ++slot)
    EXPECT_EQ(state.hostServiceTable[slot], HostExport(kSlotOrdinals[slot])) << "slot " << slot;
  EXPECT_EQ(*state.hostQueryFeatures,
            reinterpret_cast<HostQueryFeaturesFn>(HostExport(kOrdinalHostQueryFeatures)));
  EXPECT_EQ(*state.missingFeatureBits, 0xFFFFFFFFu);
  EXPECT_EQ(*state.hostPalette, nullptr);
  EXPECT_EQ(std::vector<PaletteEntry>(state.startupPaletteCopy,
                                      state.startupPaletteCopy + kPaletteEntryCount),
            std::vector<PaletteEntry>(kPaletteEntryCount, 0));
  EXPECT_STREQ(state.modulePath, path.c_str());
  host.calls.clear();
  host.Stop();  // the new module has not started: nothing of the first start is saved
  EXPECT_EQ(host.CountCalls(kOrdinalHostProfileAccess), 0u);
}

// --- The module's entry point ---

namespace {

struct ModuleHeaders {
  WORD machine = 0, characteristics = 0, magic = 0;
  DWORD entryPoint = 0;
  bool entryInExecutableSection = false;
};

ModuleHeaders HeadersOfFile(const std::string &path) {
  std::ifstream stream(PathFromUtf8(path), std::ios::binary);
  const std::vector<char> file((std::istreambuf_iterator<char>(stream)),
                               std::istreambuf_iterator<char>());
  ModuleHeaders headers;
  if (file.size() < sizeof(IMAGE_DOS_HEADER)) return headers;
  const auto *dos = reinterpret_cast<const IMAGE_DOS_HEADER *>(file.data());
  if (dos->e_magic != IMAGE_DOS_SIGNATURE ||
      file.size() < dos->e_lfanew + sizeof(IMAGE_NT_HEADERS32))
    return headers;
  const auto *nt = reinterpret_cast<const IMAGE_NT_HEADERS32 *>(file.data() + dos->e_lfanew);
  if (nt->Signature != IMAGE_NT_SIGNATURE) return headers;
  headers.machine = nt->FileHeader.Machine;
  headers.characteristics = nt->FileHeader.Characteristics;
  headers.magic = nt->OptionalHeader.Magic;
  headers.entryPoint = nt->OptionalHeader.AddressOfEntryPoint;
  const std::size_t sectionsAt = dos->e_lfanew + offsetof(IMAGE_NT_HEADERS32, OptionalHeader) +
                                 nt->FileHeader.SizeOfOptionalHeader;
  for (int i = 0; i < nt->FileHeader.NumberOfSections; ++i) {
    const std::size_t at = sectionsAt + i * sizeof(IMAGE_SECTION_HEADER);
    if (file.size() < at + sizeof(IMAGE_SECTION_HEADER)) break;
    const auto *section = reinterpret_cast<const IMAGE_SECTION_HEADER *>(file.data() + at);
    if ((section->Characteristics & IMAGE_SCN_MEM_EXECUTE) &&
        headers.entryPoint >= section->VirtualAddress &&
        headers.entryPoint < section->VirtualAddress + section->Misc.VirtualSize)
      headers.entryInExecutableSection = true;
  }
  return headers;
}

using ModuleEntry = BOOL(WINAPI *)(HINSTANCE, DWORD, LPVOID);

}  // namespace

TEST(ShippedModuleTest, IsAPe32I386DllWithItsEntryInCode) {
  const ModuleHeaders headers = HeadersOfFile(BuildPath("zoreva.dll"));
  EXPECT_EQ(headers.machine, IMAGE_FILE_MACHINE_I386);
  EXPECT_EQ(headers.magic, IMAGE_NT_OPTIONAL_HDR32_MAGIC);
  EXPECT_TRUE(headers.characteristics & IMAGE_FILE_DLL);
  EXPECT_NE(headers.entryPoint, 0u);
  EXPECT_TRUE(headers.entryInExecutableSection);
}

// The binders run in the runtime's static initialisation; they find every service only if
// the attach hook found the host module before the runtime started.
TEST_F(PluginTest, ShippedModuleFindsItselfAndTheHostBeforeItsBindersRun) {
  host.LoadPlugin();
  ASSERT_EQ(host.Start(), 0);
  const std::vector<HostCall> accepts = host.CallsTo(kOrdinalHostAcceptModule);
  ASSERT_EQ(accepts.size(), 1u);
  EXPECT_EQ(accepts[0].args[0], reinterpret_cast<std::intptr_t>(host.plugin));
}

// Calls the shipped module's entry point as the loader would: a thread attach changes
// nothing, a process attach records the module it is handed (what the runtime's own entry
// would never do) and still answers success.
TEST_F(PluginTest, ShippedEntryPointIsTheAttachHook) {
  host.LoadPlugin();
  const ModuleHeaders headers = HeadersOfFile(BuildPath("zoreva.dll"));
  const auto entry = reinterpret_cast<ModuleEntry>(
      reinterpret_cast<void (*)()>(reinterpret_cast<char *>(host.plugin) + headers.entryPoint));
  const auto foreignModule = reinterpret_cast<HINSTANCE>(HostDoubleModule());
  auto acceptedModule = [&] {
    host.calls.clear();
    host.Start();
    const std::vector<HostCall> accepts = host.CallsTo(kOrdinalHostAcceptModule);
    return accepts.empty() ? 0 : accepts.back().args[0];
  };

  EXPECT_TRUE(entry(foreignModule, DLL_THREAD_ATTACH, nullptr));
  EXPECT_EQ(acceptedModule(), reinterpret_cast<std::intptr_t>(host.plugin));
  EXPECT_TRUE(entry(foreignModule, DLL_PROCESS_ATTACH, nullptr));
  EXPECT_EQ(acceptedModule(), reinterpret_cast<std::intptr_t>(foreignModule));
}
