#!/usr/bin/env bash
# Installs the build into temporary folders and checks what a desktop finds there: every file
# where menus, file managers, software centres and man look for it, and nothing else; the
# desktop entry and AppStream metadata valid; library files recognised by name and, without
# their suffix, by content; our entry the default for them; the manual pages complete and
# free of warnings. Uses folders of its own, never the user's.
#   check_installed_tree.sh BUILD_DIR APP_ID
set -uo pipefail
build=$(realpath "$1")
id=$2
type=application/x-quorvane-library

source "$(dirname "$0")/checks.sh"
# Runs a command with an environment of its own: no desktop, our data folders first (sanitizer
# options pass through).
isolated() {
  env -i PATH="$PATH" LSAN_OPTIONS="${LSAN_OPTIONS-}" TSAN_OPTIONS="${TSAN_OPTIONS-}" LANG=C.UTF-8 \
    HOME="$scratch/home" XDG_CONFIG_HOME="$scratch/config" XDG_CACHE_HOME="$scratch/cache" \
    XDG_RUNTIME_DIR="$scratch/runtime" XDG_DATA_HOME="$scratch/data" \
    XDG_DATA_DIRS="$root/usr/share:/usr/share" QT_QPA_PLATFORM=offscreen "$@"
}
mkdir -p "$scratch"/{home,config,cache,data}
mkdir -m 700 "$scratch/runtime"

root="$scratch/root"
if ! DESTDIR="$root" cmake --install "$build" --prefix /usr >"$scratch/install.log" 2>&1; then
  cat "$scratch/install.log" >&2
  echo "FAIL: cmake --install" >&2
  exit 1
fi

# --- the installed tree: exactly these files ------------------------------------------------
expected=(
  usr/bin/quorvane
  usr/bin/quorvane-cli
  "usr/share/applications/$id.desktop"
  "usr/share/metainfo/$id.metainfo.xml"
  "usr/share/mime/packages/$id.xml"
  "usr/share/icons/hicolor/scalable/apps/$id.svg"
  usr/share/man/man1/quorvane.1.gz
  usr/share/man/man1/quorvane-cli.1.gz
  usr/share/doc/quorvane/copyright
  usr/share/doc/quorvane/changelog.gz
  usr/share/quorvane/translations/quorvane_de.qm
  usr/share/quorvane/translations/quorvane_ja.qm
)
icon_sizes=(16 22 24 32 48 64 128 256 512)
for size in "${icon_sizes[@]}"; do
  expected+=("usr/share/icons/hicolor/${size}x${size}/apps/$id.png")
done
diff <(printf '%s\n' "${expected[@]}" | sort) <(cd "$root" && find . -type f -printf '%P\n' | sort) >"$scratch/tree.diff" ||
  fail "installed files differ from the expected ones (< missing, > unexpected):$(echo; cat "$scratch/tree.diff")"
for program in quorvane quorvane-cli; do
  [ -x "$root/usr/bin/$program" ] || fail "usr/bin/$program is not executable"
done
for size in "${icon_sizes[@]}"; do
  png="$root/usr/share/icons/hicolor/${size}x${size}/apps/$id.png"
  file -b "$png" | grep -q "^PNG image data, $size x $size," || fail "$png: $(file -b "$png"), not a ${size}x${size} PNG"
done

# Another prefix: everything lands below it, nothing elsewhere.
if DESTDIR="$scratch/other" cmake --install "$build" --prefix /opt/quorvane >"$scratch/install.log" 2>&1; then
  outside=$(cd "$scratch/other" && find . -type f ! -path './opt/quorvane/*')
  [ -z "$outside" ] || fail "files outside the prefix /opt/quorvane: $outside"
  [ -x "$scratch/other/opt/quorvane/bin/quorvane" ] || fail "no bin/quorvane under the prefix /opt/quorvane"
  [ -f "$scratch/other/opt/quorvane/share/applications/$id.desktop" ] ||
    fail "no desktop entry under the prefix /opt/quorvane"
