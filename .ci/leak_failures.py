#!/usr/bin/python3
"""Tells, from ctest's JUnit file, which failed tests failed only because
LeakSanitizer reported a leak.

usage: leak_failures.py JUNIT.xml

Prints a ctest -R expression naming those tests, when there are any. Exits 0
when every failure is such a leak report; 1 when any test failed for another
reason (naming those on standard error; the leak reports are still printed,
so that one unrelated failure does not hide whether they pass); 2 when
nothing failed or the file cannot be read.

The ASan test pass runs with the fast unwinder, which stops at the first
library without frame pointers; the suppressions of .ci/lsan.supp need the
whole allocating stack, so the leak failures are run once more with the
slow unwinder before they count.
"""
import re
import sys
import xml.etree.ElementTree as ElementTree

LEAK = "ERROR: LeakSanitizer: detected memory leaks"
OTHER_ERRORS = ("ERROR: AddressSanitizer", "runtime error:", "[  FAILED  ]", "WARNING: ThreadSanitizer")


def ctest_escape(name):
    """The name as a literal in the regular expressions ctest -R takes."""
    return re.sub(r"([.^$*+?()\[\]{}|\\])", r"\\\1", name)


def main():
    if len(sys.argv) != 2:
        print(__doc__, file=sys.stderr)
        return 2
    try:
        cases = ElementTree.parse(sys.argv[1]).getroot().iter("testcase")
    except (OSError, ElementTree.ParseError) as error:
        print("leak_failures: %s" % error, file=sys.stderr)
        return 2
    leaks, others = [], []
    for case in cases:
        if case.find("failure") is None:
            continue
        output = "".join(case.find("system-out").itertext()) if case.find("system-out") is not None else ""
        name = case.get("name", "")
        if LEAK in output and not any(error in output for error in OTHER_ERRORS):
            leaks.append(name)
        else:
            others.append(name)
    if leaks:
        print("^(%s)$" % "|".join(ctest_escape(name) for name in leaks))
    if others:
        print("failed for other reasons than a leak report: %s" % " ".join(others), file=sys.stderr)
        return 1
    return 0 if leaks else 2


if __name__ == "__main__":
    sys.exit(main())
