#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: 2026 die Gedenkor-Entwickler
#
# The release's numbers and lists agree: the version and date of the project, of
# debian/changelog and of the metainfo's newest release; every package the build and the
# tests need (scripts/packages.txt) is a Build-Depends of debian/control, so that the
# package builds and tests where only those are installed; the licence text is the GPL 3.
set -u
source=$1
version=$2
date=$3
fails=0
fail() { echo "FAIL: $*"; fails=$((fails + 1)); }

changelog_version=$(dpkg-parsechangelog -l "$source/debian/changelog" -S Version)
[ "$changelog_version" = "$version" ] || fail "debian/changelog is at $changelog_version, the project at $version"
changelog_date=$(date -u -d "$(dpkg-parsechangelog -l "$source/debian/changelog" -S Date)" +%F)
[ "$changelog_date" = "$date" ] || fail "debian/changelog is dated $changelog_date, the release $date"
release=$(grep -o '<release version="[^"]*" date="[^"]*"' "$source/resources/desktop/gedenkor.metainfo.xml.in" | head -1)
[ "$release" = "<release version=\"$version\" date=\"$date\"" ] || fail "metainfo's newest release: $release, expected $version of $date"

# Build-Depends by name, without versions, alternatives' second choices or profiles.
build_depends=$(sed -n '/^Build-Depends:/,/^[A-Z]/p' "$source/debian/control" | sed '1s/^Build-Depends://; $d' |
    tr ',' '\n' | sed 's/|.*//; s/[[(<].*//; s/^[[:space:]]*//; s/[[:space:]]*$//' | grep . | sort -u)
[ -n "$build_depends" ] || fail "no Build-Depends found in debian/control"
# Not needed by a package build: the compiler set (build-essential is implied), the
# benchmarks and the fuzz targets (neither is built for the package).
not_for_package="build-essential libbenchmark-dev clang-14 libclang-rt-14-dev"
while read -r p; do
    case " $not_for_package " in *" $p "*) continue ;; esac
    grep -qx -- "$p" <<<"$build_depends" || fail "scripts/packages.txt has $p, debian/control's Build-Depends do not"
done < <(grep -Ev '^\s*(#|$)' "$source/scripts/packages.txt")

cmp -s "$source/LICENSE" /usr/share/common-licenses/GPL-3 || fail "LICENSE is not the text of the GPL 3"
grep -q '^License: GPL-3.0+' "$source/debian/copyright" || fail "debian/copyright names no GPL-3.0+"

[ "$fails" = 0 ] && echo "version $version of $date, Build-Depends and licence agree"
exit $((fails > 0))
