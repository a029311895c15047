"""Not a test: one job folder (200 segments of 1 MB and a playlist by
default) uploaded to the same local s3rver by our storage client with 20
parallel transfers, by rclone with 20 transfers and by s3cmd (which sends one
file at a time), all from Debian (bench/setup.sh installs the other two).
Prints each client's median time of several runs and its ratio to ours.

Usage: upload_bench.py --client DO3RIZ --s3rver S3RVER_HOME [--segments N]
                       [--runs N]   (ninja upload_bench runs it with defaults)
"""
import argparse
import os
import statistics
import subprocess
import sys
import tempfile
import time
import uuid

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "storage_client"))
from storage_peers import BUCKET, S3RVER_KEY, Config, S3rver, write_files  # noqa: E402


def make_job(root, segments):
    files = {f"{i:08d}.ts": os.urandom(1 << 20) for i in range(segments)}
    files["playlist.m3u8"] = ("#EXTM3U\n" + "".join(f"#EXTINF:5.0,\n{name}\n" for name in sorted(files))
                              + "#EXT-X-ENDLIST\n").encode()
    return write_files(root, files), len(files), sum(len(data) for data in files.values())


def ours(client, job, prefix, server):
    return [client, "cp", job, f"us3://{BUCKET}/{prefix}", "-r", "--parallel", "20", "--accesskey", S3RVER_KEY,
            "--secretkey", S3RVER_KEY, "--endpoint", server.endpoint], {}


def rclone(job, prefix, server):
    env = {"RCLONE_CONFIG": "/dev/null", "RCLONE_CONFIG_BENCH_TYPE": "s3", "RCLONE_CONFIG_BENCH_PROVIDER": "Other",
           "RCLONE_CONFIG_BENCH_ACCESS_KEY_ID": S3RVER_KEY, "RCLONE_CONFIG_BENCH_SECRET_ACCESS_KEY": S3RVER_KEY,
           "RCLONE_CONFIG_BENCH_ENDPOINT": server.endpoint, "RCLONE_CONFIG_BENCH_FORCE_PATH_STYLE": "true"}
    return ["rclone", "copy", job, f"bench:{BUCKET}/{prefix}", "--transfers", "20", "--s3-no-check-bucket"], env


def s3cmd(job, prefix, server):
    host = server.endpoint.removeprefix("http://")
    return ["s3cmd", "-c", "/dev/null", "--access_key", S3RVER_KEY, "--secret_key", S3RVER_KEY, "--host", host,
            "--host-bucket", host, "--no-ssl", "--no-progress", "put", "--recursive", job + "/",
            f"s3://{BUCKET}/{prefix}/"], {}


def timed_upload(command, env, server, prefix, expected):
    # The server speaks plain HTTP; a CA bundle named for the AWS SDK only
    # trips rclone up.
    env = dict({k: v for k, v in os.environ.items() if k != "AWS_CA_BUNDLE"}, **env)
    started = time.monotonic()
    run = subprocess.run(command, env=env, capture_output=True, timeout=1800)
    elapsed = time.monotonic() - started
    arrived = len(server.keys(prefix + "/"))
    if run.returncode != 0 or arrived != expected:
        raise SystemExit(f"{command[0]} failed ({run.returncode}, {arrived}/{expected} objects):\n"
                         + run.stderr.decode(errors="replace")[-2000:])
    return elapsed


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--client", required=True)
    parser.add_argument("--s3rver", required=True)
    parser.add_argument("--segments", type=int, default=200)
    parser.add_argument("--runs", type=int, default=3)
    args = parser.parse_args()
    Config.s3rver_home = args.s3rver

    clients = {"do3riz --parallel 20": lambda job, prefix, server: ours(args.client, job, prefix, server),
               "rclone --transfers 20": rclone, "s3cmd": s3cmd}
    with tempfile.TemporaryDirectory(prefix="sliventa-upload-bench-") as work:
        job, count, size = make_job(os.path.join(work, str(uuid.uuid4())), args.segments)
        server = S3rver()
        try:
            times = {name: [] for name in clients}
            # Interleaved, so that a slower moment of the machine or the
            # server's growing data folder weighs on every client alike.
            for _ in range(args.runs):
                for name, make in clients.items():
                    prefix = f"replay/{uuid.uuid4()}"
                    command, env = make(job, prefix, server)
                    times[name].append(timed_upload(command, env, server, prefix, count))
        finally:
            server.close()

    base = statistics.median(times["do3riz --parallel 20"])
    print(f"{count} files, {size / (1 << 20):.1f} MiB, median of {args.runs} runs to s3rver on 127.0.0.1")
    for name, runs in times.items():
        median = statistics.median(runs)
        print(f"  {name:22} {median:7.2f} s  {size / (1 << 20) / median:7.1f} MiB/s  "
              f"time ratio to ours {median / base:5.2f}")


if __name__ == "__main__":
    main()
