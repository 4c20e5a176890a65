# shellcheck shell=bash
# Sourced by the end-to-end tests that need one upload area.

# A filearea.ctl of one area, Up, in files/up/, with an empty FILES.BBS.
write_upload_area() {
  mkdir -p files/up
  cat > filearea.ctl <<'CTL'
FileArea Up
        Desc            Uploads
        Download        files/up/
        ACS             Normal
End FileArea
CTL
  : > files/up/FILES.BBS
}
