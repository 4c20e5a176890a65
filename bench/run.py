#!/usr/bin/env python3
"""Times korvex against bench/baseline.cpp on synthetic boards.

  python3 bench/run.py MODE [--areas N] [--files N] [--runs N] [...]
  python3 bench/run.py compare OLD_KRVXW NEW_KRVXW [--areas N] [--files N]

Every figure is a ratio against its target, printed twice: as a line to read
and as a row of one markdown table ("| what | board | korvex | against |
ratio | target | met |") ready to paste into bench/RESULTS.md.

Modes:
  filelist  FILELIST -nolst against the baseline's whole run, and FILELIST
            with the lists against the baseline plus writing the same list
            bytes; peak RSS without a file database against
            2 x (bytes of all FILES.BBS + 200 per file)
  hits      database hits of a board with LST.FILEBASE, read from the log of
            each run: the first run, the run after it, the run after an
            unchanged run, after 1 % of the areas changed and the one after
  nightly   LST.FILEBASE, every area a hit, then 1 % of the areas get a new
            file before each timed run: FILELIST (-nolst and with the lists)
            against reading and listing every area plus the baseline's whole
            work on the changed areas (plus the list bytes); peak RSS with
            the database against the budget
  update    UPDATE of one area against the baseline's work for that area
  scale     filelist -nolst at 1x, 4x and 16x the areas; time per file
  zip       our decompressors (bench/zip_bench.cpp) against `unzip -p` on
            the same large member: shrunk, imploded and deflated
  dupes     `krvxw --dupes` on 100 x 1,000 and 1,000 x 1,000 (skipped when
            the binary does not know the switch)
  all       the modes above, with the machine, the date, the commit and the
            load average at the start and the end

  compare   OLD and NEW krvxw on copies of the same generated boards (with
            and without LST.FILEBASE): FILELIST, a second FILELIST, FILELIST
            after a few areas changed, UPDATE of one area; after each step
            every file of the two boards but the log is compared byte for
            byte (FILES.BBS, FILES.Bak, backup.bbs and its generations, the
            database, the lists; in a list's first 2 KB the clock times are
            masked, since a list shows when it was written). Exits 1 when
            anything differs.
  sort, filebase, lists, diz: the older figures of RESULTS.md (-sort per
            file, an unchanged board against the baseline's read and list
            part, the lists timed inside the run with strace, FILE_ID.DIZ of
            new ZIP archives against `unzip -p`)

Boards are made by bench/make_board.py under --work (kept, and reused when
the same sizes are asked for again); korvex is built in Release in
build-bench/ (--krvxw takes another binary). Runs of korvex and of the
baseline alternate, with the order reversed every round; the board is put
back as generated before each run where the mode says so; one round of
warm-up runs is not counted, and the figures are medians of --runs (at
least 3) runs. Wall time is taken around the process; peak RSS comes from
/usr/bin/time -v. Needs Python 3, /usr/bin/time (Debian package time) and,
for zip, unzip; cmake and g++ to build.
"""
import argparse
import os
import re
import shutil
import statistics
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
BUILD = os.path.join(ROOT, "build-bench")
BASELINE = os.path.join(BUILD, "bench", "korvex_baseline")
ZIP_BENCH = os.path.join(BUILD, "bench", "zip_bench")
HIT_LINE = "using database information"
LISTS = ("ALLFILES.TXT", "NEWFILES.TXT")
BYTES_PER_FILE = 200
KRVXW = os.path.join(BUILD, "krvxw")
args_global = None


def build():
    subprocess.run(["cmake", "-S", ROOT, "-B", BUILD, "-DCMAKE_BUILD_TYPE=Release",
                    "-DBUILD_TESTING=OFF", "-DKORVEX_BENCH=ON"], check=True,
                   stdout=subprocess.DEVNULL)
    subprocess.run(["cmake", "--build", BUILD, "-j4", "--target", "krvxw", "korvex_baseline",
                    "zip_bench"], check=True, stdout=subprocess.DEVNULL)


def board(args, areas, files, **extra):
    name = "%dx%d" % (areas, files)
    for key in sorted(extra):
        name += "-%s%s" % (key, extra[key])
    path = os.path.join(args.work, name)
    if not os.path.exists(os.path.join(path, ".board")):
        shutil.rmtree(path, ignore_errors=True)
        cmd = [sys.executable, os.path.join(HERE, "make_board.py"), path,
               "--areas", str(areas), "--files", str(files), "--base", args.base]
        for key, value in extra.items():
            cmd += ["--" + key] if value is True else ["--" + key, str(value)]
        print("making %s" % name, flush=True)
        subprocess.run(cmd, check=True)
    facts = dict(line.split() for line in open(os.path.join(path, ".board")))
    return path, {k: int(v) for k, v in facts.items()}


def reset(path):
    subprocess.run([sys.executable, os.path.join(HERE, "make_board.py"), path, "--reset"],
                   check=True)


def area_dir(index):
    return "files/a%05d/" % index


