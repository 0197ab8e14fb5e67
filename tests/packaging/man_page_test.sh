#!/bin/sh
# The manual page renders without a warning from man or groff (as lintian checks it):
#   sh man_page_test.sh PAGE
set -eu
page=$1
if ! command -v man >/dev/null 2>&1; then
    echo "man_page_test: man is not installed (scripts/setup installs man-db); skipped"
    exit 0
fi
warnings=$(LC_ALL=C.UTF-8 MANROFFSEQ='' MANWIDTH=80 \
    man --warnings -E UTF-8 -l -Tutf8 -Z "$page" 2>&1 >/dev/null)
if [ -n "$warnings" ]; then
    printf '%s\n' "$warnings" >&2
    echo "man_page_test: $page renders with warnings" >&2
    exit 1
fi
rendered=$(LC_ALL=C.UTF-8 MANWIDTH=80 man -l "$page" 2>/dev/null)
for section in NAME SYNOPSIS COMMANDS "EXIT STATUS" FILES; do
    printf '%s\n' "$rendered" | grep -q "^$section" || {
        echo "man_page_test: no section $section" >&2
        exit 1
    }
done
echo "man_page_test: $page renders cleanly"
