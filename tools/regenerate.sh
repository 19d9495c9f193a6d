#!/usr/bin/env bash
# Regenerates every committed generated file from its script and oracle, then
# lists the files of the tree that changed; the files themselves say which
# script wrote them (their header line). See tools/regenerate.py for the
# options (--list, --only SCRIPT, --printed FILE, --keep-going). Needs the
# oracles (see tools/README.md); CI does not run it.
exec /usr/bin/python3 "$(dirname "$0")/regenerate.py" "$@"
