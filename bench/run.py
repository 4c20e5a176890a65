#!/usr/bin/env python3
"""Times korvex against bench/baseline.cpp on synthetic boards.

  python3 bench/run.py MODE [--areas N] [--files N] [--runs N] [...]

Modes (each prints its figures and the ratio to its target):
  filelist  krvxw filelist -nolst against the baseline's whole run; peak RSS
            against 2 x (bytes of all FILES.BBS + 250 per file)
  scale     filelist at 1x, 4x and 16x the areas; time per file at each size
  sort      -sort on one area of 100,000 files and 50 areas of 3,200, and on
            boards of 1/16 the files, for the time per file
  filebase  an unchanged board with LST.FILEBASE, after the warm-up runs that
            make every area a database hit, against the baseline's read and
            list part (--read-only)
  lists     the file lists, timed inside a filelist run with strace (or, without
            strace, filelist minus filelist -nolst), against writing the same
            bytes (--write-copy)
  diz       FILE_ID.DIZ out of new ZIP archives during filelist -nolst,
            against `unzip -p` once per archive
  all       every mode above with its default sizes

Boards are made by bench/make_board.py under --work (kept, and reused when
the same sizes are asked for again); korvex is built in Release in
build-bench/. Runs of korvex and of the baseline alternate, the board is put
back as generated before every run (except in filebase), one round of warm-up
runs is not counted, and the figures are medians of --runs runs. Wall time is
taken around the process; peak RSS comes from /usr/bin/time -v.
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
KRVXW = os.path.join(BUILD, "krvxw")
BASELINE = os.path.join(BUILD, "bench", "korvex_baseline")
HIT_LINE = "using database information"


def build():
    subprocess.run(["cmake", "-S", ROOT, "-B", BUILD, "-DCMAKE_BUILD_TYPE=Release",
                    "-DBUILD_TESTING=OFF", "-DKORVEX_BENCH=ON"], check=True,
                   stdout=subprocess.DEVNULL)
    subprocess.run(["cmake", "--build", BUILD, "-j8", "--target", "krvxw", "korvex_baseline"],
                   check=True, stdout=subprocess.DEVNULL)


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


def rounds(args, path, commands, reset_each=True):
    """Runs every (label, cmd) of commands alternately; returns label -> runs."""
    runs = {label: [] for label, _ in commands}
    for r in range(args.runs + 1):
        order = commands if r % 2 == 0 else commands[::-1]
        for label, cmd in order:
            if reset_each:
                reset(path)
            result = measure(cmd, path)
            if r > 0:  # the first round warms the caches
                runs[label].append(result)
    return runs


def med(values):
    return statistics.median(values)


def line(text):
    print(text, flush=True)
    with open(os.path.join(args_global.work, "results.txt"), "a") as f:
        f.write(text + "\n")


def filelist(args, areas, files, extra_switches=(), **extra):
    path, facts = board(args, areas, files, **extra)
    cmd = [KRVXW, "filelist", "-nolst"] + list(extra_switches)
    runs = rounds(args, path, [("korvex", cmd), ("baseline", [BASELINE])])
    k_wall = med([w for w, _, _ in runs["korvex"]])
    b_wall = med([w for w, _, _ in runs["baseline"]])
    k_rss = med([m for _, m, _ in runs["korvex"]])
    b_rss = med([m for _, m, _ in runs["baseline"]])
    budget = 2 * (facts["bbs_bytes"] + 250 * facts["files"]) / 1024
    return dict(board="%dx%d" % (areas, files), files=facts["files"], k_wall=k_wall,
                b_wall=b_wall, ratio=k_wall / b_wall, k_rss=k_rss, b_rss=b_rss,
                budget=budget, rss_ratio=k_rss / budget)


def show(r, switches=""):
    line("%-12s %8d files %s korvex %7.3f s  baseline %7.3f s  ratio %5.2f  "
         "RSS %7d KB (baseline %d) = %.2f of 2x(bbs+250/file)"
         % (r["board"], r["files"], switches, r["k_wall"], r["b_wall"], r["ratio"], r["k_rss"],
            r["b_rss"], r["rss_ratio"]))


def mode_filelist(args):
    line("== filelist -nolst (target: ratio <= 2, RSS <= 1.00 of the budget)")
    for size in args.sizes or ["100x1000", "1000x1000"]:
        areas, files = (int(x) for x in size.split("x"))
        show(filelist(args, areas, files))


def mode_scale(args):
    areas = args.areas or 25
    files = args.files or 1000
    line("== scaling, %d files per area (target: 16x per file <= 1.2 x 1x per file)" % files)
    first = None
    for factor in (1, 4, 16):
        r = filelist(args, areas * factor, files)
        per_k = r["k_wall"] / r["files"] * 1e6
        per_b = r["b_wall"] / r["files"] * 1e6
        first = first or per_k
        line("%3dx %-12s korvex %6.2f us/file  baseline %6.2f us/file  ratio %5.2f  "
             "per file vs 1x %5.2f" % (factor, r["board"], per_k, per_b, r["ratio"],
                                       per_k / first))


def mode_sort(args):
    line("== -sort (target: time per file linear: large / small <= 1.2)")
    for (areas, files) in ((1, 100000), (50, 3200)):
        small = filelist(args, areas, files // 16, ["-sort"])
        large = filelist(args, areas, files, ["-sort"])
        for r in (small, large):
            show(r, "-sort")
        line("   per file: %.2f us at %d files, %.2f us at %d files: %.2f"
             % (small["k_wall"] / small["files"] * 1e6, small["files"],
                large["k_wall"] / large["files"] * 1e6, large["files"],
                (large["k_wall"] / large["files"]) / (small["k_wall"] / small["files"])))


def hits(path):
    with open(os.path.join(path, "korvex.log"), errors="replace") as f:
        return f.read().count(HIT_LINE)


def mode_filebase(args):
    areas = args.areas or 1000
    files = args.files or 1000
    path, facts = board(args, areas, files, filebase=True)
    line("== unchanged board with LST.FILEBASE (target: ratio to read+list <= 1.3)")
    reset(path)
    cmd = [KRVXW, "filelist", "-nolst"]
    for _ in range(3):  # FILES.BBS and FILES.Bak settle in the signature
        measure(cmd, path)
    k, b, b_part = [], [], []
    for r in range(args.runs + 1):
        os.unlink(os.path.join(path, "korvex.log"))
        runs = [("korvex", cmd), ("baseline", [BASELINE, "--read-only"])]
        for label, c in (runs if r % 2 == 0 else runs[::-1]):
            wall, rss, err = measure(c, path)
            if r == 0:
                continue
            if label == "korvex":
                k.append((wall, rss))
            else:
                b.append((wall, rss))
                b_part.append(part(err, "read+list"))
        got = hits(path)
        if got != areas:
            sys.exit("run.py: %d of %d areas were database hits" % (got, areas))
    kw, bw = med([w for w, _ in k]), med([w for w, _ in b])
    line("%dx%d %d files, all %d areas hits: korvex %.3f s  baseline read+list %.3f s "
         "(inside: %.3f s)  ratio %.2f  RSS %d KB"
         % (areas, files, facts["files"], areas, kw, bw, med(b_part), kw / bw,
            med([m for _, m in k])))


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
    areas = args.areas or 1000
    files = args.files or 1000
    path, facts = board(args, areas, files)
    line("== file lists (target: lists part <= 1.5 x writing the same bytes)")
    names = ("ALLFILES.TXT", "NEWFILES.TXT")
    reset(path)
    measure([KRVXW, "filelist"], path)
    names = [n for n in names if os.path.exists(os.path.join(path, n))]
    if not names:
        line("no file lists were written: nothing to compare")
        return
    size = sum(os.path.getsize(os.path.join(path, n)) for n in names)
    write = lambda: part(measure([BASELINE, "--write-copy"] + names, path)[2], "write")
    if shutil.which("strace"):
        # Timed inside the run: a difference of two whole runs drowns in
        # their noise once the lists are a small part of them.
        inside, writes = [], []
        for r in range(args.runs + 1):
            got = lists_inside(path)
            w = write()
            if r > 0:
                inside.append(got)
                writes.append(w)
        lists = med(inside)
        line("%dx%d: lists %.3f s (inside the run, strace), writing %d bytes %.3f s, ratio %.2f"
             % (areas, files, lists, size, med(writes), lists / med(writes)))
        return
    runs = rounds(args, path, [("lists", [KRVXW, "filelist"]),
                               ("nolst", [KRVXW, "filelist", "-nolst"])])
    writes = [write() for _ in range(args.runs)]
    lists = med([w for w, _, _ in runs["lists"]]) - med([w for w, _, _ in runs["nolst"]])
    line("%dx%d: lists %.3f s (filelist %.3f - nolst %.3f), writing %d bytes %.3f s, ratio %.2f"
         % (areas, files, lists, med([w for w, _, _ in runs["lists"]]),
            med([w for w, _, _ in runs["nolst"]]), size, med(writes), lists / med(writes)))


def mode_diz(args):
    count = args.files or 2000
    path, _ = board(args, 1, count, zip=1.0, unlisted=1.0, offline=0.0, divisions=0)
    plain, _ = board(args, 1, count, zip=0.0, unlisted=1.0, offline=0.0, divisions=0)
    line("== FILE_ID.DIZ of %d new ZIP archives (target: >= 50x faster than unzip -p)" % count)
    reset(path)
    measure([KRVXW, "filelist", "-nolst"], path)
    with open(os.path.join(path, "files", "a00000", "FILES.BBS"), errors="replace") as f:
        if "BENCHDIZ" not in f.read():
            line("FILE_ID.DIZ is not read by this build of FILELIST: no figure yet")
            return
    # The two boards and the unzip loop alternate in every round, as korvex
    # and the baseline do in the other modes: the figure is a difference of
    # two medians, and a busy spell of the machine during one of them alone
    # would go into it whole.
    loop = 'for f in files/a00000/*.ZIP; do unzip -p "$f" FILE_ID.DIZ; done >/dev/null'
    commands = [("zip", path, [KRVXW, "filelist", "-nolst"]),
                ("plain", plain, [KRVXW, "filelist", "-nolst"]),
                ("unzip", path, ["bash", "-c", loop])]
    runs = {label: [] for label, _, _ in commands}
    for r in range(args.runs + 1):
        for label, cwd, cmd in (commands if r % 2 == 0 else commands[::-1]):
            if label != "unzip":
                reset(cwd)
            wall = measure(cmd, cwd)[0]
            if r > 0:  # the first round warms the caches
                runs[label].append(wall)
    zip_wall, plain_wall, unzip = med(runs["zip"]), med(runs["plain"]), med(runs["unzip"])
    extract = zip_wall - plain_wall
    line("korvex: %.3f s for the archives (filelist %.3f - same board of plain files %.3f), "
         "unzip -p: %.3f s, %.0fx" % (extract, zip_wall, plain_wall, unzip,
                                      unzip / max(extract, 1e-6)))


MODES = {"filelist": mode_filelist, "scale": mode_scale, "sort": mode_sort,
         "filebase": mode_filebase, "lists": mode_lists, "diz": mode_diz}


def main():
    global args_global
    p = argparse.ArgumentParser(description=__doc__.split("\n\n")[0],
                                formatter_class=argparse.RawDescriptionHelpFormatter,
                                epilog=__doc__.split("\n\n", 1)[1])
    p.add_argument("mode", choices=sorted(MODES) + ["all"])
    p.add_argument("--areas", type=int)
    p.add_argument("--files", type=int)
    p.add_argument("--sizes", nargs="*", help="filelist: boards as AREASxFILES")
    p.add_argument("--runs", type=int, default=3)
    p.add_argument("--work", default="/tmp/korvex-bench")
    p.add_argument("--base", default=time.strftime("%Y-%m-%d"),
                   help="the day the boards' files are dated back from")
    p.add_argument("--no-build", action="store_true")
    args = p.parse_args()
    args_global = args
    os.makedirs(args.work, exist_ok=True)
    if not args.no_build:
        build()
    if not os.path.exists("/usr/bin/time"):
        sys.exit("run.py: /usr/bin/time is missing (Debian package time)")
    for name in (sorted(MODES) if args.mode == "all" else [args.mode]):
        MODES[name](args)


if __name__ == "__main__":
    main()