def area_mask(index):
    return "*.A%05d" % index


def reset_area(path, index):
    """Puts one area's FILES.BBS back as generated."""
    shutil.copyfile(os.path.join(path, ".pristine", "a%05d.bbs" % index),
                    os.path.join(path, area_dir(index), "FILES.BBS"))
    for stale in ("FILES.Bak", "FILES.BB$"):
        try:
            os.unlink(os.path.join(path, area_dir(index), stale))
        except FileNotFoundError:
            pass


def measure(cmd, cwd, expect=0):
    """Wall seconds, peak RSS in KB and standard error of one run."""
    start = time.perf_counter()
    p = subprocess.run(["/usr/bin/time", "-v"] + cmd, cwd=cwd, stdout=subprocess.DEVNULL,
                       stderr=subprocess.PIPE, text=True, errors="replace")
    wall = time.perf_counter() - start
    if expect is not None and p.returncode != expect:
        sys.exit("run.py: %s exited %d in %s\n%s" % (" ".join(cmd), p.returncode, cwd,
                                                    p.stderr[-2000:]))
    rss = int(re.search(r"Maximum resident set size \(kbytes\): (\d+)", p.stderr).group(1))
    return wall, rss, p.stderr


def part(stderr, name):
    m = re.search(r"^%s ([0-9.]+)$" % re.escape(name), stderr, re.M)
    return float(m.group(1)) if m else None


class Case:
    """One command of a round: before() runs untimed ahead of it, after(result)
    untimed behind it."""

    def __init__(self, label, cmd, cwd, before=None, after=None):
        self.label, self.cmd, self.cwd = label, cmd, cwd
        self.before, self.after = before, after


def rounds(args, cases, runs=None):
    """Runs the cases alternately, reversed every other round; the first round
    warms the caches and is not counted. Returns label -> [(wall, rss, stderr)]."""
    results = {case.label: [] for case in cases}
    for r in range((runs or args.runs) + 1):
        for case in (cases if r % 2 == 0 else cases[::-1]):
            if case.before:
                case.before()
            result = measure(case.cmd, case.cwd)
            if case.after:
                case.after(result)
            if r > 0:
                results[case.label].append(result)
    return results


def med(values):
    return statistics.median(values)


def wall(results):
    return med([w for w, _, _ in results])


def cpu(results):
    """Median user + system seconds: steadier than the wall time on a loaded
    machine, but blind to waiting for the disk."""
    def one(stderr):
        return sum(float(re.search(r"%s time \(seconds\): ([0-9.]+)" % kind, stderr).group(1))
                   for kind in ("User", "System"))
    return med([one(e) for _, _, e in results])


def cpu_note(res, mine, theirs):
    a, b = cpu(res[mine]), cpu(res[theirs])
    # /usr/bin/time counts in hundredths: no ratio of a few of them.
    ratio = " (%.2f)" % (a / b) if min(a, b) >= 0.1 else ""
    return "CPU %.2f s against %.2f s%s" % (a, b, ratio)


def rss(results):
    return med([m for _, m, _ in results])


def out(text):
    print(text, flush=True)
    with open(os.path.join(args_global.work, "results.txt"), "a") as f:
        f.write(text + "\n")


TABLE_HEAD = ("| what | board | korvex | against | ratio | target | met |\n"
              "|---|---|---|---|---|---|---|")


def row(what, board_name, korvex, against, ratio, target=None, lower=True, exact=False):
    """One table row; target None means there is none to meet."""
    if target is None:
        goal, met = "-", "-"
    elif exact:
        goal, met = "= %.2f" % target, "yes" if ratio == target else "NO"
    else:
        ok = ratio <= target if lower else ratio >= target
        goal, met = ("<= %.2f" if lower else ">= %.2f") % target, "yes" if ok else "NO"
    figure = "-" if ratio is None else "%.2f" % ratio
    ROWS.append("| %s | %s | %s | %s | %s | %s | %s |" % (what, board_name, korvex, against,
                                                         figure, goal, met))


ROWS = []


def table(rows):
    out(TABLE_HEAD)
    for text in rows:
        out(text)


def head(title):
    out("")
    out("== %s (load %s)" % (title, load()))


def run_mode(name, args):
    """Runs one mode and prints its rows as a table."""
    first = len(ROWS)
    MODES[name](args)
    if len(ROWS) > first:
        table(ROWS[first:])


def load():
    with open("/proc/loadavg") as f:
        return " ".join(f.read().split()[:3])


def board_name(areas, files):
    return "%s x %s" % (format(areas, ","), format(files, ","))


def seconds(s):
    return "%.3f s" % s


def budget_kb(facts):
    return 2 * (facts["bbs_bytes"] + BYTES_PER_FILE * facts["files"]) / 1024


def sizes(args, default):
    if args.areas or args.files:
        return [(args.areas or 1000, args.files or 1000)]
    return [tuple(int(x) for x in s.split("x")) for s in (args.sizes or default)]


