#!/usr/bin/env python3
"""Fails when an #include crosses the layers the wrong way.

Layers, top to bottom: app/ -> src/ -> engine/ -> third party. A layer
includes only itself and the layers below; nothing includes tests/.
engine/core knows nothing of V8 or of engine/js. The subsystems of src/
(src/<dir>, or src/<dir>/<sub> where <dir> has sub-folders) must not include
each other in a cycle.

Usage: check_layers.py [ROOT]   (ROOT defaults to the repository root)
Prints one line per violation, naming the file and line, and exits 1.
"""
import os
import re
import sys

LAYERS = {"app": 2, "src": 1, "engine": 0}
SOURCE_EXT = (".h", ".hpp", ".cpp", ".cc")
INCLUDE_RE = re.compile(r'^\s*#\s*include\s*([<"])([^">]+)[">]')
V8_RE = re.compile(r"^(v8[.-][^/]*|libplatform/.*|node\.h|node/.*|nodejs/.*)$")


def project_path(root, file_dir, name):
    """The include's path from ROOT when it names a project file, else None."""
    first = name.split("/", 1)[0]
    if first in LAYERS or first == "tests":
        return name
    local = os.path.normpath(os.path.join(file_dir, name))
    if os.path.isfile(os.path.join(root, local)):
        return local.replace(os.sep, "/")
    return None


# Folders that form one library and may call each other: the map manager
# and the fight scene (client_battle).
JOINED = {"battle/fight": "battle/map"}


def subsystem(path):
    """src/a/b/x.h -> 'a/b'; src/a/x.h -> 'a'."""
    parts = path.split("/")[1:-1]
    name = "/".join(parts[:2]) if parts else ""
    return JOINED.get(name, name)


def scan(root):
    errors = []
    edges = {}  # (from subsystem, to subsystem) -> first "file:line"
    for top in LAYERS:
        for dirpath, dirnames, filenames in os.walk(os.path.join(root, top)):
            dirnames.sort()
            for fn in sorted(filenames):
                if not fn.endswith(SOURCE_EXT):
                    continue
                full = os.path.join(dirpath, fn)
                rel = os.path.relpath(full, root).replace(os.sep, "/")
                with open(full, encoding="utf-8", errors="replace") as f:
                    lines = f.readlines()
                for no, line in enumerate(lines, 1):
                    m = INCLUDE_RE.match(line)
                    if not m:
                        continue
                    name = m.group(2).strip()
                    where = f"{rel}:{no}"
                    target = project_path(root, os.path.dirname(rel), name) if m.group(1) == '"' else None
                    if target is None:
                        if rel.startswith("engine/core/") and V8_RE.match(name):
                            errors.append(f"{where}: engine/core includes V8 ({name})")
                        continue
                    to_top = target.split("/", 1)[0]
                    if to_top == "tests":
                        errors.append(f"{where}: {top}/ includes tests/ ({name})")
                    elif LAYERS[to_top] > LAYERS[top]:
                        errors.append(f"{where}: {top}/ includes {to_top}/ ({name})")
                    elif rel.startswith("engine/core/") and target.startswith("engine/js/"):
                        errors.append(f"{where}: engine/core includes engine/js ({name})")
                    elif top == "src" and to_top == "src":
                        a, b = subsystem(rel), subsystem(target)
                        if a and b and a != b:
                            edges.setdefault((a, b), where)
    errors += cycles(edges)
    return errors


def cycles(edges):
    """One error per edge that lies on a cycle of subsystems."""
    graph = {}
    for a, b in edges:
        graph.setdefault(a, set()).add(b)

    def reaches(start, goal):
        seen, todo = set(), [start]
        while todo:
            n = todo.pop()
            if n == goal:
                return True
            if n not in seen:
                seen.add(n)
                todo.extend(graph.get(n, ()))
        return False

    return [
        f"{where}: src/{a} includes src/{b}, which includes src/{a} back"
        for (a, b), where in sorted(edges.items(), key=lambda e: e[1])
        if reaches(b, a)
    ]


def main(argv):
    root = argv[1] if len(argv) > 1 else os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
    errors = scan(os.path.abspath(root))
    for e in errors:
        print(e)
    if errors:
        print(f"{len(errors)} include(s) cross the layers the wrong way", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
