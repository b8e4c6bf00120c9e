#!/usr/bin/env python3
"""tools/check_layers.py on small trees: each planted wrong-way include fails
the check and is named with its file and line; the allowed directions pass.
(CTest runs the check on the repository itself as layers.tree.)"""
import os
import subprocess
import sys
import tempfile
import unittest

CHECK = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools", "check_layers.py")

# Allowed in every case below.
BASE = {
    "app/client/main.cpp": '#include "src/shell/log.h"\n#include "engine/core/log.h"\n',
    "src/shell/log.h": '#include "engine/core/log.h"\n#include <string>\n',
    "src/net/net.cpp": '#include "src/shell/log.h"\n#include "engine/js/env.h"\n',
    "src/battle/map/map.cpp": '#include "src/battle/skill/skill.h"\n',
    "src/battle/skill/skill.h": '#include "src/shell/log.h"\n',
    "engine/js/env.h": '#include <v8.h>\n#include "engine/core/log.h"\n',
    "engine/core/log.h": "#include <vector>\n",
}

# (planted file, its text, words the report must hold)
VIOLATIONS = [
    ("engine/core/scene.cpp", '#include "src/shell/log.h"\n', "engine/core/scene.cpp:1"),
    ("engine/js/types.cpp", '#include "app/client/options.h"\n', "engine/js/types.cpp:1"),
    ("src/shell/game.cpp", '\n#include "app/client/options.h"\n', "src/shell/game.cpp:2"),
    ("src/shell/probe.cpp", '#include "tests/net/net_fixture.h"\n', "src/shell/probe.cpp:1"),
    ("engine/core/object.h", "#include <v8.h>\n", "engine/core/object.h:1"),
    ("engine/core/object.cpp", '#  include "engine/js/env.h"\n', "engine/core/object.cpp:1"),
    ("src/shell/str.cpp", '#include "src/net/net.h"\n', "src/shell/str.cpp:1"),
    ("src/battle/skill/clip.cpp", '#include "src/battle/map/map.h"\n', "src/battle/skill/clip.cpp:1"),
]


def run(tree):
    with tempfile.TemporaryDirectory() as root:
        for rel, text in tree.items():
            path = os.path.join(root, rel)
            os.makedirs(os.path.dirname(path), exist_ok=True)
            with open(path, "w") as f:
                f.write(text)
        p = subprocess.run([sys.executable, CHECK, root], capture_output=True, text=True)
        return p.returncode, p.stdout


class CheckLayersTest(unittest.TestCase):
    def test_allowed_directions_pass(self):
        self.assertEqual(run(BASE), (0, ""))

    def test_each_wrong_way_include_fails_naming_the_file(self):
        for rel, text, expect in VIOLATIONS:
            with self.subTest(rel=rel):
                code, out = run({**BASE, rel: text})
                self.assertEqual(code, 1, out)
                self.assertIn(expect, out)


if __name__ == "__main__":
    unittest.main()
