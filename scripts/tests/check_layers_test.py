#!/usr/bin/python3
"""scripts/check-layers on small trees planted in a temporary folder."""
import pathlib
import subprocess
import tempfile
import textwrap
import unittest

SCRIPT = pathlib.Path(__file__).resolve().parent.parent / "check-layers"

TABLE = """\
# Architecture

Some prose the checker skips, with a table of its own:

| not | this |
|---|---|
| a | b |

<!-- layer table: read by scripts/check-layers -->
| level | room | folders | kind | what it holds |
|---|---|---|---|---|
| 0 | testing | `testing/` | tests | shared test main |
| 1 | base | `base/` | code | logging |
| 2 | core | `core/`, `more/` | code | the model, in two folders |
| 3 | deep | `core/deep/` | code | nested in core's folder |
| 3 | pagea | `pagea/` | code | page |
| 3 | pageb | `pageb/` | code | page |
| 3 | fakes | `fakes/` | peer | stand-ins |
| 4 | top | `top/` | code | composition root |

Prose after the table.
"""

# A tree that keeps every rule, including the cases that look close to a
# violation: relative includes, a peer using lower test support, tests using
# stand-ins, and folders the checker must not read.
CLEAN = {
    "ARCHITECTURE.md": TABLE,
    "testing/test_main.h": '#include "gtest/gtest.h"\n',
    "base/log.h": "#include <string>\n#include <core/model.h>\n",
    "base/tests/log_test.cpp": '#include "base/log.h"\n#include "testing/test_main.h"\n',
    "core/model.h": '#include "base/log.h"\n',
    "core/model.cpp": '#include "core/model.h"\n#include "model.h"\n#include "missing_here.h"\n',
    "core/deep/part.h": '#include "core/model.h"\n#include "../model.h"\n',
    "more/extra.h": '#include "core/model.h"\n',
    "core/testing/fake_model.h": '#include "core/model.h"\n#include "testing/test_main.h"\n',
    "core/tests/model_test.cpp": '#include "core/testing/fake_model.h"\n#include "../model.h"\n',
    "pagea/page.h": '#include "core/model.h"\n#include "more/extra.h"\n',
    "pagea/page.cpp": '#include "page.h"\n// #include "pageb/page.h" would cross\n',
    "pagea/tests/page_test.cpp": textwrap.dedent("""\
        #include "pagea/page.h"
        #include "core/testing/fake_model.h"
        #include "fakes/server.h"
        #include "testing/test_main.h"
        """),
    "pageb/page.h": '#include "base/log.h"\n',
    "fakes/server.h": '#include "core/testing/fake_model.h"\n#include "testing/test_main.h"\n#include "base/log.h"\n',
    "fakes/server.cpp": '#include "server.h"\n',
    "top/app.cpp": '#include "pagea/page.h"\n#include "pageb/page.h"\n#include "core/deep/part.h"\n',
    # Not ours to read: generated, vendored and tool folders.
    "build-x/gen.cpp": '#include "top/app.h"\n',
    "pagea/build/gen.cpp": '#include "top/app.h"\n',
    "node_modules/thing.c": '#include "top/app.h"\n',
    "cmake/probe.cpp": '#include "top/app.h"\n',
    "docs/example.cpp": '#include "top/app.h"\n',
    "base/CMakeLists.txt": "add_library(base_lib STATIC log.cpp)\n",
    "core/CMakeLists.txt": textwrap.dedent("""\
        add_library(core_lib STATIC model.cpp)
        target_link_libraries(core_lib PUBLIC base_lib PRIVATE m Threads::Threads)
        # target_link_libraries(core_lib PUBLIC top_lib) is only a comment
        include(testing/fakes.cmake)
        brelo_add_test(model_test SOURCES tests/model_test.cpp LIBS top_lib)
        """),
    "core/testing/fakes.cmake": "add_library(core_fakes STATIC fake_model.cpp)\n"
                                "target_link_libraries(core_fakes PUBLIC core_lib base_lib)\n",
    "pagea/CMakeLists.txt": textwrap.dedent("""\
        add_library(pagea_lib STATIC page.cpp)
        target_link_libraries(pagea_lib
          PUBLIC core_lib
          PRIVATE $<$<BOOL:${X}>:pageb_lib> ${EXTRA_LIBS} "base_lib")
        add_executable(pagea_demo demo.cpp)
        target_link_libraries(pagea_demo PRIVATE top_lib core_fakes)
        """),
    "pagea/tests/page.cmake": "add_library(pagea_test_support STATIC support.cpp)\n"
                              "target_link_libraries(pagea_test_support PUBLIC core_fakes pagea_lib fakes_lib)\n",
    "pageb/CMakeLists.txt": "add_library(pageb_lib STATIC page.cpp)\n",
    "fakes/CMakeLists.txt": "add_library(fakes_lib STATIC server.cpp)\n"
                            "target_link_libraries(fakes_lib PUBLIC core_fakes base_lib)\n",
    "top/CMakeLists.txt": "add_library(top_lib STATIC app.cpp)\n"
                          "target_link_libraries(top_lib PUBLIC pagea_lib pageb_lib)\n",
}

