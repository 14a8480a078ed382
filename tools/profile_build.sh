#!/usr/bin/env bash
# The profile-guided build: the release engine compiled with GCC's
# -fprofile-generate (KESTROVE_PROFILE=generate), trained by
# tools/profile_train.sh (the search's benchmark positions and perft from
# the usual perft positions), then compiled again from the profile
# (KESTROVE_PROFILE=use). The profile only guides the compiler's layout,
# inlining and unrolling: every search and every count stays the same.
#
#   tools/profile_build.sh BUILD_FOLDER [JOBS [EXE]] [-- CMAKE_ARGUMENT...]
#
# Both steps use the one build folder, so that the second compile finds each
# object's profile beside it. With EXE (not empty) the program is copied
# there. The arguments after -- go to CMake's configure step: the x86-64
# release archive is built this way with its own (make linux-x86_64).
#
# A folder whose program was built from these very sources and arguments is
# up to date: nothing is compiled again. When the instrumented program does
# not run on this machine (built for a processor level it lacks), the
# program is compiled without a profile, and a line says so.
set -euo pipefail
positional=()
while [ $# -gt 0 ] && [ "$1" != -- ]; do
  positional+=("$1")
  shift
done
[ $# -gt 0 ] && shift
cmake_arguments=("$@")
[ ${#positional[@]} -ge 1 ] || { echo "usage: tools/profile_build.sh BUILD_FOLDER [JOBS [EXE]] [-- CMAKE_ARGUMENT...]" >&2; exit 2; }
build=$(mkdir -p "${positional[0]}" && cd "${positional[0]}" && pwd)
jobs=${positional[1]:-2}
exe=${positional[2]:-}
root=$(cd "$(dirname "$0")/.." && pwd)
stamp="$build/profile-build.stamp"

configure() {
  cmake -S "$root" -DCMAKE_BUILD_TYPE=Release -DKESTROVE_TESTS=OFF "${cmake_arguments[@]}" "-DKESTROVE_PROFILE=$1" \
    -B "$build" >/dev/null
}
compile() { cmake --build "$build" -j "$jobs" --target kestrove; }

# What the program is made from: the engine's sources, the build files, the
# training and the configure arguments.
digest() {
  {
    printf '%s\n' "${cmake_arguments[@]}"
    (cd "$root" && find board movegen eval search syzygy book engine text bench cmake main.cpp CMakeLists.txt \
      tools/profile_train.sh -type f -print0 | sort -z | xargs -0 sha256sum)
  } | sha256sum | cut -d ' ' -f 1
}

sources=$(digest)
if [ -x "$build/kestrove" ] && [ -f "$stamp" ] && [ "$(cat "$stamp")" = "$sources" ]; then
  echo "profile-build: $build/kestrove is up to date"
else
  rm -f "$stamp"
  echo "profile-build: instrumented build in $build"
  find "$build" -name '*.gcda' -delete
  configure generate
  compile
  echo "profile-build: training run (bench, perft)"
  if "$root/tools/profile_train.sh" "$build/kestrove"; then
    echo "profile-build: optimised build from the profile"
    configure use
  else
    echo "profile-build: the instrumented program does not run here: built without a profile"
    configure ""
  fi
  compile
  echo "$sources" >"$stamp"
fi
if [ -n "$exe" ]; then
  mkdir -p "$(dirname "$exe")"
  cp "$build/kestrove" "$exe"
  echo "profile-build: $exe"
else
  echo "profile-build: $build/kestrove"
fi
