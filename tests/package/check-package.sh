#!/usr/bin/env bash
# The Debian package, as an administrator meets it: built from the build tree by
# cpack, its control data and file list checked, its menu entries and metadata
# validated, unpacked into a temporary root made read-only, and tarvel-cli run
# from there as an ordinary user. lintian must report no error.
#
#   check-package.sh BUILD_DIR VERSION
set -euo pipefail
build=$(cd "$1" && pwd)
version=$2

failures=0
fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}
expect_eq() { # what, expected, actual
    [[ $2 == "$3" ]] || fail "$1: expected '$2', got '$3'"
}

tmp=$(mktemp -d)
cleanup() {
    chmod -R u+w "$tmp" 2>/dev/null || true
    rm -rf "$tmp"
}
trap cleanup EXIT
chmod 755 "$tmp"

# ---- build
cpack -G DEB --config "$build/CPackConfig.cmake" -B "$tmp/out" >"$tmp/cpack.log" 2>&1 ||
    { cat "$tmp/cpack.log" >&2; exit 1; }
deb=$tmp/out/tarvel_${version}_amd64.deb
[[ -f $deb ]] || { ls "$tmp/out" >&2; echo "FAIL: no $deb" >&2; exit 1; }

# ---- control data
expect_eq Package tarvel "$(dpkg-deb -f "$deb" Package)"
expect_eq Version "$version" "$(dpkg-deb -f "$deb" Version)"
expect_eq Architecture amd64 "$(dpkg-deb -f "$deb" Architecture)"
depends=$(dpkg-deb -f "$deb" Depends)
# From the shared libraries (dpkg-shlibdeps), and the two that are not.
for dep in libc6 libqt6core6 libqt6widgets6 libqt6printsupport6 libsqlite3-0 libsodium23 \
    libzip4 qt6-qpa-plugins fonts-liberation; do
    [[ ", $depends," == *", $dep "* || ", $depends," == *", $dep,"* ]] ||
        fail "Depends lacks $dep: $depends"
done

# ---- contents: every path is under /usr and owned by root, the programs are
# executable, and the pieces an installation needs are there.
dpkg-deb -c "$deb" >"$tmp/contents"
awk '{print $6}' "$tmp/contents" | sed 's|^\./|/|; s|/$||' | sort >"$tmp/paths"
outside=$(grep -v -e '^/$' -e '^/usr$' -e '^/usr/' "$tmp/paths" || true)
[[ -z $outside ]] || fail "files outside /usr: $outside"
notroot=$(awk '$2 != "root/root"' "$tmp/contents")
[[ -z $notroot ]] || fail "not owned by root: $notroot"
expect_eq "programs in /usr/bin" "/usr/bin/kordex /usr/bin/tarvel /usr/bin/tarvel-cli" \
    "$(grep '^/usr/bin/.' "$tmp/paths" | tr '\n' ' ' | sed 's/ $//')"
for program in tarvel tarvel-cli kordex; do
    mode=$(awk -v p="./usr/bin/$program" '$6 == p {print $1}' "$tmp/contents")
    expect_eq "mode of $program" -rwxr-xr-x "$mode"
done
required=(
    /usr/share/tarvel/0001.res /usr/share/tarvel/0002.res /usr/share/tarvel/0003.res
    /usr/share/tarvel/index.rpo /usr/share/tarvel/help/index.htm
    /usr/share/tarvel/help/kordex.htm /usr/share/tarvel/FRMRES/_NABK.PTS
    /usr/share/tarvel/FRMRES/_ADRSZ.PTS /usr/share/tarvel/IMPORT/ADRESY.csv
    /usr/share/applications/cz.tarvel.Tarvel.desktop
    /usr/share/applications/cz.tarvel.Kordex.desktop
    /usr/share/metainfo/cz.tarvel.Tarvel.metainfo.xml
    /usr/share/man/man1/tarvel-cli.1.gz /usr/share/man/man1/tarvel.1.gz
    /usr/share/man/man1/kordex.1.gz
    /usr/share/bash-completion/completions/tarvel-cli
    /usr/share/doc/tarvel/copyright /usr/share/doc/tarvel/changelog.gz
)
for id in cz.tarvel.Tarvel cz.tarvel.Kordex; do
    required+=("/usr/share/icons/hicolor/scalable/apps/$id.svg")
    for size in 16 24 32 48 64 128 256; do
        required+=("/usr/share/icons/hicolor/${size}x${size}/apps/$id.png")
    done
done
for path in "${required[@]}"; do
    grep -qxF "$path" "$tmp/paths" || fail "missing $path"
done
# The build tree's Res/ layout does not leak into the installed one.
! grep -q '^/usr/share/tarvel/Res' "$tmp/paths" || fail "share/tarvel holds a Res/ folder"

