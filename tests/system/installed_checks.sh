# installed_checks.sh - checks of an installed Kestrove, sourced by
# install_test.sh (make install into a DESTDIR) and package_test.sh (the
# Debian package unpacked). ROOT is the folder the files were put under,
# PREFIX the prefix compiled into the program (/usr/local, /usr); the program
# is ROOT/PREFIX/games/kestrove, its data ROOT/PREFIX/share/games/kestrove.
# Every check prints "FAIL: ..." and sets FAILED=1 when it fails.

FAILED=0
fail() { echo "FAIL: $*"; FAILED=1; }

# The files under ROOT, relative to it, against the expected list (sorted).
check_file_list() { # ROOT EXPECTED...
  local root=$1; shift
  local actual expected
  actual=$(cd "$root" && find . -type f | sed 's|^\./||' | sort)
  expected=$(printf '%s\n' "$@" | sort)
  [ "$actual" = "$expected" ] || fail "installed files differ from the list:
$(diff <(echo "$expected") <(echo "$actual"))"
}

# XBoard's plugin file: the template's fixed first line (the phrase by which
# XBoard recognises such files, kept in the template alone), the command,
# the variants. SOURCE is the project folder.
check_plugin_file() { # ROOT PREFIX
  local file="$1$2/share/games/plugins/xboard/kestrove.eng"
  local expected
  expected=$(printf '%s\n%s/games/kestrove\nchess' "$(head -n 1 "$SOURCE/doc/kestrove.eng.in")" "$2")
  [ "$(cat "$file" 2>/dev/null)" = "$expected" ] || fail "plugin file $file is not: $expected"
  [ -x "$1$2/games/kestrove" ] || fail "the plugin file's command $2/games/kestrove is not installed"
}

# The man page renders without a warning from man, nor from mandoc's lint.
check_man_page() { # FILE
  local warnings
  if command -v man >/dev/null; then
    warnings=$(MANWIDTH=80 man --warnings -l "$1" 2>&1 >/dev/null)
    [ -z "$warnings" ] || fail "man warns about $1: $warnings"
    MANWIDTH=80 man -l "$1" 2>/dev/null | grep -q 'kestrove bench' || fail "man does not render $1"
  fi
  if command -v mandoc >/dev/null; then
    warnings=$(mandoc -Tlint "$1" 2>&1)
    [ -z "$warnings" ] || fail "mandoc -Tlint: $warnings"
  fi
}

# The program's answer to `new`/`go` as white, started in an empty folder
# (or one holding FILES) with the environment given; HOME is an empty
# folder unless set, so no user's files are read.
PROGRAM=""
WORK=""
run_engine() { # [VAR=value...]
  local folder
  folder=$(mktemp -d "$WORK/folder.XXXXXX")
  [ -n "${WORK_INI:-}" ] && printf '%b' "$WORK_INI" >"$folder/kestrove.ini"
  [ -n "${WORK_BOOK:-}" ] && printf '%b' "$WORK_BOOK" >"$folder/kestrove_openings.txt"
  (cd "$folder" && printf 'xboard\nprotover 2\nnew\ngo\nquit\n' |
     env -u KESTROVE_DATA_DIR -u XDG_CONFIG_HOME HOME="$WORK/empty-home" "$@" timeout 60 "$PROGRAM")
}

expect_line() { # OUTPUT LINE WHAT
  grep -qxF -- "$2" <<<"$1" || fail "$3: no line \"$2\" in:
$1"
}

# The installed data is found from an empty folder, and the working folder,
# the user's folder and KESTROVE_DATA_DIR come first in that order.
check_installed_lookup() { # ROOT PREFIX
  PROGRAM="$1$2/games/kestrove"
  local data="$1$2/games/../share/games/kestrove"
  WORK=$(mktemp -d "${TMPDIR:-/tmp}/kestrove-installed.XXXXXX")
  mkdir -p "$WORK/empty-home"
  local out first_moves move

  out=$(run_engine)
  grep -q 'not found' <<<"$out" && fail "empty folder: a file was not found: $out"
  grep -qF "info: opening book \"$data/kestrove_openings.txt\" contains " <<<"$out" ||
    fail "empty folder: the installed book was not read: $out"
  first_moves=$(grep -v '^#' "$data/kestrove_openings.txt" | cut -c1-4 | sort -u)
  move=$(sed -n 's/^move //p' <<<"$out" | head -1)
  grep -qxF -- "$move" <<<"$first_moves" || fail "empty folder: move \"$move\" is not a first move of the book"

  # The installed configuration is the one read: a value it refuses names it.
  local ini="$data/kestrove.ini" saved
  saved=$(cat "$ini")
  printf 'mainHashSizeMB=70000\n' >"$ini"
  out=$(run_engine)
  expect_line "$out" "tellusererror config file \"$data/kestrove.ini\": mainHashSizeMB=70000 is not 0 to 65535, kept 64" \
    "empty folder: the installed configuration"
  printf '%s\n' "$saved" >"$ini"

  # The working folder wins, file by file.
  out=$(WORK_INI='mainHashSizeMB=70001\n' WORK_BOOK='d2d4 d7d5\n' run_engine)
  expect_line "$out" 'tellusererror config file "kestrove.ini": mainHashSizeMB=70001 is not 0 to 65535, kept 64' \
    "working folder's configuration"
  expect_line "$out" 'info: opening book "kestrove_openings.txt" contains 1 variations and 2 positions' \
    "working folder's book"
  expect_line "$out" 'move d2d4' "working folder's book move"
  out=$(WORK_INI='resign=on\n' run_engine)
  grep -q "opening book \"$data/kestrove_openings.txt\"" <<<"$out" ||
    fail "a configuration in the working folder hid the installed book: $out"

  # The user's folder comes between the working folder and the installation.
  mkdir -p "$WORK/home/.config/kestrove" "$WORK/xdg/kestrove"
  printf 'mainHashSizeMB=70002\n' >"$WORK/home/.config/kestrove/kestrove.ini"
  out=$(run_engine HOME="$WORK/home")
  expect_line "$out" "tellusererror config file \"$WORK/home/.config/kestrove/kestrove.ini\": mainHashSizeMB=70002 is not 0 to 65535, kept 64" \
    "~/.config/kestrove"
  printf 'mainHashSizeMB=70003\n' >"$WORK/xdg/kestrove/kestrove.ini"
  out=$(run_engine HOME="$WORK/home" XDG_CONFIG_HOME="$WORK/xdg")
  expect_line "$out" "tellusererror config file \"$WORK/xdg/kestrove/kestrove.ini\": mainHashSizeMB=70003 is not 0 to 65535, kept 64" \
    "XDG_CONFIG_HOME"
  out=$(WORK_INI='mainHashSizeMB=1\n' run_engine HOME="$WORK/home")
  grep -q 70002 <<<"$out" && fail "the user's configuration won over the working folder's"

  # KESTROVE_DATA_DIR set and empty: the working folder alone, with today's message.
  out=$(run_engine KESTROVE_DATA_DIR=)
  expect_line "$out" 'tellusererror config file "kestrove.ini" not found' "KESTROVE_DATA_DIR empty"
  grep -q 'opening book' <<<"$out" && fail "KESTROVE_DATA_DIR empty: a book was read: $out"
  rm -rf "$WORK"
}
