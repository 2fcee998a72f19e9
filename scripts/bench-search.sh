#!/usr/bin/env bash
# Builds the search benchmark and runs it: one screen of search history (30 newest of 1,000 words)
# through the table operator against the same statement on a raw SQLite connection; recording a
# search of a stored word against a raw count and update in one transaction; one suggestion look-up
# through the API client against the stand-in server against a plain libcurl GET of the same
# address, and against matching the text over the catalogue's titles in memory.
# Extra arguments go to the benchmark program (e.g. --benchmark_filter=History).
exec "$(dirname "$0")/bench.sh" search "$@"