# ---- unpacked into a temporary root
root=$tmp/root
dpkg -x "$deb" "$root"
usr=$root/usr
for id in cz.tarvel.Tarvel cz.tarvel.Kordex; do
    desktop-file-validate "$usr/share/applications/$id.desktop" || fail "$id.desktop is not valid"
done
appstreamcli validate --no-net "$usr/share/metainfo/cz.tarvel.Tarvel.metainfo.xml" ||
    fail "the AppStream metadata is not valid"
for size in 16 256; do
    geometry=$(file -b "$usr/share/icons/hicolor/${size}x${size}/apps/cz.tarvel.Tarvel.png")
    [[ $geometry == "PNG image data, $size x $size,"* ]] || fail "icon $size: $geometry"
done
zcat "$usr/share/doc/tarvel/changelog.gz" | head -1 | grep -q "^tarvel ($version) " ||
    fail "the changelog's first entry is not version $version"
zcat "$usr/share/man/man1/tarvel-cli.1.gz" | grep -q '^\.SH EXIT STATUS' ||
    fail "the manual page of tarvel-cli lacks its exit status"

# Read-only to everyone; as root, the programs run as an ordinary user so that
# read-only holds for them too.
find "$root" -type f | sort >"$tmp/before"
chmod -R a-w "$usr"
home=$tmp/home
mkdir -p "$home"
as_user=()
if [[ $(id -u) == 0 ]]; then
    user=nobody
    chown -R "$user" "$home"
    as_user=(setpriv --reuid="$user" --regid="$(id -g "$user")" --clear-groups)
fi
cli() { # runs the unpacked tarvel-cli with a fresh HOME, as the ordinary user
    env -i PATH=/usr/bin:/bin HOME="$home" LANG=C.UTF-8 QT_QPA_PLATFORM=offscreen \
        "${as_user[@]}" "$usr/bin/tarvel-cli" "$@"
}
run() { # expected-exit-code, what, arguments...
    local expected=$1 what=$2 code=0
    shift 2
    cli "$@" >"$tmp/out.txt" 2>"$tmp/err.txt" || code=$?
    [[ $code == "$expected" ]] ||
        fail "$what: exit $code, expected $expected: $(cat "$tmp/out.txt" "$tmp/err.txt")"
}

run 0 --version --version
expect_eq "--version" "tarvel-cli $version" "$(cat "$tmp/out.txt")"

data=$home/data
run 0 init --data "$data" init
for f in Global.MDB DEMO.MDB PRINT/_NABK.PTS index.rpo; do
    [[ -e $data/$f ]] || fail "init did not create $f from /usr/share/tarvel"
done
run 0 open --data "$data" --firm DEMO open
grep -q '^firm: .' "$tmp/out.txt" || fail "open: $(cat "$tmp/out.txt")"
run 0 print --data "$data" --firm DEMO print --module 4 --report _ADRSZ --pdf "$home/adresy.pdf"
[[ $(head -c 4 "$home/adresy.pdf" 2>/dev/null) == %PDF ]] || fail "print wrote no PDF"
run 1 "open of a missing firm" --data "$data" --firm CHYBI open
# Without --data the data folder is DATA/ in the user's folder, not beside the program.
run 0 "init without --data" init
[[ -f $home/.local/share/Tarvel/DATA/Global.MDB ]] ||
    fail "init without --data did not use ~/.local/share/Tarvel/DATA/"

# Nothing was written into the unpacked tree, even where root could have.
chmod -R u+w "$usr"
env -i PATH=/usr/bin:/bin XDG_DATA_HOME="$tmp/root-home" LANG=C.UTF-8 \
    "$usr/bin/tarvel-cli" init >/dev/null 2>"$tmp/err.txt" ||
    fail "init as $(id -un) without --data: $(cat "$tmp/err.txt")"
[[ -f $tmp/root-home/Tarvel/DATA/Global.MDB ]] ||
    fail "init as $(id -un) did not use XDG_DATA_HOME/Tarvel/DATA/"
find "$root" -type f | sort >"$tmp/after"
diff "$tmp/before" "$tmp/after" >&2 || fail "the programs wrote into the unpacked /usr"

# ---- lintian: no errors (warnings are judged by the developers)
lintian --fail-on error --tag-display-limit 0 "$deb" >"$tmp/lintian.txt" 2>&1 ||
    { cat "$tmp/lintian.txt" >&2; fail "lintian reports errors"; }
cat "$tmp/lintian.txt"

if ((failures)); then
    echo "$failures check(s) failed" >&2
    exit 1
fi
echo "package $(basename "$deb") checked"
