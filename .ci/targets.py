#!/usr/bin/python3
"""Names the build targets a kind of run needs, read from CMake's file API.

  targets.py <build dir> tests [LABELS] [--shard K/N]
      test executables (they link brelo_test_main) and the helper programs
      and libraries whose sources live in a tests/ folder. With LABELS, a
      regular expression as ctest -L takes it, only the test executables that
      have a test with a matching label (helpers are always named). With
      --shard, only every Nth of those test executables in name order,
      starting at the Kth (from 0): N runs with K = 0..N-1 name each once.
  targets.py <build dir> fuzzers
      libFuzzer targets (built into <build>/fuzz/)

The sanitizer runs build only these (Ninja builds what they depend on), so
benchmarks, programs no test needs and tests they do not run cost nothing
there. The build folder must have been configured with the query file
.cmake/api/v1/query/codemodel-v2 in place (.ci/lib.sh brelo_configure does).

A test executable's labels are read from the <name>_properties.cmake file
that brelo_add_test writes beside it; when that file is missing or reads
differently, the executable is named anyway: building too much is safe,
leaving out a test is not.
"""
import json
import pathlib
import re
import sys

TEST_MAIN = "brelo_test_main"
BUILT_KINDS = {"EXECUTABLE", "SHARED_LIBRARY", "MODULE_LIBRARY"}
LABELS_SETTING = re.compile(r'\bLABELS\s+"([^"]*)"')


def load_targets(build):
    reply = build / ".cmake" / "api" / "v1" / "reply"
    indexes = sorted(reply.glob("index-*.json"))
    if not indexes:
        sys.exit(f"targets.py: no CMake file-API answer in {reply}; configure first")
    index = json.loads(indexes[-1].read_text())
    codemodel = json.loads((reply / index["reply"]["codemodel-v2"]["jsonFile"]).read_text())
    for summary in codemodel["configurations"][0]["targets"]:
        yield json.loads((reply / summary["jsonFile"]).read_text())


def depends_on(target, name):
    return any(dep["id"].split("::")[0] == name for dep in target.get("dependencies", []))


def has_sources_in_tests_folder(target):
    return any("/tests/" in "/" + source["path"] for source in target.get("sources", []))


def is_fuzzer(target):
    return any(artifact["path"].startswith("fuzz/") for artifact in target.get("artifacts", []))


def test_labels(build, target):
    """The labels of a test executable's tests; None when they cannot be read."""
    folder = build / target.get("paths", {}).get("build", ".")
    try:
        text = (folder / f"{target['name']}_properties.cmake").read_text()
    except OSError:
        return None
    match = LABELS_SETTING.search(text)
    return [label for label in match.group(1).split(";") if label] if match else None


def wanted_for_tests(build, target, label_pattern):
    if target["type"] not in BUILT_KINDS or is_fuzzer(target):
        return False
    if not depends_on(target, TEST_MAIN):
        return has_sources_in_tests_folder(target)
    if label_pattern is None:
        return True
    labels = test_labels(build, target)
    return labels is None or any(label_pattern.search(label) for label in labels)


USAGE = "usage: targets.py <build dir> tests [LABELS] [--shard K/N] | targets.py <build dir> fuzzers"


def parse_shard(text):
    """(K, N) from "K/N" with 0 <= K < N; exits with the usage otherwise."""
    match = re.fullmatch(r"(\d+)/(\d+)", text)
    if not match or not 0 <= int(match.group(1)) < int(match.group(2)):
        sys.exit(f"targets.py: a shard is K/N with 0 <= K < N, not {text!r}\n{USAGE}")
    return int(match.group(1)), int(match.group(2))


def test_targets(build, pattern, shard):
    targets = [t for t in load_targets(build) if wanted_for_tests(build, t, pattern)]
    executables = sorted(t["name"] for t in targets if depends_on(t, TEST_MAIN))
    helpers = [t["name"] for t in targets if not depends_on(t, TEST_MAIN)]
    index, count = shard
    return helpers + executables[index::count]


def main():
    args = sys.argv[1:]
    shard = (0, 1)
    if len(args) >= 2 and args[-2] == "--shard":
        shard = parse_shard(args[-1])
        args = args[:-2]
    if len(args) < 2 or args[1] not in ("tests", "fuzzers") or len(args) > (3 if args[1] == "tests" else 2):
        sys.exit(USAGE)
    build = pathlib.Path(args[0])
    if args[1] == "fuzzers":
        names = [t["name"] for t in load_targets(build) if is_fuzzer(t)]
    else:
        pattern = re.compile(args[2]) if len(args) == 3 else None
        names = test_targets(build, pattern, shard)
    for name in sorted(names):
        print(name)


if __name__ == "__main__":
    main()
