#!/usr/bin/env python3
"""Writes a reproducible synthetic board for timing korvex.

  python3 bench/make_board.py OUT --areas 100 --files 1000 [options]

OUT gets krvx.ctl, filearea.ctl (areas in divisions), templates/ and
files/aNNNNN/ download directories, each with a FILES.BBS holding comment
blocks, download counters, one to three description lines per file, offline
entries (listed, not on disk) and files on disk that are not listed. A given
fraction of the files are real ZIP archives with a FILE_ID.DIZ; the rest are
empty, so a million files cost inodes only. The same arguments always give
the same bytes and dates. OUT/.pristine/ keeps every FILES.BBS as written, so
that bench/run.py can put the board back between runs (--reset).
"""
import argparse
import datetime
import io
import os
import random
import re
import shutil
import sys
import time
import zipfile
from multiprocessing import Pool

HERE = os.path.dirname(os.path.abspath(__file__))
TEMPLATES = os.path.join(HERE, "..", "examples", "board", "templates")

WORDS = ("utility file archive viewer editor game demo music disk tool dos os2 "
         "shareware freeware update patch driver network modem terminal door "
         "offline reader packer fast small classic new version fixed bugs for "
         "with and the of board sysop mail echo fido point node list script").split()
EXTS = ("EXE", "TXT", "ARJ", "LZH", "COM", "DOC", "GIF")

KRVX_CTL = """\
; krvx.ctl of a synthetic bench board (bench/make_board.py)
CTL.FILEAREA_CTL    "filearea.ctl"
LOG.LOGFILE         "korvex.log"
LOG.MODULE.KORVEX    + +  + +  + +  + +  + -  - -
LOG.MODULE.READMAX   + +  + +  + +  + -  - -  - -
LOG.MODULE.READTPL   + +  + +  + +  + -  - -  - -
LOG.MODULE.READBBS   + +  + +  + +  + -  - -  - -
LOG.MODULE.READFILE  + +  + +  + +  + -  - -  - -
LOG.MODULE.READDIZ   + +  + +  + +  + -  - -  - -
LOG.MODULE.READRAR   + +  + +  + +  + -  - -  - -
LOG.MODULE.READZIP   + +  + +  + +  + -  - -  - -
LOG.MODULE.WRITELST  + +  + +  + +  + +  - -  - -
ARC.TMP_DIR         "tmp/"
ARC.FILE_ID_DIZ     "FILE_ID.DIZ"
ARC.ZIP
    NO_DESC         "ZIP archive, no description inside"
END ARC
BBS.FILES_BBS       "FILES.BBS"
BBS.FILES_IGNORE    "FILES.*"
BBS.FILES_IGNORE    "*.HDR"
BBS.NO_DESC_FILE    "*.TIC"
BBS.DESC_KILL       "-"
BBS.NO_DESC         "No description yet"
BBS.NO_DESC         "(added $(DATE))"
BBS.SHORTDESC       13
BBS.LONGDESC.READ   31
BBS.LONGDESC.WRITE  19
BBS.DLC.SUPPORT     Yes
BBS.DLC.START       [
BBS.DLC.END         ]
BBS.DLC.LENGTH      2
BBS.DLC.ZEROED      Yes
LST.USERNAME        "Bench Sysop"
LST.SYSTEMNAME      "The Bench Board"
LST.WEEK1           "*"
LST.WEEK2           "+"
LST.WEEK3           " "
LST.WEEK4           " "
LST.OLDER           " "
LST.OFFLINE         "offline"
LST.DESC_IGNORE     "No description yet"
{filebase}TPL.FILE_ID_DIZ     "templates/file_id.tpl"
LIST "ALLFILES.TXT"
  HEADER      "templates/header.tpl"
  AREA        "templates/area.tpl"
  STATISTIC   "templates/stat.tpl"
  FOOTER      "templates/footer.tpl"
  FILEAGE     7
  AREACHECK   Files
END LIST
LIST "NEWFILES.TXT"
  HEADER      "templates/new_head.tpl"
  AREA        "templates/new_area.tpl"
  STATISTIC   "templates/new_stat.tpl"
  FOOTER      "templates/footer.tpl"
  FILEAGE     14
  AREACHECK   Age D
END LIST
"""