def keep_lists(path):
    """Copies the lists of the last run into .lists/ (which the reset leaves),
    for the baseline to write the same bytes; returns their paths there."""
    os.makedirs(os.path.join(path, ".lists"), exist_ok=True)
    kept = []
    for name in LISTS:
        if os.path.exists(os.path.join(path, name)):
            shutil.copyfile(os.path.join(path, name), os.path.join(path, ".lists", name))
            kept.append(os.path.join(".lists", name))
    return kept


def list_bytes(path, kept):
    return sum(os.path.getsize(os.path.join(path, k)) for k in kept)


def lists_row(res, name, path, kept, what, against, target):
    """The row of the runs with lists against the baseline that writes the
    same list bytes; gives their peak RSS."""
    k, b = wall(res["lists"]), wall(res["baseline+lists"])
    out("%s: with lists %.3f s, baseline + %d list bytes %.3f s; %s"
        % (name, k, list_bytes(path, kept), b, cpu_note(res, "lists", "baseline+lists")))
    row(what, name, seconds(k), seconds(b) + against, k / b, target)
    return rss(res["lists"])


def mode_filelist(args):
    head("FILELIST against the baseline's whole run (target <= 1.3; RSS <= the budget)")
    for areas, files in sizes(args, ["100x1000", "1000x1000"]):
        path, facts = board(args, areas, files)
        name = board_name(areas, files)
        reset(path)
        measure([KRVXW, "filelist"], path)
        kept = keep_lists(path)
        fresh = lambda: reset(path)
        cases = [Case("nolst", [KRVXW, "filelist", "-nolst"], path, fresh),
                 Case("baseline", [BASELINE], path, fresh)]
        if kept:
            cases += [Case("lists", [KRVXW, "filelist"], path, fresh),
                      Case("baseline+lists", [BASELINE, "--lists"] + kept, path, fresh)]
        res = rounds(args, cases)
        k, b = wall(res["nolst"]), wall(res["baseline"])
        out("%s, %d files: -nolst %.3f s, baseline %.3f s; %s"
            % (name, facts["files"], k, b, cpu_note(res, "nolst", "baseline")))
        row("FILELIST -nolst", name, seconds(k), seconds(b) + " baseline", k / b, 1.3)
        peak = rss(res["nolst"])
        if kept:
            peak = max(peak, lists_row(res, name, path, kept, "FILELIST with lists",
                                       " baseline + list bytes", 1.3))
        else:
            out("%s: no file lists were written: nothing to compare" % name)
        budget = budget_kb(facts)
        out("%s: peak RSS %d KB (baseline %d KB), budget %.0f KB"
            % (name, peak, rss(res["baseline"]), budget))
        row("peak RSS, no database", name, "%d KB" % peak,
            "%.0f KB = 2 x (FILES.BBS + %d B/file)" % (budget, BYTES_PER_FILE), peak / budget, 1.0)


def log_size(path):
    try:
        return os.path.getsize(os.path.join(path, "korvex.log"))
    except FileNotFoundError:
        return 0


def hits_since(path, offset):
    """Database hits in the log after offset: one line per area taken over."""
    with open(os.path.join(path, "korvex.log"), "rb") as f:
        f.seek(offset)
        return f.read().count(HIT_LINE.encode())


def counted_run(path, cmd):
    """One run of cmd; returns (wall, rss, hits)."""
    offset = log_size(path)
    w, m, _ = measure(cmd, path)
    return w, m, hits_since(path, offset)


