#!/bin/sh
# Compiler launcher of the sources-alone check: runs the compile command it is given as a syntax check only (with its
# dependency file, so the build knows what the source read), then leaves an empty object file, so a source is checked
# again only when it or a header it reads changes.
"$@" -fsyntax-only || exit $?
output=
previous=
for argument in "$@"; do
    [ "$previous" = "-o" ] && output=$argument
    previous=$argument
done
[ -n "$output" ] && : > "$output"
exit 0
