#!/usr/bin/env bash
# Makes the Debian package with CPack and checks it as Debian would: lintian reports no
# errors, the dependencies come from the binaries plus the font, the files sit under /usr and
# the programs in it run.
#   check_debian_package.sh BUILD_DIR APP_ID
set -uo pipefail
build=$(realpath "$1")
id=$2

source "$(dirname "$0")/checks.sh"

if ! cpack --config "$build/CPackConfig.cmake" -G DEB -B "$scratch/out" >"$scratch/cpack.log" 2>&1; then
  cat "$scratch/cpack.log" >&2
  echo "FAIL: cpack -G DEB" >&2
  exit 1
fi
packages=("$scratch"/out/*.deb)
if [ ${#packages[@]} -ne 1 ] || [ ! -f "${packages[0]}" ]; then
  echo "FAIL: cpack made ${#packages[@]} packages: ${packages[*]}" >&2
  exit 1
fi
deb=${packages[0]}
echo "package: ${deb##*/}"

[ "$(dpkg-deb -f "$deb" Package)" = quorvane ] || fail "the package is called $(dpkg-deb -f "$deb" Package)"
depends=$(dpkg-deb -f "$deb" Depends)
echo "Depends: $depends"
depended=$(tr ',|' '\n\n' <<<"$depends" | awk '{print $1}')
for needed in fonts-mplus libc6 libqt5core5a libqt5gui5 libqt5widgets5 libstdc++6; do
  grep -qxF "$needed" <<<"$depended" || fail "Depends lacks $needed: $depends"
done

listing=$(dpkg-deb -c "$deb" | awk '{print $6}')
outside=$(grep -vE '^\./(usr/)?$|^\./usr/(bin|share)/' <<<"$listing")
[ -z "$outside" ] || fail "files outside /usr/bin and /usr/share: $outside"
for path in ./usr/bin/quorvane ./usr/bin/quorvane-cli ./usr/share/man/man1/quorvane-cli.1.gz \
  ./usr/share/doc/quorvane/copyright ./usr/share/mime/packages/$id.xml \
  ./usr/share/applications/$id.desktop; do
  grep -qxF "$path" <<<"$listing" || fail "the package lacks $path"
done

# lintian as on Debian's own archive: errors fail, the rest is shown.
lintian --tag-display-limit 0 --fail-on error "$deb" >"$scratch/lintian.log" 2>&1
status=$?
grep -v '^running with root privileges' "$scratch/lintian.log" || true
[ $status -eq 0 ] || fail "lintian reports errors"

# The stripped programs still run.
dpkg-deb -x "$deb" "$scratch/root"
for program in quorvane quorvane-cli; do
  env -i PATH="$PATH" LSAN_OPTIONS="${LSAN_OPTIONS-}" HOME="$scratch" \
    "$scratch/root/usr/bin/$program" --version >/dev/null ||
    fail "$program from the package does not run"
done

finish "Debian package"
