#!/usr/bin/env python3
"""cmake/helpers.cmake on tiny projects: registrars reach the program through
client_link_registered (with the registering libraries they depend on), and
each way of losing one stops the configuration with a clear message.

Usage: helpers_test.py CMAKE NINJA CXX
"""
import os
import subprocess
import sys
import tempfile
import unittest

HELPERS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "cmake", "helpers.cmake")
CMAKE, NINJA, CXX = sys.argv[1:4] if len(sys.argv) >= 4 else ("cmake", "ninja", "c++")

SOURCES = {
    "base.cpp": "int base_value() { return 7; }\n",
    "b.cpp": '#include <cstdio>\nint base_value();\nstatic int b = (std::printf("b%d\\n", base_value()), 0);\n',
    "a.cpp": '#include <cstdio>\nstatic int a = (std::puts("a"), 0);\n',
    "main.cpp": "int main() { return 0; }\n",
    "component.cpp": 'ENGINE_REGISTER_COMPONENT(Probe, "Probe")\n',
}


def configure(body, build=False):
    with tempfile.TemporaryDirectory() as root:
        for name, text in SOURCES.items():
            with open(os.path.join(root, name), "w") as f:
                f.write(text)
        with open(os.path.join(root, "CMakeLists.txt"), "w") as f:
            f.write(f"cmake_minimum_required(VERSION 3.25)\nproject(probe CXX)\ninclude({HELPERS})\n{body}\n")
        b = os.path.join(root, "b")
        p = subprocess.run([CMAKE, "-S", root, "-B", b, "-G", "Ninja", f"-DCMAKE_MAKE_PROGRAM={NINJA}",
                            f"-DCMAKE_CXX_COMPILER={CXX}"], capture_output=True, text=True)
        if p.returncode != 0 or not build:
            return p.returncode, p.stdout + p.stderr
        subprocess.run([NINJA, "-C", b], check=True, capture_output=True)
        run = subprocess.run([os.path.join(b, "app")], capture_output=True, text=True, check=True)
        return 0, run.stdout


class HelpersTest(unittest.TestCase):
    def test_registrars_and_their_registering_deps_reach_the_program(self):
        code, out = configure(
            "client_library(base SOURCES base.cpp)\n"
            "client_registering_library(reg_b SOURCES b.cpp DEPS base)\n"
            "client_registering_library(reg_a SOURCES a.cpp DEPS reg_b)\n"
            "add_executable(app main.cpp)\n"
            "client_link_registered(app reg_a)\n", build=True)
        self.assertEqual(code, 0, out)
        self.assertEqual(sorted(out.split()), ["a", "b7"])

    def test_each_way_of_losing_a_registrar_stops_the_configuration(self):
        cases = [
            ("client_library(plain SOURCES component.cpp)", "component.cpp registers itself"),
            ("client_registering_library(reg SOURCES a.cpp)\nclient_library(plain SOURCES base.cpp DEPS reg)",
             "plain depends on the registering library reg"),
            ("add_executable(app main.cpp)\nclient_link_registered(app reg_missing)",
             "reg_missing is not a registering library"),
        ]
        for body, expect in cases:
            with self.subTest(expect=expect):
                code, out = configure(body)
                self.assertNotEqual(code, 0, out)
                self.assertIn(expect, " ".join(out.split()))


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1])
