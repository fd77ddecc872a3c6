#!/usr/bin/env bash
# The install tree holds what a Linux desktop needs, and what it holds works:
#   install_test.sh BUILD_DIR MIME_LOOKUP VERSION
set -euo pipefail
build=$1
lookup=$2
version=$3
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

cmake --install "$build" --prefix "$root/usr" >/dev/null
u=$root/usr
for f in bin/growsim bin/growsim-cli share/applications/growsim.desktop \
         share/mime/packages/growsim.xml share/icons/hicolor/scalable/apps/growsim.svg \
         share/icons/hicolor/scalable/mimetypes/text-x-growsim-chromosome.svg \
         share/man/man1/growsim.1.gz share/man/man1/growsim-cli.1.gz \
         share/doc/growsim/README.md share/doc/growsim/file-format.md share/doc/growsim/sweeps.md \
         share/doc/growsim/copyright share/doc/growsim/changelog.gz \
         share/growsim/slurm/sweep.sbatch share/growsim/translations/growsim_en.qm \
         share/growsim/examples/plant.chr share/growsim/examples/algae-cp1251.chr; do
  [[ -s $u/$f ]] || fail "missing $f"
done
for side in 16 22 24 32 48 64 128 256; do
  for f in apps/growsim.png mimetypes/text-x-growsim-chromosome.png; do
    png=$u/share/icons/hicolor/${side}x${side}/$f
    [[ -s $png ]] || fail "missing $png"
    # A PNG of exactly that size: width and height are the big-endian words at 16 and 20.
    size=$(od -An -tu1 -j16 -N8 "$png" | awk '{print $3*256+$4 "x" $7*256+$8}')
    [[ $size == "${side}x${side}" ]] || fail "$png is $size"
  done
done
[[ -x $u/bin/growsim && -x $u/bin/growsim-cli ]] || fail "programs not executable"

# Every picture an installed document shows is installed where its link points.
for doc in "$u"/share/doc/growsim/*.md; do
  for link in $(grep -o '](\([^)]*\.png\))' "$doc" | sed 's/^](//; s/)$//'); do
    [[ -s $(dirname "$doc")/$link ]] || fail "$(basename "$doc") shows $link, which is not installed"
  done
done

desktop-file-validate "$u/share/applications/growsim.desktop" || fail "desktop entry"
grep -qx 'Exec=growsim --settings-dir=xdg %f' "$u/share/applications/growsim.desktop" ||
  fail "the menu entry must keep settings in the XDG folder"

# The MIME type, as a file manager finds it in the installed database.
XDG_DATA_DIRS=$u/share update-mime-database "$u/share/mime"
found=$(XDG_DATA_DIRS=$u/share XDG_DATA_HOME=$root/nothing "$lookup" colony.chr)
[[ $(sed -n 1p <<<"$found") == text/x-growsim-chromosome ]] || fail "*.chr is: $found"
[[ $(sed -n 2p <<<"$found") == text-x-growsim-chromosome ]] || fail "icon: $found"

# The changelog's newest entry is this version's, and the copyright file is in Debian's format.
if command -v dpkg-parsechangelog >/dev/null; then
  zcat "$u/share/doc/growsim/changelog.gz" > "$root/changelog"
  [[ $(dpkg-parsechangelog -l "$root/changelog" -S Version) == "$version" ]] ||
    fail "the changelog's newest entry is not version $version"
fi
head -1 "$u/share/doc/growsim/copyright" |
  grep -qx 'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' ||
  fail "copyright is not in Debian's format"

# The man pages render without a warning.
for page in growsim growsim-cli; do
  warnings=$(zcat "$u/share/man/man1/$page.1.gz" | groff -k -man -t -Tutf8 -ww -z 2>&1)
  [[ -z $warnings ]] || fail "$page.1: $warnings"
done

# The installed programs run, the runner on an installed example.
[[ $("$u/bin/growsim-cli" --version) == "growsim-cli $version" ]] || fail "growsim-cli --version"
[[ $("$u/bin/growsim" --version) == "growsim $version" ]] || fail "growsim --version"
summary=$("$u/bin/growsim-cli" run "$u/share/growsim/examples/seed.chr" --cycles 100)
[[ $summary == "cycles=27 bodies=1 active=0 points="*" limit=no" ]] || fail "run: $summary"

# The Python module where Debian's python3 finds it, working from there.
if [[ -d $u/lib/python3/dist-packages/growsim ]]; then
  py=$(PYTHONPATH=$u/lib/python3/dist-packages /usr/bin/python3 -c \
    "import growsim; c = growsim.load('$u/share/growsim/examples/seed.chr'); print(c.run(100))")
  [[ $py == nothing-active ]] || fail "python: $py"
fi
echo "install tree ok"

# A refused file's reasons in English from the installed runner; and a language is added by
# adding its file to the installed translations, with no change to the programs.
printf 'PART A {\nFOO\n}\n' > "$root/bad.chr"
english=$("$u/bin/growsim-cli" --lang en check "$root/bad.chr" 2>&1) && fail "a refused file passed"
[[ $english == $'Line 2\nUnknown command\nFOO' ]] || fail "growsim-cli --lang en: $english"
cp "$u/share/growsim/translations/growsim_en.qm" "$u/share/growsim/translations/growsim_xx.qm"
added=$("$u/bin/growsim-cli" --lang xx check "$root/bad.chr" 2>&1) && fail "a refused file passed"
[[ $added == "$english" ]] || fail "an installed translation was not found: $added"
