#!/usr/bin/env bash
# The house's layering: every #include of the engine's sources points down,
# never up, and nothing below the front ends prints (they show what the
# search and the book report).
#
#   layer            may include
#   text             text
#   board            text
#   movegen          text, board
#   syzygy           text, board, movegen
#   eval             text, board
#   search           text, board, movegen, eval, syzygy
#   book             text, board, movegen
#   engine/core      text, board, movegen, syzygy, eval, search, book
#   engine/winboard  text, board, movegen, syzygy, eval, search, book, engine/core
#   engine/uci       text, board, movegen, syzygy, eval, search, book, engine/core
#   engine           (engine/*.cpp, the program's own files) all of the above, both front ends
# Every layer may include its own files, and the standard library's headers.
# A name without a folder is a header the build generates (the version).
# System headers (unistd.h, poll.h, sys/*, windows.h, ...) are the platform
# layer's alone: engine/core/platform_*.cpp behind engine/core/platform.h,
# and the Syzygy prober's file mapping, syzygy/mapped_file_*.cpp behind
# syzygy/mapped_file.h.
# The headers of the outside libraries the engine may be built with are no
# system calls: the tablebase prober's (search/tablebases.cpp) is allowed.
#
#   check_layers.sh SOURCE_ROOT
set -euo pipefail
cd "$1"

allowed_for() {
  case $1 in
    text) echo "text" ;;
    board) echo "text board" ;;
    movegen) echo "text board movegen" ;;
    syzygy) echo "text board movegen syzygy" ;;
    eval) echo "text board eval" ;;
    search) echo "text board movegen syzygy eval search" ;;
    book) echo "text board movegen book" ;;
    engine/core) echo "text board movegen syzygy eval search book engine/core" ;;
    engine/winboard) echo "text board movegen syzygy eval search book engine/core engine/winboard" ;;
    engine/uci) echo "text board movegen syzygy eval search book engine/core engine/uci" ;;
    engine) echo "text board movegen syzygy eval search book engine/core engine/winboard engine/uci engine" ;;
  esac
}

# The layer an included path belongs to: its folder below the root.
layer_of() {
  case $1 in
    engine/*/*) echo "${1%/*}" ;;
    */*) echo "${1%%/*}" ;;
    *) echo "" ;;
  esac
}

failures=0
for layer in text board movegen syzygy eval search book engine/core engine/winboard engine/uci engine; do
  allowed=" $(allowed_for "$layer") "
  shopt -s nullglob
  files=("$layer"/*.h "$layer"/*.cpp)
  if [ ${#files[@]} -eq 0 ]; then
    echo "layer $layer has no sources: the layering table is out of date" >&2
    failures=$((failures + 1))
    continue
  fi
  for file in "${files[@]}"; do
    while IFS= read -r included; do
      target=$(layer_of "$included")
      [ -z "$target" ] && continue
      if [[ "$allowed" != *" $target "* ]]; then
        echo "$file includes \"$included\": $layer may include only$allowed" >&2
        failures=$((failures + 1))
      fi
    done < <(sed -n 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"\([^"]*\)".*/\1/p' "$file")
  done
done

# The standard C++ headers are named without a suffix or a folder; any other
# name in angle brackets is the system's, allowed in the platform layer only.
platform_layer='^(engine/core/platform|syzygy/mapped_file)_[a-z]+\.cpp$'
library_headers=" gtb-probe.h "
for file in text/*.h text/*.cpp board/*.h board/*.cpp movegen/*.h movegen/*.cpp syzygy/*.h syzygy/*.cpp eval/*.h eval/*.cpp search/*.h search/*.cpp \
  book/*.h book/*.cpp engine/*.h engine/*.cpp engine/*/*.h engine/*/*.cpp main.cpp; do
  [[ $file =~ $platform_layer ]] && continue
  while IFS= read -r header; do
    [[ "$library_headers" == *" $header "* ]] && continue
    echo "$file includes the system header <$header>: only the platform layer (engine/core/platform.h) may" >&2
    failures=$((failures + 1))
  done < <(sed -n 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*<\([^>]*[./][^>]*\)>.*/\1/p' "$file")
done

# Nothing below the front ends writes: no printf family, no puts, no
# streams, not even a debugging dump. The search reports through its
# listener, the book through its messages; the front ends show them.
for layer in text board movegen syzygy eval search book; do
  if grep -nE '\b(f?printf|f?puts|f?putc|putchar|fwrite|perror|std::cout|std::cerr|std::clog|stdout|stderr)\b' \
    "$layer"/*.h "$layer"/*.cpp; then
    echo "$layer/ writes output itself: only the front ends write (the search tells its listener, the book its messages)" >&2
    failures=$((failures + 1))
  fi
done

if [ "$failures" -gt 0 ]; then
  echo "$failures layering fault(s)" >&2
  exit 1
fi
echo "every include points down; system headers only in the platform layer; nothing below the front ends prints"
