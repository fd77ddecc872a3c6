#!/usr/bin/env bash
# The Debian package: made by CPack from this build, it holds the install tree, depends on the
# libraries its programs link, and its programs run from where dpkg puts them:
#   package_test.sh BUILD_DIR VERSION
set -euo pipefail
build=$1
version=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

cpack --config "$build/CPackConfig.cmake" -B "$work/out" >"$work/cpack.log" 2>&1 ||
  { cat "$work/cpack.log" >&2; fail "cpack"; }
deb=$work/out/growsim_${version}_$(dpkg --print-architecture).deb
[[ -s $deb ]] || fail "no $deb: $(ls "$work/out")"

# Every shared library a program needs comes from a package the .deb depends on.
depends=$(dpkg-deb -f "$deb" Depends)
dpkg -x "$deb" "$work/root"
for program in growsim growsim-cli; do
  for lib in $(objdump -p "$work/root/usr/bin/$program" | awk '/NEEDED/ {print $2}'); do
    path=$(ldconfig -p | awk -v l="$lib" '$1 == l && !seen {print $NF; seen = 1}')
    [[ -n $path ]] || fail "$lib not found on this machine"
    owner=$(dpkg -S "$(realpath "$path")" 2>/dev/null || dpkg -S "$path") || fail "no package has $lib"
    owner=${owner%%:*}
    sed 's/, /\n/g' <<<"$depends" | awk '{print $1}' | grep -Fx "$owner" >/dev/null ||
      fail "$program needs $lib of $owner; Depends: $depends"
  done
done
for f in usr/share/applications/growsim.desktop usr/share/mime/packages/growsim.xml \
         usr/share/icons/hicolor/256x256/apps/growsim.png usr/share/man/man1/growsim-cli.1.gz \
         usr/share/doc/growsim/file-format.md usr/share/growsim/examples/plant.chr; do
  [[ -s $work/root/$f ]] || fail "the package lacks $f"
done

[[ $("$work/root/usr/bin/growsim-cli" --version) == "growsim-cli $version" ]] || fail "--version"
summary=$("$work/root/usr/bin/growsim-cli" run "$work/root/usr/share/growsim/examples/plant.chr" \
  --cycles 200 --max-bodies 0)
[[ $summary == cycles=200\ * ]] || fail "run: $summary"
echo "$(basename "$deb") ok; Depends: $depends"