DIZ_MARK = "BENCHDIZ"  # the first word of every FILE_ID.DIZ, for run.py's check


def words(rng, n):
    return " ".join(rng.choice(WORDS) for _ in range(n))


def zip_bytes(rng, name, stamp):
    """A small ZIP with a deflated FILE_ID.DIZ and one stored member."""
    buf = io.BytesIO()
    when = time.localtime(stamp)[:6]
    with zipfile.ZipFile(buf, "w") as z:
        diz = "%s %s\r\n%s\r\n" % (DIZ_MARK, name, words(rng, 6))
        info = zipfile.ZipInfo("FILE_ID.DIZ", when)
        info.compress_type = zipfile.ZIP_DEFLATED
        z.writestr(info, diz)
        info = zipfile.ZipInfo(name[:-4] + ".DOC", when)
        info.compress_type = zipfile.ZIP_STORED
        z.writestr(info, words(rng, 12) + "\r\n")
    return buf.getvalue()


def make_area(job):
    (out, index, files, seed, zip_fraction, offline_fraction, unlisted_fraction,
     base, days) = job
    rng = random.Random("%d/%d" % (seed, index))
    dirname = os.path.join(out, "files", "a%05d" % index)
    os.makedirs(dirname, exist_ok=True)
    prefix = "%c%c" % (chr(65 + index % 26), chr(65 + index // 26 % 26))
    names = ["%s%06d.%s" % (prefix, i, rng.choice(EXTS)) for i in range(files)]
    rng.shuffle(names)
    lines = ["-" * 67, "  Area %d: %s" % (index, words(rng, 4)), "-" * 67, ""]
    for n, name in enumerate(names):
        r = rng.random()
        unlisted = r < unlisted_fraction
        offline = not unlisted and r < unlisted_fraction + offline_fraction
        is_zip = not offline and rng.random() < zip_fraction
        if is_zip:
            name = name[:-3] + "ZIP"
        if n and n % 50 == 0:
            lines.append("--- %s " % words(rng, 3) + "-" * 30)
        if not unlisted:
            text = "%s [%02d] %s" % (name.ljust(11), rng.randrange(100), words(rng, 7))
            lines.append(text)
            for _ in range(rng.choice((0, 0, 1, 2))):
                lines.append(" " * 19 + words(rng, 6))
        if offline:
            continue
        path = os.path.join(dirname, name)
        stamp = base - rng.randrange(days) * 86400 - rng.randrange(86400)
        if is_zip:
            with open(path, "wb") as f:
                f.write(zip_bytes(rng, name, stamp))
        else:
            os.close(os.open(path, os.O_WRONLY | os.O_CREAT | os.O_TRUNC, 0o644))
        os.utime(path, (stamp, stamp))
    text = ("\r\n".join(lines) + "\r\n").encode("ascii")
    for target in (os.path.join(dirname, "FILES.BBS"),
                   os.path.join(out, ".pristine", "a%05d.bbs" % index)):
        with open(target, "wb") as f:
            f.write(text)
    return len(text), files


def write_ctl(out, areas, divisions, filebase):
    with open(os.path.join(out, "krvx.ctl"), "w") as f:
        f.write(KRVX_CTL.format(filebase='LST.FILEBASE      "files.db"\n' if filebase else ""))
    per_division = max(1, -(-areas // max(1, divisions))) if divisions else areas + 1
    with open(os.path.join(out, "filearea.ctl"), "w") as f:
        f.write("% filearea.ctl of a synthetic bench board\n\n")
        open_division = False
        for i in range(areas):
            if divisions and i % per_division == 0:
                if open_division:
                    f.write("FileDivisionEnd\n\n")
                f.write("FileDivisionBegin D%03d Normal . Division %d\n\n"
                        % (i // per_division, i // per_division))
                open_division = True
            f.write("FileArea A%05d\n        Desc            Bench area %d\n"
                    "        Download        files/a%05d/\n        ACS             Normal\n"
                    "End FileArea\n\n" % (i, i, i))
        if open_division:
            f.write("FileDivisionEnd\n")


def reset(out):
    """Puts every FILES.BBS back as generated and removes what korvex wrote."""
    pristine = os.path.join(out, ".pristine")
    for entry in sorted(os.listdir(pristine)):
        area = os.path.join(out, "files", entry[:-4])
        shutil.copyfile(os.path.join(pristine, entry), os.path.join(area, "FILES.BBS"))
        for stale in ("FILES.Bak", "FILES.BB$"):
            try:
                os.unlink(os.path.join(area, stale))
            except FileNotFoundError:
                pass
    added = os.path.join(out, ".added")  # files bench/run.py put into areas
    if os.path.exists(added):
        with open(added) as f:
            for name in f.read().split():
                try:
                    os.unlink(os.path.join(out, name))
                except FileNotFoundError:
                    pass
        os.unlink(added)
    stale = ["backup.bbs", "backup.bbs.bench", "files.db", "korvex.log", "ALLFILES.TXT",
             "NEWFILES.TXT"]
    stale += [n for n in os.listdir(out) if re.fullmatch(r"backup\.bbs\.\d+", n)]
    for name in stale:
        try:
            os.unlink(os.path.join(out, name))
        except FileNotFoundError:
            pass


def main():
    p = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    p.add_argument("out")
    p.add_argument("--areas", type=int, default=10)
    p.add_argument("--files", type=int, default=100, help="files per area")
    p.add_argument("--divisions", type=int, default=10, help="0: no divisions")
    p.add_argument("--seed", type=int, default=1)
    p.add_argument("--zip", type=float, default=0.0, help="fraction of files that are ZIPs")
    p.add_argument("--offline", type=float, default=0.02)
    p.add_argument("--unlisted", type=float, default=0.03)
    p.add_argument("--filebase", action="store_true", help="turn on LST.FILEBASE")
    p.add_argument("--base", default=None,
                   help="YYYY-MM-DD: files are dated up to --days before it (default today)")
    p.add_argument("--days", type=int, default=400)
    p.add_argument("--jobs", type=int, default=min(8, os.cpu_count() or 1))
    p.add_argument("--reset", action="store_true", help="only put OUT back as generated")
    a = p.parse_args()
    if a.reset:
        reset(a.out)
        return
    if os.path.exists(a.out):
        sys.exit("make_board: %s exists; remove it first" % a.out)
    day = (datetime.date.fromisoformat(a.base) if a.base else datetime.date.today())
    base = int(time.mktime(day.timetuple()))
    os.makedirs(os.path.join(a.out, ".pristine"))
    os.makedirs(os.path.join(a.out, "tmp"))
    shutil.copytree(TEMPLATES, os.path.join(a.out, "templates"))
    write_ctl(a.out, a.areas, a.divisions, a.filebase)
    jobs = [(a.out, i, a.files, a.seed, a.zip, a.offline, a.unlisted, base, a.days)
            for i in range(a.areas)]
    with Pool(a.jobs) as pool:
        results = pool.map(make_area, jobs, chunksize=max(1, a.areas // (a.jobs * 8)))
    bbs_bytes = sum(r[0] for r in results)
    with open(os.path.join(a.out, ".board"), "w") as f:
        f.write("areas %d\nfiles %d\nbbs_bytes %d\n" % (a.areas, a.areas * a.files, bbs_bytes))


if __name__ == "__main__":
    main()
