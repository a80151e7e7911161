#!/usr/bin/env python3
"""The test runner (tools/run_tests.py) classifies every kind of run as docs/testing.md
says. Each run is of a fake build folder whose tests are small fake programs (fakes/): a
GoogleTest stand-in, script tests that source tools/testlib.sh, and a stand-in wine server
that, like wine's, runs once per prefix and TMPDIR."""

from __future__ import annotations

import json
import os
import re
import shutil
import subprocess
import sys
import tempfile
import threading
import unittest
from pathlib import Path

TOOLS = Path(__file__).resolve().parent.parent
FAKES = TOOLS / "tests" / "fakes"
GTEST = FAKES / "fake_gtest.py"


class FakeRun:
    """One run of the runner over a fake build folder; tests: (name, command, properties)."""

    def __init__(self, root: Path, tests: list[tuple[str, list[str], dict[str, str]]]):
        self.build = root / "build"
        self.state = root / "state"
        (self.build / "wineprefix").mkdir(parents=True)
        self.state.mkdir()
        lines = []
        for name, command, properties in tests:
            words = " ".join(f'"{word}"' for word in command)
            lines.append(f"add_test([=[{name}]=] {words})")
            if properties:
                values = " ".join(f'{k} "{v}"' for k, v in properties.items())
                lines.append(f"set_tests_properties([=[{name}]=] PROPERTIES {values})")
        (self.build / "CTestTestfile.cmake").write_text("\n".join(lines) + "\n")

    def run(self) -> None:
        environment = {k: v for k, v in os.environ.items() if not k.startswith("WINE")}
        environment.update(PATH=f"{FAKES}:{os.environ['PATH']}", FAKE_STATE=str(self.state))
        finished = subprocess.run(
            [sys.executable, str(TOOLS / "run_tests.py"), str(self.build), "--jobs", "4"],
            env=environment,
            stdin=subprocess.DEVNULL,
            capture_output=True,
            text=True,
            timeout=120,
        )
        self.status = finished.returncode
        self.output = finished.stdout + finished.stderr
        self.results = json.loads((self.build / "test-results.json").read_text())

    def runs_of(self, name: str) -> int:
        log = self.state / "runs.log"
        return log.read_text().split().count(name) if log.exists() else 0

    def servers_started(self) -> int:
        log = self.build / "wineprefix" / "servers" / "started.log"
        return len(log.read_text().splitlines())

    def summary(self, pattern: str) -> re.Match:
        match = re.search(pattern, self.output)
        assert match, f"no line matching {pattern!r} in:\n{self.output}"
        return match


def gtest(name: str, *arguments: str, timeout: str = "20", **environment: str):
    properties = {"TIMEOUT": timeout}
    if environment:
        properties["ENVIRONMENT"] = ";".join(f"{k}={v}" for k, v in environment.items())
    return (name, [str(GTEST), f"--program={name}", *arguments, f"--gtest_filter={name}"],
            properties)


def script(name: str):
    return (name, [str(FAKES / f"{name}.sh")], {"TIMEOUT": "20"})


def runs(root: Path) -> dict[str, FakeRun]:
    every_kind = FakeRun(root / "every_kind", [
        gtest("Case.Pass"),
        gtest("Case.Fail"),
        gtest("Case.Dies"),
        gtest("Case.DiesOnce"),
        gtest("Case.Hangs", timeout="2"),
        gtest("OwnTemp.Pass", TMPDIR=str(root / "elsewhere")),
        script("script_passes"),
        script("script_fails"),
        script("script_fails_in_a_subshell"),
        script("script_ends_without_a_verdict"),
    ])
    # Two cases in one program run, which ends with status 1 after its report.
    leaks = ("Leak.First", [str(GTEST), "--exit-after-report=1",
                            "--gtest_filter=Leak.First"], {})
    leaks_too = ("Leak.Second", [str(GTEST), "--exit-after-report=1",
                                 "--gtest_filter=Leak.Second"], {})
    at_exit = FakeRun(root / "at_exit", [leaks, leaks_too])
    killed = FakeRun(root / "killed", [gtest("Server.KillsTheServerOnce")])
    killed_by_script = FakeRun(root / "killed_by_script", [script("script_kills_the_server_once")])
    second_server = FakeRun(root / "second_server", [script("script_starts_a_server_of_its_own")])
    all_runs = {"every_kind": every_kind, "at_exit": at_exit, "killed": killed,
                "killed_by_script": killed_by_script, "second_server": second_server}
    threads = [threading.Thread(target=r.run) for r in all_runs.values()]
    for thread in threads:
        thread.start()
    for thread in threads:
        thread.join()
    return all_runs


class RunnerTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.root = Path(tempfile.mkdtemp(prefix="runner-test-"))
        cls.runs = runs(cls.root)

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.root, ignore_errors=True)

    def test_every_kind_of_test_gets_the_verdict_its_run_earned(self):
        run = self.runs["every_kind"]
        # name, verdict, why it was run a second time (None: it ran once), runs
        table = [
            ("Case.Pass", "pass", None, 1),
            ("Case.Fail", "fail", None, 1),
            ("Case.Dies", None, "its program ended in it (status -9)", 2),
            ("Case.DiesOnce", "pass", "its program ended in it (status -9)", 2),
            ("Case.Hangs", None, "hung (over 2 s)", 2),
            ("OwnTemp.Pass", "pass", None, 1),
            ("script_passes", "pass", None, None),
            ("script_fails", "fail", None, None),
            ("script_fails_in_a_subshell", "fail", None, None),
            ("script_ends_without_a_verdict", None,
             "it ended without its verdict line (status 1)", None),
        ]
        for name, verdict, retried_because, runs in table:
            with self.subTest(name):
                result = run.results[name]
                self.assertEqual(result["verdict"], verdict, run.output)
                self.assertEqual(result["retried_because"], retried_because)
                if runs is not None:
                    self.assertEqual(run.runs_of(name), runs)
        for name in ("script_fails", "script_fails_in_a_subshell"):
            with self.subTest(name):
                ran = (run.state / f"{name}.runs").read_text().splitlines()
                self.assertEqual(len(ran), 1, "a failed check was run again")
                self.assertFalse(Path(ran[0]).exists(), "the work folder was left behind")
        self.assertNotEqual(run.status, 0)
        run.summary(r"run-tests: 4 passed, 3 failed, 3 without a verdict, 0 skipped, of 10 tests")

    def test_every_program_under_wine_shares_the_one_watched_server(self):
        run = self.runs["every_kind"]
        starts = int(run.summary(r"wine server started (\d+) times, crashed 0 times").group(1))
        self.assertEqual(run.servers_started(), starts)
        self.assertNotIn("other wine servers", run.output)

    def test_a_program_that_ends_badly_after_its_cases_passed_fails_them(self):
        run = self.runs["at_exit"]
        for name in ("Leak.First", "Leak.Second"):
            with self.subTest(name):
                self.assertEqual(run.results[name]["verdict"], "fail")
                self.assertEqual(run.results[name]["failed_because"],
                                 "its program ended with status 1 after its cases passed")
                self.assertIsNone(run.results[name]["retried_because"])
        self.assertIn("LeakSanitizer: detected memory leaks", run.output)
        self.assertNotEqual(run.status, 0)

    def test_a_killed_wine_server_is_noticed_and_its_test_runs_again_in_a_fresh_one(self):
        for run_name, test in [("killed", "Server.KillsTheServerOnce"),
                               ("killed_by_script", "script_kills_the_server_once")]:
            with self.subTest(test):
                run = self.runs[run_name]
                result = run.results[test]
                self.assertEqual(result["verdict"], "pass", run.output)
                self.assertEqual(result["retried_because"], "the wine server crashed")
                run.summary(r"wine server started 2 times, crashed 1 times")
                self.assertEqual(run.status, 0, run.output)

    def test_a_second_wine_server_on_the_prefix_fails_the_run(self):
        run = self.runs["second_server"]
        self.assertEqual(run.results["script_starts_a_server_of_its_own"]["verdict"], "pass")
        run.summary(r"1 other wine servers ran on the prefix")
        self.assertNotEqual(run.status, 0)


if __name__ == "__main__":
    outcome = unittest.main(exit=False, verbosity=2).result
    print("zoreva-test-verdict: " + ("pass" if outcome.wasSuccessful() else "fail"))
    sys.exit(0 if outcome.wasSuccessful() else 1)
