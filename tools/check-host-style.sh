#!/usr/bin/env bash
# Checks the C++ host's style: clang-format on every host source and header, then
# clang-tidy on the core sources. Prints the findings and exits non-zero on any.
#
#   tools/check-host-style.sh            all of host/core
#   tools/check-host-style.sh --changed  only core files changed since the merge base
#                                        with origin/main (or main)
#
# clang-tidy reads the compile commands of a configured host build: VELMAR_HOST_BUILD
# (default build/host) must hold compile_commands.json.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"
build="${VELMAR_HOST_BUILD:-build/host}"
jobs="${VELMAR_STYLE_JOBS:-2}"

only_changed=0
case "${1:-}" in
  "") ;;
  --changed) only_changed=1 ;;
  *) echo "usage: $0 [--changed]" >&2; exit 2 ;;
esac

for tool in clang-format clang-tidy; do
  if ! command -v "$tool" >/dev/null; then
    echo "check-host-style: $tool is not installed (apt-get install -y $tool)" >&2
    exit 2
  fi
done

status=0

mapfile -t sources < <(git ls-files -- 'host/*.cpp' 'host/*.hpp')
if ! clang-format --dry-run --Werror "${sources[@]}"; then
  echo "check-host-style: clang-format wants changes in the files above (run clang-format -i on them)" >&2
  status=1
fi

if [[ ! -f "$build/compile_commands.json" ]]; then
  echo "check-host-style: $build/compile_commands.json is missing: configure the host build first" >&2
  exit 2
fi

if ((only_changed)); then
  base=""
  for candidate in origin/main main; do
    if base="$(git merge-base HEAD "$candidate" 2>/dev/null)"; then break; fi
  done
  if [[ -z "$base" ]]; then
    echo "check-host-style: no merge base with origin/main or main" >&2
    exit 2
  fi
  mapfile -t tidy_files < <(git diff --name-only --diff-filter=d "$base" -- 'host/core/*.cpp')
else
  mapfile -t tidy_files < <(git ls-files -- 'host/core/*.cpp')
fi

if ((${#tidy_files[@]} > 0)); then
  # One clang-tidy per file, $jobs at a time; xargs exits non-zero if any of them did.
  if ! printf '%s\0' "${tidy_files[@]}" |
    xargs -0 -n 1 -P "$jobs" clang-tidy --quiet -p "$build" 2> >(grep -v '^[0-9]* warnings\? generated\.$' >&2); then
    echo "check-host-style: clang-tidy reported findings" >&2
    status=1
  fi
fi

exit "$status"
