# The shared start of every script test (sourced, never run). A script test ends at its
# first `fail MESSAGE` or at `pass [MESSAGE]`; each prints the verdict line the test runner
# reads (tools/run_tests.py), so that a failed check is a failure at once and is never run
# again. A script that ends without either has no verdict: the runner takes it for a fault
# of the machinery and runs it once more.
#
#   $work          a private folder, removed at exit
#   tmux ...       tmux on the test's own server (its socket in $work), killed at exit
#   on_exit CMD    one more command to run at exit, before $work goes
#   on_failure CMD one more command to run when a check fails, before the verdict (to show
#                  what the test saw)
#
# The script keeps its own shell options (set -e or not); this file sets none.

if [[ -z ${zoreva_testlib_shell:-} ]]; then
  zoreva_testlib_shell=$BASHPID
  zoreva_testlib_exit_commands=()
  zoreva_testlib_failure_commands=()
  work=$(mktemp -d) || {
    echo "no private work folder could be made" >&2
    exit 1
  }
  tmux_socket=$work/tmux

  tmux() { command tmux -S "$tmux_socket" "$@"; }

  on_exit() { zoreva_testlib_exit_commands+=("$*"); }
  on_failure() { zoreva_testlib_failure_commands+=("$*"); }

  zoreva_testlib_cleanup() {
    local command
    for command in "${zoreva_testlib_exit_commands[@]}"; do
      eval "$command" || true
    done
    [[ -S $tmux_socket ]] && { command tmux -S "$tmux_socket" kill-server 2>/dev/null || true; }
    rm -rf "$work"
  }
  trap zoreva_testlib_cleanup EXIT
  # A fail inside a subshell ends the whole script through this signal.
  trap 'exit 1' TERM

  fail() {
    printf 'FAIL: %s\n' "$*" >&2
    local command
    for command in "${zoreva_testlib_failure_commands[@]}"; do
      eval "$command" >&2 || true
    done
    if [[ $BASHPID != "$zoreva_testlib_shell" ]]; then
      # In a subshell the standard output may be captured: the verdict goes to the error
      # stream, and the script itself is ended.
      echo "zoreva-test-verdict: fail" >&2
      kill -TERM "$zoreva_testlib_shell"
      exit 1
    fi
    echo "zoreva-test-verdict: fail"
    exit 1
  }

  pass() {
    (($# == 0)) || printf '%s\n' "$*"
    echo "zoreva-test-verdict: pass"
    exit 0
  }
fi
