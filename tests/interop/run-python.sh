#!/bin/sh
# Runs an interoperability test with Debian's own interpreter: the xBase modules the tests
# use are Debian packages that a pyenv or venv python3 earlier on PATH does not see.
if [ ! -x /usr/bin/python3 ]; then
    echo "SKIP: /usr/bin/python3 is missing (Debian python3)"
    exit 77
fi
exec /usr/bin/python3 "$@"