UP = "up: a room includes a room of a higher level"
ACROSS = "across: a room includes another room of its level"
SUPPORT = "production code includes test support"


def include(path, line, text, room, room_level, target, target_level, reason):
    return (f'{path}:{line}: "{text}": room {room} (level {room_level}) -> '
            f"room {target} (level {target_level}): {reason}")


# (name, files planted over the clean tree, violation lines expected)
VIOLATION_CASES = [
    ("clean tree", {}, []),
    ("upward include",
     {"base/log.cpp": '#include "base/log.h"\n\n#include "core/model.h"\n'},
     [include("base/log.cpp", 3, "core/model.h", "base", 1, "core", 2, UP)]),
    ("spaces around the hash",
     {"base/log.cpp": '  #  include   "top/app.h"\n'},
     [include("base/log.cpp", 1, "top/app.h", "base", 1, "top", 4, UP)]),
    ("room with two folders",
     {"base/log.cpp": '#include "more/extra.h"\n'},
     [include("base/log.cpp", 1, "more/extra.h", "base", 1, "core", 2, UP)]),
    ("longest folder wins",
     {"core/model.cpp": '#include "core/deep/part.h"\n'},
     [include("core/model.cpp", 1, "core/deep/part.h", "core", 2, "deep", 3, UP)]),
    ("page includes another page",
     {"pagea/page.cpp": '#include "pagea/page.h"\n#include "pageb/page.h"\n'},
     [include("pagea/page.cpp", 2, "pageb/page.h", "pagea", 3, "pageb", 3, ACROSS)]),
    ("test reaches a higher room",
     {"core/tests/model_test.cpp": '#include "core/model.h"\n#include "pagea/page.h"\n'},
     [include("core/tests/model_test.cpp", 2, "pagea/page.h", "core", 2, "pagea", 3, UP)]),
    ("test of a lower room is no licence to go across",
     {"pagea/tests/page_test.cpp": '#include "pageb/page.h"\n'},
     [include("pagea/tests/page_test.cpp", 1, "pageb/page.h", "pagea", 3, "pageb", 3, ACROSS)]),
    ("test includes a lower room's test support",
     {"top/bench/app_bench.cpp": '#include "core/testing/fake_model.h"\n#include "pagea/tests/page_test.cpp"\n'},
     []),
    ("production code includes a lower room's test support",
     {"pagea/page.cpp": '#include "core/testing/fake_model.h"\n'},
     [include("pagea/page.cpp", 1, "core/testing/fake_model.h", "pagea", 3, "core", 2, SUPPORT)]),
    ("production code includes its own room's test support",
     {"core/model.cpp": '#include "core/model.h"\n#include "core/tests/model_test.cpp"\n'},
     [include("core/model.cpp", 2, "core/tests/model_test.cpp", "core", 2, "core", 2, SUPPORT)]),
    ("production code includes the tests room",
     {"top/app.cpp": '#include "testing/test_main.h"\n'},
     [include("top/app.cpp", 1, "testing/test_main.h", "top", 4, "testing", 0, SUPPORT)]),
    ("the tests room reaches up",
     {"testing/test_main.h": '#include "base/log.h"\n'},
     [include("testing/test_main.h", 1, "base/log.h", "testing", 0, "base", 1, UP)]),
    ("relative include into a higher room",
     {"core/model.cpp": '#include "model.h"\n#include "../pagea/page.h"\n'},
     [include("core/model.cpp", 2, "../pagea/page.h", "core", 2, "pagea", 3, UP)]),
    ("relative include of a sibling in a nested room",
     {"core/deep/more.h": '#include "part.h"\n', "core/model.cpp": '#include "deep/more.h"\n'},
     [include("core/model.cpp", 1, "deep/more.h", "core", 2, "deep", 3, UP)]),
    ("file outside every room",
     {"misc/orphan.cpp": '#include "top/app.h"\n'},
     ["misc/orphan.cpp: not in any room of the layer table"]),
    ("stand-in included by production code",
     {"top/app.cpp": '#include "pagea/page.h"\n#include "fakes/server.h"\n'},
     [include("top/app.cpp", 2, "fakes/server.h", "top", 4, "fakes", 3,
              "production code includes a stand-in")]),
    ("stand-in included by the tests room and by a test below it",
     {"testing/with_server.h": '#include "fakes/server.h"\n',
      "base/tests/server_test.cpp": '#include "fakes/server.h"\n'},
     []),
    ("stand-in reaches its own level and above",
     {"fakes/server.cpp": '#include "pageb/page.h"\n#include "top/app.h"\n'},
     [include("fakes/server.cpp", 1, "pageb/page.h", "fakes", 3, "pageb", 3, ACROSS),
      include("fakes/server.cpp", 2, "top/app.h", "fakes", 3, "top", 4, UP)]),
    ("library links a higher room's library",
     {"base/CMakeLists.txt": "add_library(base_lib STATIC log.cpp)\n"
                             "target_link_libraries(base_lib\n  PUBLIC m\n  PRIVATE\n    pagea_lib)\n"},
     ["base/CMakeLists.txt:5: target base_lib (room base) links pagea_lib (room pagea): "
      "up: a room links a room of a higher level"]),
    ("library links lower rooms' libraries",
     {"top/CMakeLists.txt": "add_library(top_lib STATIC app.cpp)\n"
                            "target_link_libraries(top_lib PUBLIC core_lib base_lib)\n"},
     []),
    ("test support library links a higher room's library",
     {"pagea/tests/page.cmake": "add_library(pagea_test_support STATIC support.cpp)\n"
                                "target_link_libraries(pagea_test_support PUBLIC top_lib)\n"},
     ["pagea/tests/page.cmake:2: target pagea_test_support (room pagea) links top_lib (room top): "
      "up: a room links a room of a higher level"]),
    ("library links a library of its level",
     {"pageb/CMakeLists.txt": "add_library(pageb_lib STATIC page.cpp)\n"
                              "target_link_libraries(pageb_lib PRIVATE pagea_lib)\n"},
     ["pageb/CMakeLists.txt:2: target pageb_lib (room pageb) links pagea_lib (room pagea): "
      "across: a room links another room of its level"]),
    ("link declared in a test fragment still binds the library",
     {"core/tests/extra.cmake": "target_link_libraries(core_lib PUBLIC top_lib)\n"},
     ["core/tests/extra.cmake:1: target core_lib (room core) links top_lib (room top): "
      "up: a room links a room of a higher level"]),
    ("production library links test support",
     {"top/CMakeLists.txt": "add_library(top_lib STATIC app.cpp)\n"
                            "target_link_libraries(top_lib PUBLIC pagea_lib core_fakes)\n"},
     ["top/CMakeLists.txt:2: target top_lib (room top) links core_fakes (room core): "
      "production library links test support"]),
    ("production library links a stand-in",
     {"top/CMakeLists.txt": "add_library(top_lib STATIC app.cpp)\n"
                            "target_link_libraries(top_lib PUBLIC fakes_lib)\n"},
     ["top/CMakeLists.txt:2: target top_lib (room top) links fakes_lib (room fakes): "
      "production library links a stand-in"]),
]

