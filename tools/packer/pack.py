#!/usr/bin/env python3
"""Content packer: turns a source folder into a content package.

    pack.py --source DIR --out DIR [--rules FILE] [--name Main] [--version V]
            [--asset-root Assets/Res] [--simulate]
            [--protect PROFILE --protector TOOL]

Output in --out:
    <name>.version           the version, one line
    <name>_<version>.json    the manifest (format in engine/assets/manifest.h)
    <name>_<group>.bundle    plain bundles (format in engine/assets/bundle.h);
                             not written with --simulate (editor simulation
                             reads the loose files of the source folder)

Protection: with --protect, each bundle is stored protected under the key of
the key profile PROFILE (the client's "KqztBundleProtectionProfile"), which
is checked as the client checks it: format 1, a Base64 key of 32 bytes whose
key id (first 16 bytes of its SHA-256, lower-case hex) is the profile's
"keyId". TOOL (bundle_protect, built with the client) writes each file; it
gets the key on its standard input. The manifest's size and sha256 are the
stored file's, crc32 the plain bundle's.

Rules:
- Every file under the source folder is an asset, except names starting with
  "." and the "exclude" patterns of the rule file. Its location is its path
  relative to the source folder with "/" separators; scenes (".scene") are
  addressed without their extension ("Scenes/Boot_R5V"). The asset path is
  asset-root + "/" + the relative path ("Assets/Res/Config/x.txt").
- Types by file name ending, longest first: the rule file's "types", then
  .scene Scene, .prefab Prefab, .png Texture2D, .wav and .ogg AudioClip,
  .atlas.json SpriteAtlas, .anim.json and .anim AnimationClip, .controller
  AnimatorController, .mat.json Material,
  .skel.json SkeletonData, .uipkg.json UIPackage; anything else TextAsset.
- Grouping: one bundle per top-level folder, "<name>_<folder>.bundle" in
  lower case with characters outside [a-z0-9_-] as "_"; files at the top
  level go to "<name>_root.bundle".
- Tags: each rule {"pattern": "Scripts/*.js.txt", "tags": ["ts"]} of the rule
  file adds its tags to the assets whose location matches the shell-style
  pattern ("*" also crosses "/"). A bundle carries the union of its assets'
  tags.
- A location or asset path the client would refuse (a backslash, a drive
  letter, a leading "/", an empty, "." or ".." segment) stops the pack with
  an error naming the file.
- UI packages (".uipkg.json", the toolkit's own JSON; the format is in
  engine/ui/uipackage.h): {"id", "name", "items": [{"id", "name", "type",
  "width", "height", "children": [{"name", "type", "src", "x", "y",
  "width", "height", "visible", "text", "format", "title", "sound",
  "members", "relations", ...}], "controllers": [{"name", "pages"}],
  "transitions": [{"name", "duration"}], "sound", ...}]}. A description
  the client would refuse (not JSON, nested past 512 levels, no id or name,
  "/" in either, items without an id or with one id twice) stops the pack
  with an error naming the file. The client asks for a package's
  description as "UI/<name>/<name>_fui.uipkg.json" and for a sound item's
  file "f.wav" as "UI/<name>/<name>_f.wav".
- Version: --version, else the rule file's "version", else "0.0.0".
- The rule file may name "package" (default "Main") and "firstScene".

The output is deterministic: assets sorted by location (bytewise), bundles by
name, no time stamps; a file whose bytes are unchanged is not rewritten.
"""
import argparse
import base64
import binascii
import fnmatch
import hashlib
import json
import os
import re
import struct
import subprocess
import sys
import tempfile
import zlib

SIGNATURE = b"RESPACK\0"
BUNDLE_VERSION = 2

