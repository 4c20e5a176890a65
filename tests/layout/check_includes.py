#!/usr/bin/env python3
"""Fails when an include of the program's sources points against the layers.

The folders are layers: a file includes from its own folder or from a folder
its row names, so nothing points up and the folder graph has no cycle.
"""
import pathlib
import re
import sys

ALLOWED = {
    "app": {"lists", "areas", "templates", "archives", "config", "model", "base"},
    "lists": {"areas", "templates", "config", "model", "base"},
    "areas": {"templates", "archives", "config", "model", "base"},
    "templates": {"config", "model", "base"},
    "archives": {"config", "base"},
    "config": {"model", "base"},
    "model": {"base"},
    "base": set(),
    "converter": {"base"},
}
INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"', re.MULTILINE)


def violations(root):
    for folder, allowed in ALLOWED.items():
        for path in sorted((root / folder).glob("*")):
            if path.suffix not in (".h", ".cpp"):
                continue
            for target in INCLUDE.findall(path.read_text(encoding="latin-1")):
                parts = target.split("/")
                to = parts[0] if len(parts) > 1 else None
                if to == folder or to in allowed:
                    continue
                yield f"{path.relative_to(root)}: includes \"{target}\""


def main():
    root = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else ".").resolve()
    missing = [f for f in ALLOWED if not (root / f).is_dir()]
    if missing:
        print("layer folders missing: " + ", ".join(missing))
        return 1
    found = list(violations(root))
    for line in found:
        print(line)
    if found:
        print(f"{len(found)} include(s) point against the layers")
        return 1
    print("every include points into its own layer or one below")
    return 0


if __name__ == "__main__":
    sys.exit(main())