# (name, table text or None for no table file, words the message must hold)
TABLE_CASES = [
    ("no table file", None, ["ARCHITECTURE.md", "cannot read"]),
    ("no marker", TABLE.replace("<!-- layer table", "<!-- tables"), ["marks the layer table"]),
    ("nothing after the marker", TABLE.split("<!-- layer table")[0] + "<!-- layer table -->\n",
     ["no markdown table follows"]),
    ("no kind column", TABLE.replace("| kind |", "| sort |"), ["no 'kind' column"]),
    ("no separator row", TABLE.replace("|---|---|---|---|---|\n", ""), ["|---|"]),
    ("level not a number", TABLE.replace("| 2 | core |", "| two | core |"), ["level 'two'"]),
    ("unknown kind", TABLE.replace("| peer |", "| fake |"), ["kind 'fake'"]),
    ("folder without its slash", TABLE.replace("`pageb/`", "`pageb`"), ["`pageb`"]),
    ("folder not backticked", TABLE.replace("`top/`", "top/"), ["backticked"]),
    ("folder climbing out", TABLE.replace("`top/`", "`../top/`"), ["`../top/`"]),
    ("folder of two rooms", TABLE.replace("`top/`", "`pagea/`"), ["`pagea/`", "room pagea"]),
    ("room twice", TABLE.replace("| pageb |", "| pagea |"), ["room pagea appears twice"]),
    ("row short of cells", TABLE.replace("| 4 | top | `top/` | code |", "| 4 | top | `top/` |"),
     ["cells where the header has"]),
    ("header only", TABLE.split("| 0 | testing")[0], ["no rows"]),
]