DEFAULT_TYPES = [
    (".scene", "Scene"),
    (".prefab", "Prefab"),
    (".png", "Texture2D"),
    (".wav", "AudioClip"),
    (".ogg", "AudioClip"),
    (".atlas.json", "SpriteAtlas"),
    (".anim.json", "AnimationClip"),
    (".anim", "AnimationClip"),
    (".controller", "AnimatorController"),
    (".mat.json", "Material"),
    (".skel.json", "SkeletonData"),
    (".uipkg.json", "UIPackage"),
]

SAFE_NAME = re.compile(r"^[A-Za-z0-9._-]+$")


class PackError(Exception):
    pass


def unsafe_name(name):
    """Why the client would refuse `name` as a location or asset path, or None."""
    if "\\" in name:
        return "holds a backslash"
    if "\0" in name:
        return "holds a NUL"
    if name.startswith("/"):
        return "is absolute"
    if len(name) >= 2 and name[1] == ":":
        return "starts with a drive letter"
    if any(seg in ("", ".", "..") for seg in name.split("/")):
        return 'has an empty, "." or ".." segment'
    return None


def json_depth_over(text, limit):
    """True when brackets outside strings nest deeper than limit."""
    depth = 0
    in_string = False
    escaped = False
    for ch in text:
        if in_string:
            if escaped:
                escaped = False
            elif ch == "\\":
                escaped = True
            elif ch == '"':
                in_string = False
        elif ch == '"':
            in_string = True
        elif ch in "[{":
            depth += 1
            if depth > limit:
                return True
        elif ch in "]}" and depth > 0:
            depth -= 1
    return False


def check_ui_package(rel, data):
    """Raises PackError when the client would refuse this UI package description."""
    try:
        text = data.decode("utf-8-sig")
    except UnicodeDecodeError:
        raise PackError("file %s: a UI package must be UTF-8 JSON" % rel)
    if json_depth_over(text, 512):
        raise PackError("file %s: the UI package nests deeper than 512 levels" % rel)
    try:
        desc = json.loads(text)
    except ValueError as e:
        raise PackError("file %s: the UI package is not JSON (%s)" % (rel, e))
    if not isinstance(desc, dict):
        raise PackError("file %s: the UI package is not a JSON object" % rel)
    for key in ("id", "name"):
        v = desc.get(key)
        if not isinstance(v, str) or not v or "/" in v:
            raise PackError("file %s: the UI package's %s must be a name without \"/\"" % (rel, key))
    items = desc.get("items")
    if not isinstance(items, list):
        raise PackError("file %s: the UI package has no items" % rel)
    ids = set()
    for item in items:
        iid = item.get("id") if isinstance(item, dict) else None
        if not isinstance(iid, str) or not iid:
            raise PackError("file %s: an item of the UI package lacks its id" % rel)
        if iid in ids:
            raise PackError("file %s: two items of the UI package have the id %s" % (rel, iid))
        ids.add(iid)


def type_of(rel, types):
    best = None
    for suffix, t in types:
        if rel.endswith(suffix) and (best is None or len(suffix) > len(best[0])):
            best = (suffix, t)
    return best[1] if best else "TextAsset"


def group_of(rel, name):
    top = rel.split("/", 1)[0] if "/" in rel else "root"
    top = re.sub(r"[^a-z0-9_-]", "_", top.lower())
    return "%s_%s.bundle" % (re.sub(r"[^a-z0-9_-]", "_", name.lower()), top)


def build_bundle(entries):
    """entries: list of (asset path, type, bytes) in order."""
    index = b""
    for path, typ, data in entries:
        index += struct.pack("<H", len(path.encode())) + path.encode()
        index += struct.pack("<H", len(typ.encode())) + typ.encode()
        index += b"\0" * 16  # offsets filled below
    out = bytearray(SIGNATURE + struct.pack("<IIQ", BUNDLE_VERSION, len(entries), len(index)))
    offset = len(SIGNATURE) + 16 + len(index)
    pos = 0
    index = bytearray(index)
    for path, typ, data in entries:
        pos += 2 + len(path.encode()) + 2 + len(typ.encode())
        struct.pack_into("<QQ", index, pos, offset, len(data))
        pos += 16
        offset += len(data)
    out += index
    for _, _, data in entries:
        out += data
    return bytes(out)