else
  cat "$scratch/install.log" >&2
  fail "cmake --install --prefix /opt/quorvane"
fi

# --- the programs start, and say the version the metadata announces ---------------------------
version=$(isolated "$root/usr/bin/quorvane" --version) || fail "quorvane --version"
cli_version=$(isolated "$root/usr/bin/quorvane-cli" --version) || fail "quorvane-cli --version"
version=${version#quorvane }
[ "$cli_version" = "quorvane-cli $version" ] || fail "quorvane says $version, quorvane-cli says $cli_version"

# --- the installed programs find their translations, and fall back to English ----------------
missing="$scratch/missing.QLB"
english=$(isolated "$root/usr/bin/quorvane-cli" info "$missing" 2>&1)
for language in de ja; do
  translated=$(isolated env LANGUAGE=$language "$root/usr/bin/quorvane-cli" info "$missing" 2>&1)
  [ -n "$translated" ] && [ "$translated" != "$english" ] ||
    fail "quorvane-cli under LANGUAGE=$language says: $translated"
done
english_help=$(isolated "$root/usr/bin/quorvane" --help 2>&1)
german_help=$(isolated env LANGUAGE=de "$root/usr/bin/quorvane" --help 2>&1)
[ -n "$german_help" ] && [ "$german_help" != "$english_help" ] || fail "quorvane --help under LANGUAGE=de says: $german_help"
fallback=$(isolated env LANGUAGE=fr "$root/usr/bin/quorvane-cli" info "$missing" 2>&1)
[ "$fallback" = "$english" ] || fail "quorvane-cli under LANGUAGE=fr says: $fallback"

# --- desktop entry ------------------------------------------------------------------------------
desktop="$root/usr/share/applications/$id.desktop"
out=$(desktop-file-validate "$desktop" 2>&1)
[ $? -eq 0 ] && [ -z "$out" ] || fail "desktop-file-validate: $out"
entry() { sed -n "s/^$1=//p" "$desktop"; }
[ "$(entry Icon)" = "$id" ] || fail "desktop entry: Icon=$(entry Icon), not $id"
[ "$(entry Exec)" = "quorvane %f" ] || fail "desktop entry: Exec=$(entry Exec)"
[ "$(entry MimeType)" = "$type;" ] || fail "desktop entry: MimeType=$(entry MimeType)"
[ "$(entry StartupNotify)" = "true" ] || fail "desktop entry: no StartupNotify=true"

# --- AppStream metadata ---------------------------------------------------------------------------
metainfo="$root/usr/share/metainfo/$id.metainfo.xml"
out=$(appstreamcli validate --no-net "$metainfo" 2>&1) || fail "appstreamcli validate: $out"
grep -q "<id>$id</id>" "$metainfo" || fail "metainfo: the id is not $id"
grep -q "<launchable type=\"desktop-id\">$id.desktop</launchable>" "$metainfo" ||
  fail "metainfo: does not launch $id.desktop"
grep -q "<mediatype>$type</mediatype>" "$metainfo" || fail "metainfo: does not provide $type"
newest=$(grep -o '<release version="[^"]*"' "$metainfo" | head -1 | cut -d'"' -f2)
[ "$newest" = "$version" ] || fail "metainfo: newest release is $newest, the program is $version"
# The screenshots are the repository's pictures as published; each must exist here.
docs="$(cd "$(dirname "$0")/../.." && pwd)/docs"
shots=$(grep -oE 'https://[^<]*/docs/[^<]*\.png' "$metainfo")
[ -n "$shots" ] || fail "metainfo: no screenshots from docs/"
for shot in $shots; do
  picture="$docs/${shot##*/}"
  size=$(grep -oE "width=\"[0-9]+\" height=\"[0-9]+\">$shot<" "$metainfo" | grep -oE '[0-9]+' | paste -sd x)
  file -b "$picture" 2>/dev/null | grep -q "^PNG image data, ${size/x/ x }," ||
    fail "metainfo: screenshot $shot: docs/${shot##*/} is not a ${size:-?} PNG"
done

# --- file type of library files ------------------------------------------------------------------
isolated update-mime-database "$root/usr/share/mime" || fail "update-mime-database"
isolated update-desktop-database "$root/usr/share/applications" || fail "update-desktop-database"

# A library file as the program writes it, received from the virtual instrument.
mkdir -p "$scratch/files"
library="$scratch/files/Pad.QLB"
isolated "$root/usr/bin/quorvane-cli" --virtual-instrument --device VESPERA receive "$library" >/dev/null ||
  fail "quorvane-cli could not write a library file"
cp "$library" "$scratch/files/performance"
printf 'not a library file\n' >"$scratch/files/x.qlb"
cp "$scratch/files/x.qlb" "$scratch/files/X.QLB"
cp "$scratch/files/x.qlb" "$scratch/files/Mixed.Qlb"
head -c 11 "$library" >"$scratch/files/truncated" # the format name without its padding
printf 'KORVEL-QBNKX' >"$scratch/files/lookalike"
printf 'plain text\n' >"$scratch/files/notes"
cp "$scratch/files/x.qlb" "$scratch/files/x.qlb.txt"

filetype() { isolated xdg-mime query filetype "$1" 2>&1; }
for name in x.qlb X.QLB Mixed.Qlb Pad.QLB performance; do
  got=$(filetype "$scratch/files/$name")
  [ "$got" = "$type" ] || fail "xdg-mime query filetype $name: $got, not $type"
done
for name in notes lookalike truncated x.qlb.txt; do
  got=$(filetype "$scratch/files/$name")
  [ "$got" != "$type" ] || fail "xdg-mime query filetype $name: $type for a file that is none"
done

got=$(isolated xdg-mime query default "$type" 2>&1)
[ "$got" = "$id.desktop" ] || fail "xdg-mime query default $type: '$got', not $id.desktop"

# --- manual pages ---------------------------------------------------------------------------------
for page in quorvane quorvane-cli; do
  file="$root/usr/share/man/man1/$page.1.gz"
  out=$(LANG=C.UTF-8 MANWIDTH=80 man --warnings -l "$file" 2>&1 >/dev/null) || fail "man -l $page.1.gz failed"
  [ -z "$out" ] || fail "man -l $page.1.gz warns: $out"
done

# Every option and command the programs' help names is on their manual page.
page_text() { zcat "$root/usr/share/man/man1/$1.1.gz" | sed 's/\\-/-/g; s/\\f[BIRP]//g'; }
mentions() { grep -qE -- "(^|[^a-z-])$2([^a-z-]|$)" <<<"$1"; }
page=$(page_text quorvane)
help=$(isolated "$root/usr/bin/quorvane" --help)
for option in $(grep -oE -- '(^| )--?[a-z][a-z-]*' <<<"$help" | tr -d ' ' | sort -u); do
  mentions "$page" "$option" || fail "quorvane.1 does not mention $option"
done
page=$(page_text quorvane-cli)
help=$(isolated "$root/usr/bin/quorvane-cli" --help)
for option in $(grep -oE -- '(^| )--?[a-z][a-z-]*' <<<"$help" | tr -d ' ' | sort -u); do
  mentions "$page" "$option" || fail "quorvane-cli.1 does not mention $option"
done
commands=$(sed -n '/^Commands:/,/^$/p' <<<"$help" | grep -oE '^  [a-z][a-z-]*' | tr -d ' ')
[ -n "$commands" ] || fail "quorvane-cli --help lists no commands"
for command in $commands; do
  grep -qE "^(\.[BIR]+ )?$command( |$)" <<<"$page" || fail "quorvane-cli.1 does not describe the command $command"
done

finish "installed tree"