class CheckLayersTest(unittest.TestCase):
    def plant(self, files):
        folder = tempfile.TemporaryDirectory(prefix="check-layers-")
        self.addCleanup(folder.cleanup)
        root = pathlib.Path(folder.name)
        for rel, text in files.items():
            if text is None:
                continue
            path = root / rel
            path.parent.mkdir(parents=True, exist_ok=True)
            path.write_text(text, encoding="utf-8")
        return root

    def run_script(self, root, *args):
        return subprocess.run(["/usr/bin/python3", str(SCRIPT), "--root", str(root), *args],
                              capture_output=True, text=True, timeout=60)

    def test_violations(self):
        for name, files, expected in VIOLATION_CASES:
            with self.subTest(name):
                result = self.run_script(self.plant({**CLEAN, **files}))
                self.assertEqual(result.stdout.splitlines() if expected else [], expected,
                                 result.stdout + result.stderr)
                if expected:
                    self.assertEqual(result.returncode, 1)
                    files_named = len({line.split(":")[0] for line in expected})
                    self.assertEqual(result.stderr.strip(),
                                     f"check-layers: {len(expected)} violations in {files_named} files")
                else:
                    self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
                    self.assertRegex(result.stdout, r"^check-layers: \d+ files, \d+ includes, layers hold$")

    def test_clean_tree_counts_only_our_sources_and_includes(self):
        result = self.run_script(self.plant(CLEAN))
        sources = [rel for rel in CLEAN if rel.endswith((".h", ".cpp", ".c"))
                   and rel.split("/")[0] not in ("build-x", "node_modules", "cmake", "docs")
                   and not rel.startswith("pagea/build/")]
        # Includes of our rooms, as planted: angle brackets, outside headers,
        # comments and files that do not exist relative to their includer
        # are not ours.
        ours = 0
        for rel in sources:
            for line in CLEAN[rel].splitlines():
                if line.startswith('#include "') and not any(
                        name in line for name in ("gtest/", "missing_here.h")):
                    ours += 1
        self.assertEqual(result.stdout.strip(),
                         f"check-layers: {len(sources)} files, {ours} includes, layers hold")

    def test_table_flag_overrides_the_default(self):
        broken = TABLE.replace("| 1 | base |", "| 9 | base |")
        root = self.plant({**CLEAN, "ARCHITECTURE.md": broken, "notes/table.md": TABLE})
        self.assertEqual(self.run_script(root).returncode, 1)
        result = self.run_script(root, "--table", str(root / "notes/table.md"))
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)

    def test_broken_tables(self):
        for name, table, words in TABLE_CASES:
            with self.subTest(name):
                result = self.run_script(self.plant({**CLEAN, "ARCHITECTURE.md": table}))
                self.assertEqual(result.returncode, 2, result.stdout + result.stderr)
                self.assertEqual(result.stdout, "")
                for word in words:
                    self.assertIn(word, result.stderr)


if __name__ == "__main__":
    unittest.main()
