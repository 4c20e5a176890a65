#!/usr/bin/env bash
# Both converter builds on scratch folders: an ALLFIX file built here, the
# example of examples/allfix, and the failures that must not touch the output.
set -euo pipefail
fail() { echo "FAIL: $*" >&2; exit 1; }
{ [ -n "${SORBEL:-}" ] && [ -n "${SORBEL386:-}" ]; } || fail "SORBEL and SORBEL386 must name the programs"
export LC_ALL=C
work=$(mktemp -d); trap 'rm -rf "$work"' EXIT
make_areas="$SOURCE_DIR/examples/allfix/make_areas.sh"

# LF to CR LF: the output is written as text.
crlf() { sed 's/$/\r/'; }
# The build date and time are the only variable part of the banner.
banner_of() { head -n 1 "$1" | sed -E 's/[A-Z][a-z]{2} [ 0-9][0-9] [0-9]{4} [0-9]{2}:[0-9]{2}:[0-9]{2} $/DATE TIME /'; }
notice='Copyright (c) 1997-2026 the Korvex developers. Free to use, copy and change.'

# run DIR PROGRAM: stdout in DIR/stdout, status in $status
run() {
  status=0
  (cd "$1" && "$2" >stdout 2>stderr) || status=$?
  [ ! -s "$1/stderr" ] || fail "$2 wrote to standard error: $(cat "$1/stderr")"
}

expect_stdout() {  # dir, banner name+version, title, expected lines after the notice
  local want
  want=$(printf '%s \xf9 %s \xf9 DATE TIME ' "$2" "$3")
  [ "$(banner_of "$1/stdout")" = "$want" ] || fail "banner in $1: $(head -n 1 "$1/stdout" | od -c | head -3)"
  printf '%s\n\n%s' "$notice" "$4" > "$1/want_stdout"
  tail -n +2 "$1/stdout" > "$1/rest"
  cmp -s "$1/rest" "$1/want_stdout" || { diff "$1/rest" "$1/want_stdout" >&2; fail "stdout in $1"; }
}

# --- an ALLFIX file built here -------------------------------------------
built="$work/built"; mkdir "$built"
cat > "$built/areas.txt" <<'EOT'
UTIL.DOS|DOS utilities|C:\FILES\UTIL\DOS\
GAMES|Games and fun|/srv/files/games/
GAMES.NEW|New games|/srv/files/games/new/
EOT
bash "$make_areas" "$built/areas.txt" "$built/AREAS.DAT"
# Full-length texts with non-zero bytes behind every field: each text ends at
# the end of its field.
{
  printf '\x28'; printf 'T%.0s' {1..40}; printf 'X%.0s' {1..13}
  printf '\x37'; printf 'D%.0s' {1..55}; printf 'X%.0s' {1..6}
  printf '\x3c'; printf 'P%.0s' {1..60}; printf 'X%.0s' {1..2358}
} >> "$built/AREAS.DAT"
# A trailing partial record is not used.
# shellcheck disable=SC2094 # head reads only the first 2534 bytes, all there before the append
head -c 2534 "$built/AREAS.DAT" >> "$built/AREAS.DAT"
[ "$(stat -c %s "$built/AREAS.DAT")" -eq $((4 * 2535 + 2534)) ] || fail "generator size"

cat > "$built/SORBEL.CTL" <<'EOT'
AF.PATH  "AREAS.DAT"
CTL.PATH "OUT.CTL"
CTL.STRING
  "Area $(TAG_)"
  "Area $(TAG) only"   "UTIL.*"
END
CTL.STRING
  "  $(counter): $(DESC) in $(Download)"
END
EOT
tees=$(printf 'T%.0s' {1..40})
want_out=$(cat <<EOT
Area UTIL.DOS only
  1: DOS utilities in C:\FILES\UTIL\DOS\\
Area GAMES
  2: Games and fun in /srv/files/games/
Area GAMES_NEW
  3: New games in /srv/files/games/new/
Area $tees
  4: $(printf 'D%.0s' {1..55}) in $(printf 'P%.0s' {1..60})
EOT
)

