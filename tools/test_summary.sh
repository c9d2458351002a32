#!/bin/sh
# The one line that ends `make test`: the suites that ran, their tests passed
# and failed, the fuzz targets' findings and the arm64 pictures and edge
# scenes compared with the x86-64 program's, from the results each step leaves behind
# (test-results.xml of ctest, fuzz-runs/summary, pictures.log).
#   tools/test_summary.sh BUILD SANITIZE_BUILD FUZZ_BUILD ARM64_BUILD
set -u
[ $# -eq 4 ] || { echo "usage: tools/test_summary.sh BUILD SANITIZE_BUILD FUZZ_BUILD ARM64_BUILD" >&2; exit 2; }

# A junit file's count: attribute NAME of its testsuite element.
count() { sed -n "s/^[[:space:]]*$2=\"\([0-9]*\)\".*/\1/p" "$1" | head -n 1; }

suites="" passed=0 failed=0
for pair in "ci:$1" "sanitize:$2" "arm64:$4"; do
  name=${pair%%:*} results=${pair#*:}/test-results.xml
  [ -f "$results" ] || continue
  tests=$(count "$results" tests) failures=$(count "$results" failures)
  skipped=$(count "$results" skipped) disabled=$(count "$results" disabled)
  suites="$suites${suites:+, }$name"
  passed=$((passed + ${tests:-0} - ${failures:-0} - ${skipped:-0} - ${disabled:-0}))
  failed=$((failed + ${failures:-0}))
done
line="make test: suites run: ${suites:-none}; tests: $passed passed, $failed failed"

if [ -f "$3/fuzz-runs/summary" ]; then
  read -r targets findings <"$3/fuzz-runs/summary"
  line="$line; fuzz: $findings findings in $targets targets"
else
  line="$line; fuzz: not run"
fi

if [ -f "$4/pictures.log" ]; then
  pictures=$(sed -n 's/.*: \([0-9]*\) pictures against .*/\1/p; s/^\([0-9]*\) pictures against .*/\1/p' "$4/pictures.log" | tail -n 1)
  differ=$(sed -n 's/.*pictures against .*: \([0-9]*\) pixels differ.*/\1/p' "$4/pictures.log" | tail -n 1)
  line="$line; arm64: ${pictures:-0} pictures compared, ${differ:-?} pixels differ"
  edge=$(sed -n 's/^[0-9]*: //; s/^\([0-9]*\) edge scenes against .*: \([0-9]*\) exit statuses equal.*, \([0-9]*\) pixels differ.*/\1 edge scenes, \2 exit statuses equal, \3 pixels differ/p' "$4/pictures.log" | tail -n 1)
  [ -z "$edge" ] || line="$line; $edge"
else
  line="$line; arm64: not run"
fi
echo "$line"
