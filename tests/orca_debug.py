#!/usr/bin/python3
"""Runs Orca (Debian's /usr/bin/orca, unchanged) with its --debug-file
written line by line, so that a test can follow what Orca would say while
it runs; Orca itself writes that file in blocks. Arguments go to Orca."""
import builtins
import runpy
import sys

_open = builtins.open


def _line_buffered(file, mode="r", *args, **kwargs):
    if mode == "w" and not args and "buffering" not in kwargs and str(file).endswith(".debug"):
        kwargs["buffering"] = 1
    return _open(file, mode, *args, **kwargs)


builtins.open = _line_buffered
sys.argv[0] = "/usr/bin/orca"
runpy.run_path("/usr/bin/orca", run_name="__main__")