for build in 2 386; do
  if [ $build = 2 ]; then program=$SORBEL; name="Sorbel/2 0.01a"; title="ALLFIX to [*] configuration converter"
  else program=$SORBEL386; name="Sorbel/386 0.01a"; title="Maximus FileList Maker"; fi
  rm -f "$built/OUT.CTL"
  run "$built" "$program"
  [ "$status" -eq 0 ] || fail "$program exited $status"
  if [ $build = 2 ]; then
    expect_stdout "$built" "$name" "$title" $':reading SORBEL.CTL\n:writing OUT.CTL\n:terminated correctly\n'
  else
    expect_stdout "$built" "$name" "$title" ""
  fi
  { printf '; ctl made by %s\n\n' "$name"; printf '%s\n' "$want_out"; } | crlf > "$built/want"
  cmp "$built/OUT.CTL" "$built/want" || { diff "$built/OUT.CTL" "$built/want" >&2; fail "output of $program"; }
done

# --- failures: a nonzero status, nothing written through an unopened file --
failing="$work/failing"; mkdir "$failing"
for program in "$SORBEL" "$SORBEL386"; do
  # No SORBEL.CTL.
  rm -f "$failing"/*
  run "$failing" "$program"
  [ "$status" -eq 1 ] || fail "$program without SORBEL.CTL exited $status"
  grep -qx ":error, can't open SORBEL.CTL" "$failing/stdout" || fail "$program: no message for SORBEL.CTL"
  [ "$(ls "$failing")" = "$(printf 'stderr\nstdout')" ] || fail "$program without SORBEL.CTL left: $(ls "$failing")"

  # The ALLFIX file is missing: the old output stays as it was.
  printf 'AF.PATH "missing.dat"\nCTL.PATH "OUT.CTL"\nCTL.STRING\n"x"\nEND\n' > "$failing/SORBEL.CTL"
  printf 'old\r\n' > "$failing/OUT.CTL"
  run "$failing" "$program"
  [ "$status" -eq 2 ] || fail "$program with a missing ALLFIX file exited $status"
  grep -qx ":error, can't open ALLFIX file missing.dat" "$failing/stdout" || fail "$program: no message for the ALLFIX file"
  [ "$(cat "$failing/OUT.CTL")" = $'old\r' ] || fail "$program changed the output without input"

  # An error in the control file: nothing is written.
  cp "$built/AREAS.DAT" "$failing/AREAS.DAT"
  # shellcheck disable=SC2016 # $(NAME) is a macro of the control file
  printf 'AF.PATH "AREAS.DAT"\nCTL.PATH "OUT.CTL"\nCTL.STRING\n"$(NAME)"\nEND\n' > "$failing/SORBEL.CTL"
  run "$failing" "$program"
  [ "$status" -eq 1 ] || fail "$program with a bad control file exited $status"
  grep -qx ':error, CTL.STRING definition illegal' "$failing/stdout" || fail "$program: no illegal-block message"
  [ "$(cat "$failing/OUT.CTL")" = $'old\r' ] || fail "$program wrote despite a bad control file"
done
grep -q ':terminated correctly' "$failing/stdout" && fail "sorbel386 printed a progress line"

# --- the example of examples/allfix ----------------------------------------
example="$work/example"
cp -r "$SOURCE_DIR/examples/allfix" "$example"
rm -f "$example/areas.dat" "$example/allfix.ctl"
(cd "$example" && bash make_areas.sh)
run "$example" "$SORBEL"
[ "$status" -eq 0 ] || fail "example: sorbel exited $status"
crlf > "$example/want" <<'EOT'
; ctl made by Sorbel/2 0.01a

FileArea UTIL_DOS
        Desc            DOS utilities
        Download        C:\FILES\UTIL\DOS\
        ACS             Normal
End FileArea

FileArea UTIL_OS2
        Desc            OS/2 utilities
        Download        C:\FILES\UTIL\OS2\
        ACS             Normal
End FileArea

FileArea GAMES
        Desc            Games and fun
        Download        C:\FILES\GAMES\
        ACS             Normal
End FileArea

FileArea NODELIST
        Desc            The weekly nodelist
        Download        C:\FILES\NODELIST\
        ACS             Normal
        FileList        C:\FILES\LISTS\AREA4.BBS
End FileArea

FileArea PRIVATE_SYSOP
        Desc            Files for the sysop only
        Download        C:\FILES\PRIVATE\
        ACS             Sysop
End FileArea

EOT
cmp "$example/allfix.ctl" "$example/want" || { diff "$example/allfix.ctl" "$example/want" >&2; fail "example output"; }
echo "sorbel: ok"
