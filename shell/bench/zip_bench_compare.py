#!/usr/bin/python3
"""Times our unpacking against Info-ZIP unzip and bsdtar on the same archive.

usage: zip_bench_compare.py [--bench BUILD/shell/zip_unpack_bench] [--runs 5]

Makes the benchmark archive (2,000 files, about 50 MB) in a private temp
folder, then takes the best of --runs for each: `unzip -qo`, `bsdtar -xf`, and
BM_UnzipFileToFolder of the benchmark program (run with ZIP_BENCH_ARCHIVE so
it unpacks the same archive onto the same disk). Output folders are removed
between runs, outside the timing.
"""
import argparse
import json
import os
import shutil
import subprocess
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))


def best_time(command, out_dir, runs):
    best = None
    for _ in range(runs):
        shutil.rmtree(out_dir, ignore_errors=True)
        os.makedirs(out_dir)
        start = time.perf_counter()
        subprocess.run(command, check=True)
        elapsed = time.perf_counter() - start
        best = elapsed if best is None else min(best, elapsed)
    shutil.rmtree(out_dir, ignore_errors=True)
    return best * 1000


def ours(bench, archive, runs):
    env = dict(os.environ, ZIP_BENCH_ARCHIVE=archive)
    result = subprocess.run(
        [bench, "--benchmark_filter=BM_UnzipFileToFolder", "--benchmark_repetitions=%d" % runs,
         "--benchmark_format=json"],
        check=True, env=env, capture_output=True, text=True)
    runs_ms = [b["real_time"] for b in json.loads(result.stdout)["benchmarks"]
               if b.get("run_type") == "iteration"]
    return min(runs_ms)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--bench", default=os.path.join(HERE, "..", "..", "build-d", "shell", "zip_unpack_bench"))
    parser.add_argument("--runs", type=int, default=5)
    args = parser.parse_args()
    work = tempfile.mkdtemp(prefix="zip-compare-")
    try:
        archive = os.path.join(work, "bench.zip")
        subprocess.run(["/usr/bin/python3", os.path.join(HERE, "zip_make_bench_archive.py"), archive], check=True)
        out = os.path.join(work, "out")
        rows = [
            ("UnzipFileToFolder", ours(os.path.abspath(args.bench), archive, args.runs)),
            ("unzip -qo", best_time(["unzip", "-qo", archive, "-d", out], out, args.runs)),
            ("bsdtar -xf", best_time(["bsdtar", "-xf", archive, "-C", out], out, args.runs)),
        ]
        print("archive: %.1f MB, best of %d runs" % (os.path.getsize(archive) / 1e6, args.runs))
        for name, ms in rows:
            print("%-20s %8.1f ms" % (name, ms))
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
