// The marker the host keeps beside its settings file while it runs (see
// hostfacts/running_marker.h): created or taken over at the start, locked while the host
// runs, and gone with the host's last handle on it, also when the process is killed.
#pragma once

#include <windows.h>

#include <string>

namespace zoreva {

class RunningMarker {
 public:
  // `settingsPath` in UTF-8. A marker that cannot be made (a read-only folder) is no reason
  // not to run: the host then runs without one.
  explicit RunningMarker(const std::string &settingsPath);
  ~RunningMarker();
  RunningMarker(const RunningMarker &) = delete;
  RunningMarker &operator=(const RunningMarker &) = delete;

  bool Held() const { return file_ != INVALID_HANDLE_VALUE; }

 private:
  HANDLE file_ = INVALID_HANDLE_VALUE;
};

}  // namespace zoreva
