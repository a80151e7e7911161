// How the host shows that it runs on a settings file: a marker file beside it
// ("veldra.ini.running") that names the running process, on one byte of which the host holds
// a shared lock as long as it runs. The host saves its live colours at quit, over whatever
// another program wrote into the file meanwhile; the scheme companion looks for the lock
// before it writes. A marker whose lock is gone outlived its host (killed, or its machine
// stopped) and means nothing. Header only.
//
// The lock is what counts, not the file: locks end with their process whatever way it ends.
// Under wine a lock is also a Unix record lock (fcntl) that the wine server holds, so a
// program built for Linux sees it as well. The locked byte lies far past the marker's text
// because on Windows a locked range cannot be read by other handles.
#pragma once

#include <cstdint>

namespace zoreva::host {

inline constexpr char kRunningMarkerSuffix[] = ".running";
inline constexpr std::uint32_t kRunningLockOffset = 1u << 20;
inline constexpr std::uint32_t kRunningLockLength = 1;

}  // namespace zoreva::host
