#!/usr/bin/env bash
# The checks a packager runs on the installed desktop files: the desktop
# entry, the AppStream metadata (pedantic) and the manual page, which must
# format without a single warning. Of AppStream's remarks only these may
# stand: the application ID's uppercase letters, which the ID keeps, and the
# developer tag, which AppStream 1.0 (Debian 13) asks for and 0.16 (Debian
# 12) does not know yet.
# Usage: check_metadata.sh PREFIX   (the folder holding share/)
set -euo pipefail
prefix=$1
fail() { echo "FAIL: $*" >&2; exit 1; }

desktop-file-validate "$prefix/share/applications/org.orvane.Pelmora.desktop" \
    || fail "desktop-file-validate"

report=$(appstreamcli validate --pedantic --no-net "$prefix/share/metainfo/org.orvane.Pelmora.metainfo.xml" 2>&1) || true
printf '%s\n' "$report" | grep -qE 'Validation (was successful|failed)' || fail "appstreamcli: $report"
remarks=$(printf '%s\n' "$report" | grep -E '^[EWIP]: ' \
    | grep -vE 'cid-contains-uppercase-letter|unknown-tag developer$' || true)
[ -z "$remarks" ] || fail "appstreamcli remarks: $remarks"

warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l "$prefix/share/man/man6/pelmora.6.gz" 2>&1 >/dev/null)
[ -z "$warnings" ] || fail "man --warnings: $warnings"
for section in NAME SYNOPSIS DESCRIPTION OPTIONS FILES 'SEE ALSO' AUTHOR COPYRIGHT; do
    zcat "$prefix/share/man/man6/pelmora.6.gz" | grep -qx "\.SH \"\?$section\"\?" || fail "manual page lacks $section"
done
