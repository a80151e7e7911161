// Budgets of the shipped module: what it imports, how large it is, and that none of its
// entry points, its key filter or its event handler touches the heap. Each check prints its
// figure.
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "plugin/tests/support/plugin_fixture.h"

using namespace zoreva;

namespace {

std::vector<unsigned char> FileBytes(const std::string &path) {
  std::ifstream file(PathFromUtf8(path), std::ios::binary);
  return std::vector<unsigned char>(std::istreambuf_iterator<char>(file), {});
}

std::string Upper(std::string text) {
  for (char &c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

// The import table as the file holds it: module name (upper case) -> imported names.
std::map<std::string, std::set<std::string>> ImportsInFile(const std::vector<unsigned char> &file) {
  auto at = [&](std::size_t offset) { return file.data() + offset; };
  const auto &dos = *reinterpret_cast<const IMAGE_DOS_HEADER *>(at(0));
  const auto &nt = *reinterpret_cast<const IMAGE_NT_HEADERS32 *>(at(dos.e_lfanew));
  const auto *sections = IMAGE_FIRST_SECTION(&nt);
  auto fileOffset = [&](DWORD rva) -> std::size_t {
    for (int i = 0; i < nt.FileHeader.NumberOfSections; ++i) {
      const IMAGE_SECTION_HEADER &section = sections[i];
      if (rva >= section.VirtualAddress &&
          rva < section.VirtualAddress + std::max(section.Misc.VirtualSize, section.SizeOfRawData))
        return rva - section.VirtualAddress + section.PointerToRawData;
    }
    throw std::runtime_error("an import points outside every section");
  };
  std::map<std::string, std::set<std::string>> imports;
  const DWORD tableRva =
      nt.OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT].VirtualAddress;
  for (auto *descriptor =
           reinterpret_cast<const IMAGE_IMPORT_DESCRIPTOR *>(at(fileOffset(tableRva)));
       descriptor->Name; ++descriptor) {
    std::set<std::string> &names =
        imports[Upper(reinterpret_cast<const char *>(at(fileOffset(descriptor->Name))))];
    const DWORD thunks =
        descriptor->OriginalFirstThunk ? descriptor->OriginalFirstThunk : descriptor->FirstThunk;
    for (auto *thunk = reinterpret_cast<const IMAGE_THUNK_DATA32 *>(at(fileOffset(thunks)));
         thunk->u1.AddressOfData; ++thunk) {
      if (IMAGE_SNAP_BY_ORDINAL32(thunk->u1.Ordinal)) {
        char ordinal[16];
        std::snprintf(ordinal, sizeof ordinal, "#%u",
                      static_cast<unsigned>(IMAGE_ORDINAL32(thunk->u1.Ordinal)));
        names.insert(ordinal);
      } else {
        names.insert(
            reinterpret_cast<const IMAGE_IMPORT_BY_NAME *>(at(fileOffset(thunk->u1.AddressOfData)))
                ->Name);
      }
    }
  }
  return imports;
}

// Every function the module may import. The plug-in's own code needs the first group of
// each module; the rest is the C runtime's start-up and end that the static link brings in.
const std::map<std::string, std::set<std::string>> kAllowedImports = {
    {"KERNEL32.DLL",
     {// the plug-in: its path, the host module and its services, the debug line
      "GetModuleFileNameA", "GetModuleHandleA", "GetProcAddress", "IsDebuggerPresent",
      "OutputDebugStringA",
      // runtime: start-up lock, relocation fix-ups, thread-exit destructors, frame
      // registration with a shared unwinder if one is loaded, the C runtime's own handle
      "Sleep", "VirtualProtect", "VirtualQuery", "GetLastError", "InitializeCriticalSection",
      "DeleteCriticalSection", "EnterCriticalSection", "LeaveCriticalSection", "TlsGetValue",
      "LoadLibraryA", "FreeLibrary"}},
    {"USER32.DLL", {"wsprintfA"}},
    {"MSVCRT.DLL",
     {// the plug-in: bounded formatting, text lengths, the sort's moves
      "_vsnprintf", "strlen", "memmove",
      // runtime: initialisers and exit table, its allocations, error reports, section lookup
      "_initterm", "_amsg_exit", "_lock", "_unlock", "calloc", "realloc", "free", "abort", "fwrite",
      "vfprintf", "_iob", "strncmp"}},
};

// The size of the stripped module, measured at 22 016 bytes (file alignment 512). Where it
// goes, from the link map: the plug-in's own code 5.5 KB, its data (the dialog image, the
// service table, the module path) 1.5 KB and its texts 1 KB; the C runtime's start-up code
// (relocation fix-ups, section lookup, thread-exit destructors, exit table, DLL entry)
// 5.6 KB with 2.3 KB of unwind tables and 0.5 KB of data; imports 1 KB, relocations 1 KB,
// headers 1 KB, the version resource 688 bytes in a 1 KB section, and the rest is padding
// to the file alignment. The budget was 21 504 before the version resource and grew by the
// 1 024 bytes its section takes in the file.
constexpr std::size_t kModuleSizeBudget = 22528;
constexpr std::size_t kModuleSizeCeiling = 24 * 1024;
static_assert(kModuleSizeBudget <= kModuleSizeCeiling);

}  // namespace

TEST_F(PluginTest, ModuleImportsOnlyListedFunctionsOfKernelUserAndCRuntime) {
  host.LoadPlugin();
  const std::string path = ModulePathOf(host.plugin);
  const auto imports = ImportsInFile(FileBytes(path));
  std::size_t count = 0;
  for (const auto &[module, names] : imports) {
    std::printf("[budget] %s imports from %s:", path.c_str(), module.c_str());
    for (const std::string &name : names) std::printf(" %s", name.c_str());
    std::printf("\n");
    count += names.size();
    const auto allowed = kAllowedImports.find(module);
    if (allowed == kAllowedImports.end()) {
      ADD_FAILURE() << "imports from " << module;
      continue;
    }
    for (const std::string &name : names)
      EXPECT_TRUE(allowed->second.count(name)) << module << " " << name << " is not on the list";
  }
  std::printf("[budget] %zu imported functions from %zu modules\n", count, imports.size());
  EXPECT_TRUE(imports.count("KERNEL32.DLL"));
}

TEST_F(PluginTest, StrippedModuleStaysWithinItsSizeBudget) {
  host.LoadPlugin();
  const std::string path = ModulePathOf(host.plugin);
  const std::size_t size = FileBytes(path).size();
  std::printf("[budget] %s: %zu bytes (budget %zu, ceiling %zu)\n", path.c_str(), size,
              kModuleSizeBudget, kModuleSizeCeiling);
  EXPECT_GT(size, 0u);
  EXPECT_LE(size, kModuleSizeBudget);
}

namespace {

// Counting stand-ins for every allocator the module imports, written into its import
// address table; each counts and hands over to the function it replaced.
int HeapCalls;
void *(__cdecl *RealMalloc)(size_t);
void *(__cdecl *RealCalloc)(size_t, size_t);
void *(__cdecl *RealRealloc)(void *, size_t);
void(__cdecl *RealFree)(void *);
char *(__cdecl *RealStrdup)(const char *);
LPVOID(WINAPI *RealHeapAlloc)(HANDLE, DWORD, SIZE_T);
LPVOID(WINAPI *RealHeapReAlloc)(HANDLE, DWORD, LPVOID, SIZE_T);
BOOL(WINAPI *RealHeapFree)(HANDLE, DWORD, LPVOID);
HLOCAL(WINAPI *RealLocalAlloc)(UINT, SIZE_T);
HGLOBAL(WINAPI *RealGlobalAlloc)(UINT, SIZE_T);

void *__cdecl CountingMalloc(size_t size) { return ++HeapCalls, RealMalloc(size); }
void *__cdecl CountingCalloc(size_t count, size_t size) {
  return ++HeapCalls, RealCalloc(count, size);
}
void *__cdecl CountingRealloc(void *block, size_t size) {
  return ++HeapCalls, RealRealloc(block, size);
}
void __cdecl CountingFree(void *block) { ++HeapCalls, RealFree(block); }
char *__cdecl CountingStrdup(const char *text) { return ++HeapCalls, RealStrdup(text); }
LPVOID WINAPI CountingHeapAlloc(HANDLE heap, DWORD flags, SIZE_T size) {
  return ++HeapCalls, RealHeapAlloc(heap, flags, size);
}
LPVOID WINAPI CountingHeapReAlloc(HANDLE heap, DWORD flags, LPVOID block, SIZE_T size) {
  return ++HeapCalls, RealHeapReAlloc(heap, flags, block, size);
}
BOOL WINAPI CountingHeapFree(HANDLE heap, DWORD flags, LPVOID block) {
  return ++HeapCalls, RealHeapFree(heap, flags, block);
}
HLOCAL WINAPI CountingLocalAlloc(UINT flags, SIZE_T size) {
  return ++HeapCalls, RealLocalAlloc(flags, size);
}
HGLOBAL WINAPI CountingGlobalAlloc(UINT flags, SIZE_T size) {
  return ++HeapCalls, RealGlobalAlloc(flags, size);
}

struct CountedAllocator {
  const char *name;
  void *counting;
  void **real;
};
template <typename Function>
CountedAllocator Counted(const char *name, Function *counting, Function **real) {
  return {name, reinterpret_cast<void *>(counting), reinterpret_cast<void **>(real)};
}
const CountedAllocator kCountedAllocators[] = {
    Counted("malloc", CountingMalloc, &RealMalloc),
    Counted("calloc", CountingCalloc, &RealCalloc),
    Counted("realloc", CountingRealloc, &RealRealloc),
    Counted("free", CountingFree, &RealFree),
    Counted("_strdup", CountingStrdup, &RealStrdup),
    Counted("HeapAlloc", CountingHeapAlloc, &RealHeapAlloc),
    Counted("HeapReAlloc", CountingHeapReAlloc, &RealHeapReAlloc),
    Counted("HeapFree", CountingHeapFree, &RealHeapFree),
    Counted("LocalAlloc", CountingLocalAlloc, &RealLocalAlloc),
    Counted("GlobalAlloc", CountingGlobalAlloc, &RealGlobalAlloc),
};

// Allocators this check has no stand-in for; a module importing one fails the check.
const std::set<std::string> kUncountedAllocators = {
    "_wcsdup",      "_aligned_malloc",     "_aligned_realloc", "_expand",        "_recalloc",
    "LocalReAlloc", "GlobalReAlloc",       "VirtualAlloc",     "CoTaskMemAlloc", "_Znwj",
    "_Znaj",        "_ZnwjRKSt9nothrow_t",
};

struct ReplacedImport {
  std::string name;
  DWORD *slot;  // the entry of the module's import address table
};

// Points the loaded module's imports of the allocators above at the counting stand-ins and
// answers the entries it replaced.
std::vector<ReplacedImport> CountHeapCallsOf(HMODULE module) {
  auto *image = reinterpret_cast<unsigned char *>(module);
  const auto &nt = *reinterpret_cast<IMAGE_NT_HEADERS32 *>(
      image + reinterpret_cast<IMAGE_DOS_HEADER *>(image)->e_lfanew);
  const IMAGE_DATA_DIRECTORY &table = nt.OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
  std::vector<ReplacedImport> replaced;
  for (auto *descriptor = reinterpret_cast<IMAGE_IMPORT_DESCRIPTOR *>(image + table.VirtualAddress);
       descriptor->Name; ++descriptor) {
    auto *names = reinterpret_cast<IMAGE_THUNK_DATA32 *>(image + descriptor->OriginalFirstThunk);
    auto *addresses = reinterpret_cast<IMAGE_THUNK_DATA32 *>(image + descriptor->FirstThunk);
    for (; names->u1.AddressOfData; ++names, ++addresses) {
      if (IMAGE_SNAP_BY_ORDINAL32(names->u1.Ordinal)) continue;
      const char *name =
          reinterpret_cast<IMAGE_IMPORT_BY_NAME *>(image + names->u1.AddressOfData)->Name;
      EXPECT_FALSE(kUncountedAllocators.count(name)) << "imports the allocator " << name;
      for (const CountedAllocator &allocator : kCountedAllocators) {
        if (std::strcmp(name, allocator.name) != 0) continue;
        *allocator.real = reinterpret_cast<void *>(addresses->u1.Function);
        DWORD protection;
        VirtualProtect(&addresses->u1.Function, sizeof(DWORD), PAGE_READWRITE, &protection);
        addresses->u1.Function = reinterpret_cast<DWORD>(allocator.counting);
        VirtualProtect(&addresses->u1.Function, sizeof(DWORD), protection, &protection);
        replaced.push_back({name, &addresses->u1.Function});
      }
    }
  }
  return replaced;
}

struct HeapScenario {
  const char *name;
  std::function<void(TestHost &)> prepare;  // before the load
  std::function<void(TestHost &)> drive;    // every call into the plug-in
};

void PrintTo(const HeapScenario &scenario, std::ostream *out) { *out << scenario.name; }

u16 __cdecl PreviousFilterHandingKeyBack(u16 key) { return key; }

const std::vector<DialogStep> kEditingScript = {
    DialogEvent(kEventOpened), SelectColour(3),    DialogEvent(kEventSelectionChanged),
    WorkButton(kKeyF2),        WorkButton(kKeyF3), WorkButton(kKeyF4),
    WorkButton(kKeyF5),        WorkButton(kKeyF6), WorkButton(kKeyF7),
    WorkButton(kKeyF8),        WorkButton(kKeyF9), WorkButton(kKeyF10),
    WorkButton(kKeyF11),       TypeInto(1, 300),   WorkButton(0x5001),
    SelectColour(20),          WorkButton(kKeyF2), KeyInDialog(kKeyShiftF11),
    KeyInDialog(kKeyF2),       DialogEvent(7),
};

// The scenarios check that they reached the paths they name, so that a count of zero means
// that those paths ran without the heap.
void EditStopReportAndNotice(TestHost &host) {
  char buffer[128];
  EXPECT_EQ(host.Start(buffer), 0);
  host.PressKey(kKeyF2);
  host.dialogScript = kEditingScript;
  EXPECT_EQ(host.PressKey(kKeyShiftF11), kKeyTaken);
  EXPECT_EQ(host.dialogRuns.size(), 1u);
  host.Stop();
  EXPECT_GT(host.CountCalls(kOrdinalHostProfileAccess), 16u);  // the stop wrote colours
  host.Status(1);
  host.Status(0);
  EXPECT_EQ(host.CountCalls(kOrdinalHostMessageBox), 1u);
  EXPECT_EQ(host.CountCalls(kOrdinalHostNoticeBox), 1u);
  host.OptionalA();
  host.OptionalB(0);
}

void RefusedStartReportAndNotice(TestHost &host) {
  char buffer[128];
  EXPECT_EQ(host.Start(buffer), -1);
  host.Status(1);
  host.Status(0);
  host.Stop();
  EXPECT_EQ(host.CountCalls(kOrdinalHostMessageBox), 1u);
}

const HeapScenario kHeapScenarios[] = {
    {"StartEditStopReportNotice",
     [](TestHost &host) {
       host.SetSetting("Kolor3", "255");
       host.noticeAnswer = 1;
     },
     EditStopReportAndNotice},
    {"BehindPreviousFilter",
     [](TestHost &host) {
       host.overridePreviousFilter = true;
       host.previousFilterAnswer = PreviousFilterHandingKeyBack;
     },
     EditStopReportAndNotice},
    {"MissingFeaturesReported",
     [](TestHost &host) { host.queryFeatures = [](i32, i32) -> u32 { return 5; }; },
     RefusedStartReportAndNotice},
    {"MissingServicesListed",
     [](TestHost &host) {
       host.missingOrdinals = {41613, 30005, 52224, 52023};
     },
     RefusedStartReportAndNotice},
    {"HostRefusalWithFullBuffer",
     [](TestHost &host) {
       host.acceptAnswer = 1;
       host.acceptReason = std::string(3072, 'x');
     },
     RefusedStartReportAndNotice},
    {"OlderHostReported", [](TestHost &host) { host.hostDate = 1; }, RefusedStartReportAndNotice},
};

class HeapBudgetTest : public PluginTest, public ::testing::WithParamInterface<HeapScenario> {};

}  // namespace

TEST_P(HeapBudgetTest, NoEntryPointKeyFilterOrEventHandlerCallAllocates) {
  GetParam().prepare(host);
  host.LoadPlugin();
  const std::vector<ReplacedImport> replaced = CountHeapCallsOf(host.plugin);
  ASSERT_FALSE(replaced.empty()) << "the module imports no allocator this check can count";
  // The stand-ins are live: a call through the module's own table entry is counted.
  HeapCalls = 0;
  for (const ReplacedImport &import : replaced)
    if (import.name == "free") reinterpret_cast<void(__cdecl *)(void *)> (*import.slot)(nullptr);
  ASSERT_EQ(HeapCalls, 1) << "free is not imported, or its entry was not replaced";

  HeapCalls = 0;
  GetParam().drive(host);
  std::printf("[budget] %s: %d heap calls through", GetParam().name, HeapCalls);
  for (const ReplacedImport &import : replaced) std::printf(" %s", import.name.c_str());
  std::printf("\n");
  EXPECT_EQ(HeapCalls, 0);
}

INSTANTIATE_TEST_SUITE_P(Scenarios, HeapBudgetTest, ::testing::ValuesIn(kHeapScenarios),
                         [](const auto &info) { return std::string(info.param.name); });
