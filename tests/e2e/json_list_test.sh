#!/usr/bin/env bash
# FORMAT JSON lists on a copy of the example board, read back with Python's
# json module: the document is valid, its records are those of FILES.BBS,
# and a JSON list with the blocks of NEWFILES.TXT selects what that shows.
set -euo pipefail
. "$(dirname "${BASH_SOURCE[0]}")/lib/checks.sh"
fail() { echo "FAIL: $*" >&2; exit 1; }
enter_example_board zip python3 iconv
./make_archives.sh > /dev/null || fail "make_archives.sh failed"
cat >> krvx.ctl <<'CTL'
LIST "ALLFILES.JSN"
  FORMAT      JSON
  FILEAGE     7
END LIST
LIST "NEWFILES.JSN"
  HEADER      "templates/missing.tpl"
  FORMAT      json
  FILEAGE     14
  AREACHECK   Age D
END LIST
CTL

status=0
"$KRVXW" filelist > out.txt 2>&1 || status=$?
[ "$status" -eq 0 ] || { cat out.txt; fail "filelist exited $status"; }
[ ! -e ALLFILES.JSN.\$\$\$ ] || fail "temporary file left behind"
"$KRVXW" config > /dev/null 2>&1 || fail "config dump failed"
# shellcheck disable=SC2016 # $debug$ is the name of the file
[ "$(grep -a -c '^  FORMAT          JSON' '$debug$.dmp')" -eq 2 ] || fail "dump does not show FORMAT JSON"

# Both texts in UTF-8 without CR, for Python.
for f in files/util/FILES.BBS files/arc/FILES.BBS NEWFILES.TXT; do
  tr -d '\r' < "$f" | iconv -f CP437 -t UTF-8 > "$(echo "$f" | tr / _).utf8"
done
python3 - <<'PY' || fail "JSON lists do not match the board"
import json, re, sys

def check(ok, what):
    if not ok:
        print("mismatch:", what, file=sys.stderr)
        sys.exit(1)

with open("ALLFILES.JSN", "rb") as f:
    raw = f.read()
doc = json.loads(raw.decode("utf-8"))
check(raw.startswith(b'{\n  "system": '), "two-blank layout")
check(doc["system"] == "The Example Board", "system name")
check(re.fullmatch(r"\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d[+-]\d\d:\d\d", doc["created"]), "created")
tags = [a["tag"] for a in doc["areas"]]
check(tags == ["Tools.Util", "Tools.Arc", "Tools.Comms", "Tools.Bbs", "Tools.Prog",
               "Tools.Virus", "Fun.Games", "Fun.Demos", "Fun.Music", "Fun.Gfx",
               "Fun.Doors", "Docs"], tags)
check(doc["totals"]["files"] == sum(a["totals"]["files"] for a in doc["areas"]), "totals")
util = doc["areas"][0]
check(util["description"] == "DOS and OS/2 utilities", "area description")

# FILES.BBS after the run: file lines start with the name, further lines of
# a description are indented, everything else is a comment line.
def files_bbs(path):
    records = []
    for line in open(path, encoding="utf-8").read().split("\n"):
        m = re.match(r"(\S+) +\[(\d+)\] ?(.*)", line)
        if m and not line.startswith("-"):
            records.append({"name": m[1], "downloads": int(m[2]), "description": [m[3]]})
        elif records and line.startswith(" " * 19) and line.strip():
            records[-1]["description"].append(line[19:])
        else:
            records.append(None)
    return [r for r in records if r]

def files_of(area):
    return [r for r in area["records"] if "name" in r]

listed = files_bbs("files_util_FILES.BBS.utf8")
got = files_of(util)
check([r["name"] for r in got] == [r["name"] for r in listed], [r["name"] for r in got])
check([r["downloads"] for r in got] == [r["downloads"] for r in listed], "downloads")
by_name = {r["name"]: r for r in got}
check(by_name["DUSAGE13.ZIP"]["description"] == [
    "DUSAGE v1.3 - disk usage by directory, with", "bar graphs. DOS 3.3+, freeware"],
    by_name["DUSAGE13.ZIP"]["description"])
check(by_name["GONE.ZIP"]["offline"] and by_name["GONE.ZIP"]["date"] is None, "offline record")
check(not by_name["PKZ204G.EXE"]["offline"] and by_name["PKZ204G.EXE"]["date"].startswith("1993-"),
      "old file")
check(by_name["NEWTOOL.COM"]["new"] and not by_name["PKZ204G.EXE"]["new"], "new marks")
check([r["description"] for r in got] == [r["description"] for r in listed], "descriptions")
comments = [r["comment"] for r in util["records"] if "comment" in r]
check(comments and comments[0][1] == "  Archivers and disk tools", comments)

# Box characters of CP437 arrive as their Unicode characters.
arc = next(a for a in doc["areas"] if a["tag"] == "Tools.Arc")
shrink = next(r for r in files_of(arc) if r["name"] == "SHRINK30.ZIP")
want = next(r for r in files_bbs("files_arc_FILES.BBS.utf8") if r["name"] == "SHRINK30.ZIP")
check(shrink["description"] == want["description"], shrink["description"])
check("║   SHRINK 3.0  ·  EXE and COM compressor   ║" in shrink["description"][1], "box line")

# The new files: the areas and files NEWFILES.TXT shows, in its order.
new = json.load(open("NEWFILES.JSN", encoding="utf-8"))
shown = []
for line in open("NEWFILES.TXT.utf8", encoding="utf-8"):
    m = re.match(r" (\S+) - ", line)
    if m:
        shown.append(m[1])
    m = re.match(r" (\S+) +\S+ \d\d-\d\d-\d\d ", line)
    if m:
        shown.append("  " + m[1])
outline = []
for area in new["areas"]:
    outline.append(area["tag"])
    check(all("comment" not in r for r in area["records"]), "comment block under AREACHECK D")
    outline += ["  " + r["name"] for r in area["records"]]
check(len(outline) > 4 and outline == shown, (outline, shown))
check(all(r["new"] for a in new["areas"] for r in a["records"]), "old file in the new list")
PY

# A FORMAT the program does not know stops the run before anything is written.
rm ALLFILES.JSN
sed -i 's/^  FORMAT      JSON$/  FORMAT      XML/' krvx.ctl
status=0
"$KRVXW" filelist > out.txt 2> err.txt || status=$?
[ "$status" -eq 1 ] || fail "unknown FORMAT exited $status"
matches -F 'FORMAT "XML" unknown, TEXT or JSON expected' out.txt || { cat out.txt; fail "no message"; }
[ -s err.txt ] || fail "nothing on standard error"
[ ! -e ALLFILES.JSN ] || fail "list written with a bad configuration"
echo "json lists: ok"
