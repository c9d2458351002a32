#!/bin/sh
# Installs the browser tests' packages (playwright-core, as pinned in
# package-lock.json) into DIR/node_modules, again only when the lock changed:
#   tests/web/npm_install.sh DIR
set -eu
here=$(cd "$(dirname "$0")" && pwd)
dir=${1:?usage: npm_install.sh DIR}
mkdir -p "$dir"
if [ -d "$dir/node_modules" ] && cmp -s "$here/package-lock.json" "$dir/installed-lock.json"; then
  exit 0
fi
cp "$here/package.json" "$here/package-lock.json" "$dir/"
(cd "$dir" && npm ci --no-audit --no-fund --loglevel=error)
cp "$here/package-lock.json" "$dir/installed-lock.json"
