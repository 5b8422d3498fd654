#!/usr/bin/env bash
# Builds the Debian package from a built app: build-deb.sh BUILD_DIR
# Lays out the installed tree under BUILD_DIR/package/root and writes
# BUILD_DIR/velmar_<version>_<arch>.deb. Needs dpkg-dev, librsvg2-bin and node.
set -euo pipefail

HERE="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
ROOT="$(cd "$HERE/.." && pwd)"
BUILD="$(cd "${1:?usage: build-deb.sh BUILD_DIR}" && pwd)"
BINARY="$BUILD/velmar"
[ -x "$BINARY" ] || { echo "build-deb: $BINARY is missing: build the app first" >&2; exit 1; }

config() { node -p "require(process.argv[1]).$1" "$ROOT/app.config.json"; }
VERSION="$(config version)"
IDENTIFIER="$(config identifier)"
ARCH="$(dpkg --print-architecture)"
# Dates and file times come from the last commit, so the same sources give the same package.
SOURCE_DATE_EPOCH="${SOURCE_DATE_EPOCH:-$(git -C "$ROOT" log -1 --format=%ct 2>/dev/null || date +%s)}"
export SOURCE_DATE_EPOCH
RELEASE_DATE="$(date -u -d "@$SOURCE_DATE_EPOCH" +%F)"
OUTPUT="$BUILD/velmar_${VERSION}_${ARCH}.deb"

WORK="$BUILD/package"
PKG="$WORK/root"
rm -rf "$WORK"
mkdir -p "$PKG/DEBIAN"

substitute() {
  sed -e "s|@VERSION@|$VERSION|g" -e "s|@DATE@|$RELEASE_DATE|g" "$1"
}

# The executable, stripped as Debian's helpers do: debug information stays in the build.
install -D -m 0755 "$BINARY" "$PKG/usr/bin/velmar"
strip --strip-unneeded --remove-section=.comment --remove-section=.note "$PKG/usr/bin/velmar"

# Menu entry, file type and software-centre description.
# The identifier already ends in ".desktop": it is the desktop entry's file name as it is.
install -D -m 0644 "$HERE/app.velmar.desktop" "$PKG/usr/share/applications/${IDENTIFIER%.desktop}.desktop"
install -D -m 0644 "$HERE/app.velmar.desktop.xml" "$PKG/usr/share/mime/packages/$IDENTIFIER.xml"
mkdir -p "$PKG/usr/share/metainfo"
substitute "$HERE/app.velmar.desktop.metainfo.xml" > "$PKG/usr/share/metainfo/$IDENTIFIER.metainfo.xml"

# The icon: the drawing itself and the usual bitmap sizes rendered from it.
ICONS="$PKG/usr/share/icons/hicolor"
install -D -m 0644 "$HERE/icon.svg" "$ICONS/scalable/apps/$IDENTIFIER.svg"
for size in 16 22 24 32 48 64 128 256 512; do
  mkdir -p "$ICONS/${size}x${size}/apps"
  rsvg-convert -w "$size" -h "$size" "$HERE/icon.svg" -o "$ICONS/${size}x${size}/apps/$IDENTIFIER.png"
done

# Manual page, changelog and copyright.
mkdir -p "$PKG/usr/share/man/man1" "$PKG/usr/share/doc/velmar"
substitute "$HERE/velmar.1" | gzip -9n > "$PKG/usr/share/man/man1/velmar.1.gz"
{
  echo "velmar ($VERSION) unstable; urgency=medium"
  echo
  echo "  * Velmar $VERSION."
  echo
  echo " -- Velmar <packages@velmar.app>  $(LC_ALL=C date -u -R -d "@$SOURCE_DATE_EPOCH")"
} | gzip -9n > "$PKG/usr/share/doc/velmar/changelog.gz"
node "$HERE/copyright.mjs" "$ROOT" "${RELEASE_DATE%%-*}" > "$PKG/usr/share/doc/velmar/copyright"

# Dependencies: the shared libraries the executable links, then the packages it uses at run
# time without linking them (fonts of the default thesis styles, the Italian dictionary).
SHLIBS="$WORK/shlibs"
mkdir -p "$SHLIBS/debian"
printf 'Source: velmar\n\nPackage: velmar\nArchitecture: any\n' > "$SHLIBS/debian/control"
SHLIBS_DEPENDS="$(cd "$SHLIBS" && dpkg-shlibdeps -O "$PKG/usr/bin/velmar" 2>"$WORK/shlibdeps.log" | sed -n 's/^shlibs:Depends=//p')"
[ -n "$SHLIBS_DEPENDS" ] || { cat "$WORK/shlibdeps.log" >&2; echo "build-deb: dpkg-shlibdeps found no libraries" >&2; exit 1; }
rm -rf "$SHLIBS"

find "$PKG" -type d -exec chmod 0755 {} +
find "$PKG/usr" -type f ! -path "$PKG/usr/bin/*" -exec chmod 0644 {} +
(cd "$PKG" && find usr -type f -print0 | LC_ALL=C sort -z | xargs -0 md5sum) > "$PKG/DEBIAN/md5sums"
chmod 0644 "$PKG/DEBIAN/md5sums"

INSTALLED_SIZE="$(du -sk --exclude=DEBIAN "$PKG" | cut -f1)"
sed -e "s|@VERSION@|$VERSION|g" -e "s|@ARCH@|$ARCH|g" -e "s|@INSTALLED_SIZE@|$INSTALLED_SIZE|g" \
  -e "s|@SHLIBS_DEPENDS@|$SHLIBS_DEPENDS|g" "$HERE/control.in" > "$PKG/DEBIAN/control"
chmod 0644 "$PKG/DEBIAN/control"

find "$PKG" -exec touch --no-dereference --date="@$SOURCE_DATE_EPOCH" {} +
rm -f "$BUILD"/velmar_*.deb
dpkg-deb --root-owner-group -Zxz --build "$PKG" "$OUTPUT" >/dev/null
echo "$OUTPUT"
