#!/usr/bin/env python3
"""scripts/check-includes on small trees: a clean tree passes, each kind of bad include fails
with its file:line, and this checkout passes."""
import pathlib
import subprocess
import sys
import tempfile
import unittest

ROOT = pathlib.Path(__file__).resolve().parents[2]
CHECK = ROOT / "scripts" / "check-includes"


def run(tree):
    return subprocess.run([sys.executable, str(CHECK), str(tree)], capture_output=True, text=True)


def make_tree(base, files):
    for name, text in files.items():
        path = base / name
        path.parent.mkdir(parents=True, exist_ok=True)
        path.write_text(text)


# Downward includes only: each file reaches a folder below its own.
CLEAN = {
    "engine/Math.h": "#pragma once\n#include <cmath>\n",
    "foundation/Bus.h": '#pragma once\n#include "engine/Math.h"\n',
    "core/Rules.cpp": '#include "core/Rules.h"\n#include "foundation/Bus.h"\n',
    "core/Rules.h": "#pragma once\n",
    "screens/Menu.cpp": '#include "core/Rules.h"\n#include "ads/AdManager.h"\n',
    "content/Scene.cpp": '#include "screens/Menu.h"\n#include "core/Rules.h"\n',
    "tests/core/rules_test.cpp": '#include "content/Scene.h"\n#include "gtest/gtest.h"\n',
}


class CheckIncludesTest(unittest.TestCase):
    def test_a_clean_tree_passes(self):
        with tempfile.TemporaryDirectory() as tmp:
            make_tree(pathlib.Path(tmp), CLEAN)
            result = run(tmp)
            self.assertEqual(result.returncode, 0, result.stderr)
            self.assertEqual(result.stderr, "")

    def test_each_bad_include_fails_with_its_place(self):
        cases = [
            # (file, text, what the report must name)
            ("core/Pause.cpp", '#include "core/Rules.h"\n\n#include "screens/Menu.h"\n',
             "core/Pause.cpp:3: core/ may not include screens/"),
            ("engine/Host.h", '#pragma once\n#include "foundation/Bus.h"\n',
             "engine/Host.h:2: engine/ may not include foundation/"),
            ("foundation/Sound.cpp", '  #  include "core/Rules.h"\n',
             "foundation/Sound.cpp:1: foundation/ may not include core/"),
            ("ads/Overlay.cpp", '#include "content/Palette.h"\n',
             "ads/Overlay.cpp:1: ads/ may not include content/"),
            ("core/Odd.cpp", '#include "Rules.h"\n', 'core/Odd.cpp:1: "Rules.h" names no folder'),
            ("core/New.cpp", '#include "wheel/Spin.h"\n',
             'core/New.cpp:1: "wheel/Spin.h" is in wheel/, which has no place'),
        ]
        for name, text, expected in cases:
            with self.subTest(name=name), tempfile.TemporaryDirectory() as tmp:
                make_tree(pathlib.Path(tmp), {**CLEAN, name: text})
                result = run(tmp)
                self.assertEqual(result.returncode, 1, result.stderr)
                self.assertIn(expected, result.stderr)
                self.assertIn("1 include(s) against the layer order", result.stderr)

    def test_a_cycle_is_caught_from_the_side_that_points_up(self):
        with tempfile.TemporaryDirectory() as tmp:
            make_tree(pathlib.Path(tmp), {**CLEAN, "core/Rules.h": '#pragma once\n#include "screens/Menu.h"\n'})
            result = run(tmp)
            self.assertEqual(result.returncode, 1)
            self.assertIn("core/Rules.h:2: core/ may not include screens/", result.stderr)
            self.assertNotIn("screens/Menu.cpp", result.stderr)

    def test_a_missing_folder_is_a_usage_error(self):
        result = run("/nonexistent/wellspring-tree")
        self.assertEqual(result.returncode, 2)
        self.assertIn("is not a folder", result.stderr)

    def test_this_checkout_keeps_the_order(self):
        result = run(ROOT)
        self.assertEqual(result.returncode, 0, result.stderr)


if __name__ == "__main__":
    unittest.main()