def changed_areas(areas):
    """1 % of the areas (at least one), spread over the board."""
    count = max(1, areas // 100)
    return [i * areas // count for i in range(count)]


class Changer:
    """Adds a new empty file to each changed area; names are never reused."""

    def __init__(self, path, indices, stamp):
        self.path, self.indices, self.stamp, self.count = path, indices, stamp, 0

    def __call__(self):
        # No generated name has a '-'; the reset removes what .added lists.
        with open(os.path.join(self.path, ".added"), "a") as added:
            for index in self.indices:
                rel = os.path.join(area_dir(index), "X-%06d.NEW" % self.count)
                name = os.path.join(self.path, rel)
                os.close(os.open(name, os.O_WRONLY | os.O_CREAT | os.O_EXCL, 0o644))
                os.utime(name, (self.stamp, self.stamp))
                added.write(rel + "\n")
        self.count += 1


def base_stamp(args):
    return time.mktime(time.strptime(args.base, "%Y-%m-%d")) - 86400


def settle(path, areas, limit=6):
    """FILELIST -nolst until every area is a hit; returns the hit counts."""
    counts = []
    while len(counts) < limit:
        counts.append(counted_run(path, [KRVXW, "filelist", "-nolst"])[2])
        if counts[-1] == areas:
            return counts
    sys.exit("run.py: %s: no run with every area a database hit (hits %s)" % (path, counts))


def mode_hits(args):
    head("database hits, read from the log (target: every area a hit)")
    for areas, files in sizes(args, ["1000x1000"]):
        path, facts = board(args, areas, files, filebase=True)
        name = board_name(areas, files)
        reset(path)
        changed = changed_areas(areas)
        change = Changer(path, changed, base_stamp(args))
        runs = []
        for step in ("first run", "after a run that wrote", "after an unchanged run",
                     "after 1 %% of the areas (%d) changed" % len(changed), "the run after that"):
            if step.startswith("after 1 %"):
                change()
            w, m, h = counted_run(path, [KRVXW, "filelist"])
            runs.append((step, h))
            out("%s: %-28s %d of %d areas hits  (%.3f s, %d KB)" % (name, step, h, areas, w, m))
        expected = [None, areas, areas, areas - len(changed), areas]
        for (step, h), want in zip(runs, expected):
            if want is not None:
                row("hits, " + step, name, "%d hits" % h, "%d areas" % want, h / want, 1.0,
                    exact=True)


def mode_nightly(args):
    head("nightly FILELIST with LST.FILEBASE, 1 % of the areas changed (target <= 1.15)")
    for areas, files in sizes(args, ["1000x1000"]):
        path, facts = board(args, areas, files, filebase=True)
        name = board_name(areas, files)
        changed = changed_areas(areas)
        reset(path)
        out("%s: settling: hits %s" % (name, settle(path, areas)))
        measure([KRVXW, "filelist"], path)
        kept = keep_lists(path)
        change = Changer(path, changed, base_stamp(args))
        seen = {"nolst": [], "lists": [], "settle": []}

        def check(label):
            offset = [0]

            def before():
                change()
                offset[0] = log_size(path)

            def after(_):
                seen[label].append(hits_since(path, offset[0]))
                seen["settle"].append(settle(path, areas))
            return before, after

        dirs = [area_dir(i) for i in changed]
        nolst_before, nolst_after = check("nolst")
        lists_before, lists_after = check("lists")
        cases = [Case("nolst", [KRVXW, "filelist", "-nolst"], path, nolst_before, nolst_after),
                 Case("baseline", [BASELINE, "--changed"] + dirs, path)]
        if kept:
            cases += [Case("lists", [KRVXW, "filelist"], path, lists_before, lists_after),
                      Case("baseline+lists", [BASELINE, "--changed"] + dirs + ["--lists"] + kept,
                           path)]
        res = rounds(args, cases)
        out("%s: %d changed areas; hits of the timed runs: -nolst %s, with lists %s; "
            "of the runs after them: %s" % (name, len(changed), seen["nolst"], seen["lists"],
                                            seen["settle"]))
        if any(h != areas - len(changed) for h in seen["nolst"] + seen["lists"]):
            out("%s: WARNING: not every unchanged area was a hit in the timed runs, so the "
                "baseline does less than korvex had to" % name)
        k, b = wall(res["nolst"]), wall(res["baseline"])
        against = " read+list all + baseline on %d areas" % len(changed)
        out("%s: -nolst %.3f s, baseline %.3f s; %s"
            % (name, k, b, cpu_note(res, "nolst", "baseline")))
        row("nightly 1 %, -nolst", name, seconds(k), seconds(b) + against, k / b, 1.15)
        peak = rss(res["nolst"])
        if kept:
            peak = max(peak, lists_row(res, name, path, kept, "nightly 1 %, with lists",
                                       against + " + list bytes", 1.15))
        budget = budget_kb(facts)
        out("%s: peak RSS with the database %d KB, budget %.0f KB" % (name, peak, budget))
        row("peak RSS, with database", name, "%d KB" % peak,
            "%.0f KB = 2 x (FILES.BBS + %d B/file)" % (budget, BYTES_PER_FILE), peak / budget, 1.0)


def mode_update(args):
    head("UPDATE of one area against the baseline's work for it (no target)")
    for areas, files in sizes(args, ["1000x1000"]):
        path, facts = board(args, areas, files)
        name = board_name(areas, files)
        index = areas // 2
        reset(path)
        reset_area(path, index)
        measure([KRVXW, "update", area_mask(index)], path)
        with open(os.path.join(path, area_dir(index), "FILES.BBS"), "rb") as f:
            with open(os.path.join(path, ".pristine", "a%05d.bbs" % index), "rb") as g:
                if f.read() == g.read():
                    sys.exit("run.py: UPDATE %s did not rewrite the area's FILES.BBS"
                             % area_mask(index))
        fresh = lambda: reset_area(path, index)
        # A run takes milliseconds: three times the rounds for a steadier median.
        res = rounds(args, [Case("korvex", [KRVXW, "update", area_mask(index)], path, fresh),
                            Case("baseline", [BASELINE, "--area", area_dir(index)], path,
                                 fresh)], runs=3 * args.runs)
        k, b = wall(res["korvex"]), wall(res["baseline"])
        out("%s: UPDATE %s %.4f s (%d KB), baseline %.4f s; %s"
            % (name, area_mask(index), k, rss(res["korvex"]), b,
               cpu_note(res, "korvex", "baseline")))
        row("UPDATE of one area", name, "%.4f s" % k, "%.4f s baseline, that area" % b, k / b)


def filelist_nolst(args, areas, files):
    path, facts = board(args, areas, files)
    fresh = lambda: reset(path)
    res = rounds(args, [Case("korvex", [KRVXW, "filelist", "-nolst"], path, fresh),
                        Case("baseline", [BASELINE], path, fresh)])
    return facts, wall(res["korvex"]), wall(res["baseline"])


def mode_scale(args):
    areas = args.areas or 25
    files = args.files or 1000
    head("scaling of FILELIST -nolst, %d files per area (target: per file <= 1.1 x 1x)" % files)
    first = None
    for factor in (1, 4, 16):
        facts, k, b = filelist_nolst(args, areas * factor, files)
        per_k = k / facts["files"] * 1e6
        per_b = b / facts["files"] * 1e6
        first = first or per_k
        name = board_name(areas * factor, files)
        out("%3dx %s: korvex %.2f us/file, baseline %.2f us/file (ratio %.2f)"
            % (factor, name, per_k, per_b, k / b))
        if factor > 1:
            row("time per file, %dx the size" % factor, name, "%.2f us" % per_k,
                "%.2f us at 1x (%s)" % (first, board_name(areas, files)), per_k / first, 1.1)


def header_text(bytes_wanted):
    """Text of the system's headers, what old archivers packed; cycled when
    there is less of it than wanted."""
    chunks, total = [], 0
    for top, dirs, names in os.walk("/usr/include"):
        dirs.sort()
        for n in sorted(names):
            if n.endswith(".h"):
                try:
                    with open(os.path.join(top, n), "rb") as f:
                        chunks.append(f.read())
                except OSError:
                    continue
                total += len(chunks[-1])
                if total >= bytes_wanted:
                    return b"".join(chunks)[:bytes_wanted]
    text = b"".join(chunks) or b"#define NOTHING 0\n"
    return (text * (bytes_wanted // len(text) + 1))[:bytes_wanted]


def zip_members(args):
    import zipfile
    work = os.path.join(args.work, "zip-%dmb" % args.zip_mb)
    done = os.path.join(work, ".done")
    if not os.path.exists(done):
        shutil.rmtree(work, ignore_errors=True)
        os.makedirs(work)
        big = os.path.join(work, "BIG.TXT")
        with open(big, "wb") as f:
            f.write(header_text(args.zip_mb * 1000000))
        print("making the shrunk and imploded archives (slow: the encoders are Python)",
              flush=True)
        subprocess.run([sys.executable, os.path.join(HERE, "make_old_zips.py"), big, work],
                       check=True)
        with zipfile.ZipFile(os.path.join(work, "big-deflate.zip"), "w",
                             zipfile.ZIP_DEFLATED) as z:
            z.write(big, "BIG.TXT")
        open(done, "w").close()
    return work, [("shrink", "big-shrink.zip"), ("implode", "big-implode.zip"),
                  ("deflate", "big-deflate.zip")]


def mode_zip(args):
    head("ZIP decompressors against unzip -p on the same member (no target; < 1 is faster)")
    if not shutil.which("unzip"):
        out("unzip is missing (Debian package unzip): no figures")
        return
    work, members = zip_members(args)
    size = os.path.getsize(os.path.join(work, "BIG.TXT"))
    for method, name in members:
        archive = os.path.join(work, name)
        check = subprocess.run([ZIP_BENCH, "1", archive], capture_output=True, text=True)
        if "crc ok" not in check.stdout:
            out("%s: our decompressor failed: %s" % (name, (check.stdout + check.stderr)[-500:]))
            continue
        res = rounds(args, [Case("ours", [ZIP_BENCH, "1", archive], work),
                            Case("unzip", ["unzip", "-p", archive], work)])
        ours, theirs = wall(res["ours"]), wall(res["unzip"])
        out("%s: %d bytes: ours %.3f s (%.1f MB/s), unzip -p %.3f s (%.1f MB/s); "
            "both runs include starting the process and reading the archive"
            % (method, size, ours, size / ours / 1e6, theirs, size / theirs / 1e6))
        row("ZIP %s, %.0f MB member" % (method, size / 1e6), name, seconds(ours),
            seconds(theirs) + " unzip -p", ours / theirs)


def knows_dupes():
    p = subprocess.run([KRVXW, "--help"], capture_output=True, text=True, errors="replace")
    return "--dupes" in p.stdout + p.stderr


def mode_dupes(args):
    head("krvxw --dupes (no target; linear in the files)")
    if not knows_dupes():
        out("%s does not know --dupes: skipped" % KRVXW)
        return
    first = None
    for areas, files in sizes(args, ["100x1000", "1000x1000"]):
        path, facts = board(args, areas, files)
        reset(path)
        res = rounds(args, [Case("dupes", [KRVXW, "--dupes"], path)])
        k = wall(res["dupes"])
        per = k / facts["files"] * 1e6
        name = board_name(areas, files)
        out("%s: --dupes %.3f s, %.2f us per file, %d KB" % (name, k, per, rss(res["dupes"])))
        if first is None:
            first = (per, name)
            row("--dupes", name, seconds(k), "-", None)
        else:
            row("--dupes, per file", name, "%.2f us" % per, "%.2f us on %s" % first,
                per / first[0])


# ---- compare: two builds on the same boards


def board_files(root):
    """Relative paths of every file of a board but the log, the lock and the
    bench's own notes."""
    found = set()
    for top, dirs, names in os.walk(root):
        dirs[:] = [d for d in dirs if not d.startswith(".")]
        for n in names:
            rel = os.path.relpath(os.path.join(top, n), root)
            if not n.startswith(".") and rel not in ("korvex.log", "korvex.lck"):
                found.add(rel)
    return found


CLOCK = re.compile(rb"\d\d:\d\d:\d\d")


def without_clock(head_bytes):
    """A list's head with its clock times masked: the lists show the time they
    were written, which a quicker build reaches seconds earlier."""
    return CLOCK.sub(b"hh:mm:ss", head_bytes[:2048]) + head_bytes[2048:]


def first_difference(a, b, clock_in_head=False):
    with open(a, "rb") as f, open(b, "rb") as g:
        x, y = f.read(), g.read()
    if clock_in_head:
        x, y = without_clock(x), without_clock(y)
    if x == y:
        return None
    n = next((i for i in range(min(len(x), len(y))) if x[i] != y[i]), min(len(x), len(y)))
    return "differ from byte %d on (sizes %d and %d)" % (n, len(x), len(y))


def run_both(binaries, boards, words):
    """Starts both builds at once, early in an even second: the database holds
    the two-second time of each FILES.BBS written and the lists the time of
    the run, so the two runs must fall in the same step for cmp to hold."""
    phase = time.time() % 2
    if phase > 0.8:
        time.sleep(2.02 - phase)
    procs = [subprocess.Popen([b] + words, cwd=d, stdout=subprocess.DEVNULL,
                              stderr=subprocess.DEVNULL) for b, d in zip(binaries, boards)]
    return [p.wait() for p in procs]


def compare_boards(boards, status):
    a, b = boards
    diffs = []
    fa, fb = board_files(a), board_files(b)
    for rel in sorted(fa ^ fb):
        diffs.append("%s: only in the %s board" % (rel, "old" if rel in fa else "new"))
    for rel in sorted(fa & fb):
        d = first_difference(os.path.join(a, rel), os.path.join(b, rel), rel in LISTS)
        if d:
            diffs.append("%s: %s" % (rel, d))
    if status[0] != status[1]:
        diffs.append("exit status %d (old) and %d (new)" % tuple(status))
    return diffs


def compare_sequence(args, binaries, source, work):
    """Runs the steps on fresh copies of source; returns (step, diffs) pairs."""
    boards = [os.path.join(work, "old"), os.path.join(work, "new")]
    for d in boards:
        shutil.rmtree(d, ignore_errors=True)
        shutil.copytree(source, d, symlinks=True)
    stamp = base_stamp(args)
    areas = len(os.listdir(os.path.join(source, ".pristine")))
    changed = changed_areas(areas)[:3] if areas >= 100 else sorted({0, areas // 2})
    one = areas - 1

    def add(indices, name):
        for d in boards:
            for i in indices:
                p = os.path.join(d, area_dir(i), name)
                with open(p, "wb") as f:
                    f.write(b"x" * (i + 1))
                os.utime(p, (stamp, stamp))

    steps = [("FILELIST", None, ["filelist"]),
             ("second FILELIST", None, ["filelist"]),
             ("FILELIST after an unchanged run", None, ["filelist"]),
             ("FILELIST after %d areas changed" % len(changed),
              lambda: add(changed, "NEWONE.TXT"), ["filelist"]),
             ("FILELIST -nolst, one area changed", lambda: add(changed[:1], "NEWTWO.TXT"),
              ["filelist", "-nolst"]),
             ("UPDATE of one changed area", lambda: add([one], "NEWUPD.TXT"),
              ["update", area_mask(one)]),
             ("FILELIST after the UPDATE", None, ["filelist"])]
    report = []
    for label, prepare, words in steps:
        if prepare:
            prepare()
        status = run_both(binaries, boards, words)
        report.append((label, compare_boards(boards, status)))
    return report


def mode_compare(args):
    if len(args.binaries) != 2:
        sys.exit("run.py: compare takes OLD_KRVXW NEW_KRVXW")
    binaries = [os.path.abspath(b) for b in args.binaries]
    for b in binaries:
        if not os.access(b, os.X_OK):
            sys.exit("run.py: %s is not an executable" % b)
    out("compare: old %s, new %s" % tuple(binaries))
    areas, files = args.areas or 20, args.files or 100
    differing = 0
    for filebase in (False, True):
        extra = {"zip": 0.05}
        if filebase:
            extra["filebase"] = True
        source, _ = board(args, areas, files, **extra)
        reset(source)
        name = "%s%s" % (board_name(areas, files), ", LST.FILEBASE" if filebase else "")
        # A difference that only the clock made (a run that fell into the next
        # second) does not come back; a real one does every time.
        for attempt in range(3):
            report = compare_sequence(args, binaries, source, os.path.join(args.work, "compare"))
            if not any(diffs for _, diffs in report):
                break
            out("%s: attempt %d found differences%s" % (name, attempt + 1,
                                                          "; again" if attempt < 2 else ""))
        for label, diffs in report:
            out("%s, %s: %s" % (name, label, "same bytes" if not diffs else
                                "%d differences" % len(diffs)))
            for d in diffs[:20]:
                out("    " + d)
            differing += len(diffs)
    out("compare: %s" % ("every file the same" if differing == 0 else
                         "%d differences" % differing))
    return 1 if differing else 0


# ---- the older modes


def mode_sort(args):
    head("-sort, time per file (target: large / small <= 1.2)")
    for (areas, files) in ((1, 100000), (50, 3200)):
        per = []
        for count in (files // 16, files):
            path, facts = board(args, areas, count)
            fresh = lambda: reset(path)
            res = rounds(args, [Case("korvex", [KRVXW, "filelist", "-nolst", "-sort"], path,
                                     fresh), Case("baseline", [BASELINE], path, fresh)])
            k = wall(res["korvex"])
            per.append(k / facts["files"] * 1e6)
            out("%s -sort: %.3f s, baseline %.3f s, %.2f us per file, %d KB"
                % (board_name(areas, count), k, wall(res["baseline"]), per[-1],
                   rss(res["korvex"])))
        row("-sort, time per file", board_name(areas, files), "%.2f us" % per[1],
            "%.2f us at 1/16" % per[0], per[1] / per[0], 1.2)


def mode_filebase(args):
    head("unchanged board with LST.FILEBASE against the baseline's read and list part")
    for areas, files in sizes(args, ["1000x1000"]):
        path, facts = board(args, areas, files, filebase=True)
        reset(path)
        settle(path, areas)
        res = rounds(args, [Case("korvex", [KRVXW, "filelist", "-nolst"], path),
                            Case("baseline", [BASELINE, "--read-only"], path)])
        k, b = wall(res["korvex"]), wall(res["baseline"])
        row("unchanged, all hits, -nolst", board_name(areas, files), seconds(k),
            seconds(b) + " read+list", k / b, 1.3)


def lists_inside(path):
    """Seconds from creating the first list to renaming the last into place,
    from strace time stamps of one filelist run."""
    trace = os.path.join(path, "lists.strace")
    reset(path)
    subprocess.run(["strace", "-f", "-ttt", "-e", "trace=openat,rename,renameat,renameat2",
                    "-o", trace, KRVXW, "filelist"], cwd=path, stdout=subprocess.DEVNULL,
                   stderr=subprocess.DEVNULL, check=True)
    first = last = None
    with open(trace, errors="replace") as f:
        for text in f:
            m = re.match(r"\d+\s+([0-9.]+)\s+(.*)", text)
            if not m:
                continue
            stamp, call = float(m.group(1)), m.group(2)
            if call.startswith("openat") and "FILES.TXT" in call and "O_CREAT" in call:
                first = stamp if first is None else first
            if call.startswith("rename") and "FILES.TXT" in call:
                last = stamp
    os.unlink(trace)
    return last - first if first is not None and last is not None else None


def mode_lists(args):
    head("file lists timed inside the run with strace, against writing the same bytes")
    if not shutil.which("strace"):
        out("strace is missing (Debian package strace): no figures")
        return
    for areas, files in sizes(args, ["1000x1000"]):
        path, _ = board(args, areas, files)
        reset(path)
        measure([KRVXW, "filelist"], path)
        kept = keep_lists(path)
        if not kept:
            out("no file lists were written: nothing to compare")
            return
        inside, writes = [], []
        for r in range(args.runs + 1):
            got = lists_inside(path)
            w = part(measure([BASELINE, "--write-copy"] + kept, path)[2], "write")
            if r > 0:
                inside.append(got)
                writes.append(w)
        row("lists inside the run", board_name(areas, files), seconds(med(inside)),
            seconds(med(writes)) + " writing the bytes", med(inside) / med(writes), 1.5)


def mode_diz(args):
    count = args.files or 2000
    path, _ = board(args, 1, count, zip=1.0, unlisted=1.0, offline=0.0, divisions=0)
    plain, _ = board(args, 1, count, zip=0.0, unlisted=1.0, offline=0.0, divisions=0)
    head("FILE_ID.DIZ of %d new ZIP archives against unzip -p each" % count)
    reset(path)
    measure([KRVXW, "filelist", "-nolst"], path)
    with open(os.path.join(path, "files", "a00000", "FILES.BBS"), errors="replace") as f:
        if "BENCHDIZ" not in f.read():
            out("FILE_ID.DIZ is not read by this build of FILELIST: no figure yet")
            return
    # The figure is a difference of two medians: the boards and the unzip loop
    # alternate, so that a busy spell falls on all three.
    loop = 'for f in files/a00000/*.ZIP; do unzip -p "$f" FILE_ID.DIZ; done >/dev/null'
    res = rounds(args, [Case("zip", [KRVXW, "filelist", "-nolst"], path, lambda: reset(path)),
                        Case("plain", [KRVXW, "filelist", "-nolst"], plain,
                             lambda: reset(plain)),
                        Case("unzip", ["bash", "-c", loop], path)])
    extract = wall(res["zip"]) - wall(res["plain"])
    out("korvex: %.3f s for the archives (%.3f - %.3f on plain files), unzip -p %.3f s"
        % (extract, wall(res["zip"]), wall(res["plain"]), wall(res["unzip"])))
    row("FILE_ID.DIZ, the archives' share", "1 x %d ZIP" % count, seconds(extract),
        seconds(wall(res["unzip"])) + " unzip -p each", wall(res["unzip"]) / max(extract, 1e-6),
        50, lower=False)


# ---- all


def machine():
    model = "?"
    with open("/proc/cpuinfo") as f:
        for text in f:
            if text.startswith("model name"):
                model = text.split(":", 1)[1].strip()
                break
    with open("/proc/meminfo") as f:
        ram = int(re.search(r"MemTotal:\s+(\d+)", f.read()).group(1)) / 1024 / 1024
    work = os.path.realpath(args_global.work)
    fs, best = "?", ""
    with open("/proc/mounts") as f:
        for text in f:
            dev, point, kind = text.split()[:3]
            if (work == point or work.startswith(point.rstrip("/") + "/")) and \
                    len(point) >= len(best):
                fs, best = kind, point
    return "%d CPUs (nproc), %s, %.1f GB RAM, %s (%s)" % (len(os.sched_getaffinity(0)), model,
                                                         ram, fs, work)


def commit():
    def git(*words):
        return subprocess.run(["git", "-C", ROOT] + list(words), capture_output=True,
                              text=True).stdout.strip()
    head_commit = git("rev-parse", "HEAD") or "?"
    dirty = git("status", "--porcelain", "--untracked-files=no")
    return head_commit + (" (with uncommitted changes)" if dirty else "")


ALL = ("filelist", "hits", "nightly", "update", "scale", "zip", "dupes")
MODES = {"filelist": mode_filelist, "hits": mode_hits, "nightly": mode_nightly,
         "update": mode_update, "scale": mode_scale, "zip": mode_zip, "dupes": mode_dupes,
         "sort": mode_sort, "filebase": mode_filebase, "lists": mode_lists, "diz": mode_diz}


def mode_all(args):
    out("Machine: %s" % machine())
    out("Date: %s" % time.strftime("%Y-%m-%d %H:%M UTC", time.gmtime()))
    out("Commit: %s; krvxw %s; medians of %d runs" % (commit(), KRVXW, args.runs))
    out("Load average at the start: %s" % load())
    for name in ALL:
        run_mode(name, args)
    out("")
    out("Load average at the end: %s" % load())
    out("")
    out("All rows:")
    out("")
    table(ROWS)


def main():
    global args_global, KRVXW
    p = argparse.ArgumentParser(description=__doc__.split("\n\n")[0],
                                formatter_class=argparse.RawDescriptionHelpFormatter,
                                epilog=__doc__.split("\n\n", 1)[1])
    p.add_argument("mode", choices=sorted(MODES) + ["all", "compare"])
    p.add_argument("binaries", nargs="*", help="compare: OLD_KRVXW NEW_KRVXW")
    p.add_argument("--areas", type=int)
    p.add_argument("--files", type=int)
    p.add_argument("--sizes", nargs="*", help="boards as AREASxFILES")
    p.add_argument("--runs", type=int, default=3, help="runs per median (at least 3)")
    p.add_argument("--work", default="/tmp/korvex-bench")
    p.add_argument("--base", default=time.strftime("%Y-%m-%d"),
                   help="the day the boards' files are dated back from")
    p.add_argument("--zip-mb", type=int, default=10, help="zip: the member's size in MB")
    p.add_argument("--krvxw", help="time this binary instead of build-bench/krvxw")
    p.add_argument("--no-build", action="store_true")
    args = p.parse_args()
    if args.runs < 3:
        p.error("--runs: the medians are of 3 runs at least")
    if args.binaries and args.mode != "compare":
        p.error("only compare takes binaries")
    args.work = os.path.abspath(args.work)
    args_global = args
    os.makedirs(args.work, exist_ok=True)
    if not os.path.exists("/usr/bin/time"):
        sys.exit("run.py: /usr/bin/time is missing (Debian package time)")
    if args.mode == "compare":
        sys.exit(mode_compare(args))
    if args.krvxw:
        KRVXW = os.path.abspath(args.krvxw)
    if not args.no_build:
        build()
    if args.mode == "all":
        mode_all(args)
    else:
        out("Commit: %s; load average %s" % (commit(), load()))
        run_mode(args.mode, args)


if __name__ == "__main__":
    main()