def load_profile_key(path):
    """The 32-byte key of a key profile, checked as the client checks it."""
    try:
        with open(path, encoding="utf-8") as f:
            profile = json.load(f)
    except (OSError, ValueError) as e:
        raise PackError("key profile %s cannot be read: %s" % (path, e.__class__.__name__))
    if not isinstance(profile, dict):
        raise PackError("key profile %s is not one JSON object" % path)
    fmt = profile.get("format", 1)
    if not isinstance(fmt, int) or isinstance(fmt, bool) or fmt != 1:
        raise PackError("key profile %s: unsupported format" % path)
    text = profile.get("keyBase64") or ""
    key_id = profile.get("keyId") or ""
    if not isinstance(text, str) or not isinstance(key_id, str):
        raise PackError("key profile %s: keyBase64 and keyId must be text" % path)
    try:
        key = base64.b64decode("".join(text.split()), validate=True)
    except (binascii.Error, ValueError):
        raise PackError("key profile %s: keyBase64 is not Base64" % path)
    if len(key) != 32:
        raise PackError("key profile %s: the key must be 32 bytes" % path)
    if hashlib.sha256(key).digest()[:16].hex() != key_id:
        raise PackError("key profile %s: the key does not match its keyId" % path)
    return key


def protect(tool, key, name, plain):
    """The protected file of one plain bundle, written by the client's own codec."""
    with tempfile.TemporaryDirectory() as tmp:
        src = os.path.join(tmp, "plain")
        dst = os.path.join(tmp, "protected")
        with open(src, "wb") as f:
            f.write(plain)
        r = subprocess.run([tool, name, src, dst], input=base64.b64encode(key) + b"\n",
                           stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        if r.returncode != 0:
            raise PackError("protecting %s failed: %s" % (name, r.stderr.decode("utf-8", "replace").strip()))
        with open(dst, "rb") as f:
            return f.read()


def write_if_changed(path, data):
    try:
        with open(path, "rb") as f:
            if f.read() == data:
                return
    except FileNotFoundError:
        pass
    tmp = path + ".tmp"
    with open(tmp, "wb") as f:
        f.write(data)
    os.replace(tmp, path)


def scan(source, excludes):
    files = []
    for root, dirs, names in os.walk(source):
        dirs[:] = sorted(d for d in dirs if not d.startswith("."))
        for n in names:
            if n.startswith("."):
                continue
            rel = os.path.relpath(os.path.join(root, n), source).replace(os.sep, "/")
            if any(fnmatch.fnmatchcase(rel, p) for p in excludes):
                continue
            files.append(rel)
    return sorted(files, key=lambda s: s.encode())


def pack(source, out, rules, name=None, version=None, asset_root="Assets/Res", simulate=False,
         key=None, protector=None):
    name = name or rules.get("package", "Main")
    version = version or rules.get("version", "0.0.0")
    if not SAFE_NAME.match(name) or not SAFE_NAME.match(version) or version in (".", ".."):
        raise PackError("package name and version must be plain names: %r %r" % (name, version))
    types = [(t["suffix"], t["type"]) for t in rules.get("types", [])] + DEFAULT_TYPES
    tag_rules = rules.get("tags", [])
    assets = []
    seen = {}
    for rel in scan(source, rules.get("exclude", [])):
        typ = type_of(rel, types)
        location = rel[: -len(".scene")] if typ == "Scene" and rel.endswith(".scene") else rel
        path = (asset_root + "/" + rel) if asset_root else rel
        for what, value in (("location", location), ("asset path", path)):
            why = unsafe_name(value)
            if why:
                raise PackError("file %s: its %s %s %s, which the client refuses" % (rel, what, value, why))
        if typ == "UIPackage":
            with open(os.path.join(source, rel), "rb") as f:
                check_ui_package(rel, f.read())
        if location in seen:
            raise PackError("two files give the location %s: %s and %s" % (location, seen[location], rel))
        seen[location] = rel
        tags = []
        for r in tag_rules:
            if fnmatch.fnmatchcase(location, r["pattern"]):
                for t in r["tags"]:
                    if t not in tags:
                        tags.append(t)
        assets.append({"location": location, "path": path, "type": typ,
                       "bundle": "" if simulate else group_of(rel, name), "tags": tags, "_rel": rel})
    assets.sort(key=lambda a: a["location"].encode())
    first = rules.get("firstScene", "")
    if first and not any(a["location"] == first and a["type"] == "Scene" for a in assets):
        raise PackError("firstScene %s is not a scene of the package" % first)

    os.makedirs(out, exist_ok=True)
    bundles = []
    if not simulate:
        groups = {}
        for a in assets:
            groups.setdefault(a["bundle"], []).append(a)
        for bname in sorted(groups, key=lambda s: s.encode()):
            entries = []
            tags = []
            for a in groups[bname]:
                with open(os.path.join(source, a["_rel"]), "rb") as f:
                    entries.append((a["path"], a["type"], f.read()))
                for t in a["tags"]:
                    if t not in tags:
                        tags.append(t)
            data = build_bundle(entries)
            stored = protect(protector, key, bname, data) if key is not None else data
            write_if_changed(os.path.join(out, bname), stored)
            bundles.append({"name": bname, "size": len(stored), "sha256": hashlib.sha256(stored).hexdigest(),
                            "crc32": zlib.crc32(data) & 0xFFFFFFFF, "tags": sorted(tags)})
    manifest = {"format": 1, "package": name, "version": version, "assetRoot": asset_root}
    if first:
        manifest["firstScene"] = first
    manifest["bundles"] = bundles
    manifest["assets"] = [{k: a[k] for k in ("location", "path", "type", "bundle", "tags")} for a in assets]
    text = json.dumps(manifest, indent=1, ensure_ascii=False) + "\n"
    write_if_changed(os.path.join(out, "%s_%s.json" % (name, version)), text.encode("utf-8"))
    write_if_changed(os.path.join(out, "%s.version" % name), (version + "\n").encode())
    return manifest


def main(argv):
    ap = argparse.ArgumentParser(description="Build a content package from a source folder.")
    ap.add_argument("--source", required=True)
    ap.add_argument("--out", required=True)
    ap.add_argument("--rules")
    ap.add_argument("--name")
    ap.add_argument("--version")
    ap.add_argument("--asset-root", default="Assets/Res")
    ap.add_argument("--simulate", action="store_true", help="manifest only, for editor simulation")
    ap.add_argument("--protect", metavar="PROFILE", help="store bundles protected under this key profile")
    ap.add_argument("--protector", metavar="TOOL", help="the bundle_protect tool (with --protect)")
    args = ap.parse_args(argv)
    rules = {}
    key = None
    try:
        if args.protect:
            if not args.protector:
                raise PackError("--protect needs --protector")
            key = load_profile_key(args.protect)
        if args.rules:
            with open(args.rules, encoding="utf-8") as f:
                rules = json.load(f)
        if not os.path.isdir(args.source):
            raise PackError("no source folder: " + args.source)
        m = pack(args.source, args.out, rules, args.name, args.version, args.asset_root, args.simulate,
                 key, args.protector)
    except (PackError, OSError, ValueError, KeyError) as e:
        print("pack.py: error: %s" % e, file=sys.stderr)
        return 1
    print("pack.py: %s %s: %d assets, %d bundles -> %s" % (m["package"], m["version"], len(m["assets"]),
                                                          len(m["bundles"]), args.out))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
