#!/usr/bin/env python3
"""The layering check on a tiny fixture tree: clean as shipped, and each rule failing when broken."""

import os
import shutil
import subprocess
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
SCRIPT = os.path.join(HERE, "check_layers.py")
FIXTURE = os.path.join(HERE, "fixture")


def run(root):
    result = subprocess.run([sys.executable, SCRIPT, "--root", root], capture_output=True, text=True)
    return result.returncode, result.stdout


def append(root, path, text):
    full = os.path.join(root, path)
    os.makedirs(os.path.dirname(full), exist_ok=True)
    with open(full, "a", encoding="utf-8") as file:
        file.write(text)


def replace(root, path, old, new):
    full = os.path.join(root, path)
    with open(full, encoding="utf-8") as file:
        text = file.read()
    assert old in text, (path, old)
    with open(full, "w", encoding="utf-8") as file:
        file.write(text.replace(old, new))


class LayeringCheckTest(unittest.TestCase):
    def setUp(self):
        self.temporary = tempfile.mkdtemp(prefix="kinetra-layering-")
        self.root = os.path.join(self.temporary, "tree")
        shutil.copytree(FIXTURE, self.root)

    def tearDown(self):
        shutil.rmtree(self.temporary)

    def test_the_fixture_passes(self):
        code, output = run(self.root)
        self.assertEqual(code, 0, output)
        self.assertIn("Layering check passed", output)

    def test_each_broken_rule_fails_and_names_the_place(self):
        rows = [
            ("an include upwards",
             lambda root: append(root, "src/base/other.h", '#include "top/parts/part.h"\n'),
             "src/base/other.h:2: `base` may not include top/parts/part.h (layer `top`)"),
            ("an include upwards written relative to the file",
             lambda root: append(root, "src/base/other.h", '#include "../top/parts/part.h"\n'),
             "`base` may not include ../top/parts/part.h"),
            ("an include upwards in angle brackets",
             lambda root: append(root, "src/base/other.h", "#include <top/parts/part.h>\n"),
             "`base` may not include top/parts/part.h"),
            ("a folder without a row",
             lambda root: append(root, "src/stray/stray.h", "#pragma once\n"),
             "src/stray/stray.h: no row of the layer table holds this folder"),
            ("a planned folder that exists",
             lambda root: append(root, "src/later/later.h", "#pragma once\n"),
             "src/later exists: mark its row built"),
            ("a built folder that is missing",
             lambda root: shutil.rmtree(os.path.join(root, "src", "base")),
             "`base` is marked built but src/base does not exist"),
            ("a row allowing a row below it",
             lambda root: replace(root, "docs/architecture.md", "| built | — |", "| built | `top` |"),
             "`base` may include `top`, which is no row above it"),
            ("two folders of one row including each other",
             lambda root: append(root, "src/top/parts/part.h", '#include "top/top.cpp"\n'),
             "folders include each other: src/top <-> src/top/parts"),
            ("a library without a row",
             lambda root: append(root, "src/top/parts/CMakeLists.txt", "add_library(parts_lib STATIC part.cpp)\n"),
             "src/top/parts/CMakeLists.txt builds parts_lib, which no row of the layer table names"),
            ("a row naming a library nobody builds",
             lambda root: replace(root, "docs/architecture.md", "`top_lib`", "`renamed_lib`"),
             "`top` names renamed_lib, which no CMakeLists.txt of src/ builds"),
            ("no table at all",
             lambda root: replace(root, "docs/architecture.md", "<!-- layer table end -->", ""),
             "no layer table"),
        ]
        for name, breakage, expected in rows:
            with self.subTest(name):
                root = os.path.join(self.temporary, name.replace(" ", "-"))
                shutil.copytree(FIXTURE, root)
                breakage(root)
                code, output = run(root)
                self.assertEqual(code, 1, output)
                self.assertIn(expected, output)


if __name__ == "__main__":
    unittest.main()
