"""Not a test: the upload benchmark. Two job folders, 200 segments of about
2 MB (plus a playlist) and 2,000 files of 10 KB, each uploaded with 20
parallel transfers:

  - by our storage client and by `curl --parallel --aws-sigv4` to a null S3
    sink (bench/null_s3_sink.py: answers each PUT with the body's MD5 as
    ETag and stores nothing), which measures the clients themselves;
  - by our storage client, rclone and s3cmd (one file at a time) to s3rver on
    127.0.0.1 (bench/setup.sh installs rclone and s3cmd from Debian).

For every upload it takes the wall time, the client's CPU time (user +
system, all threads, from wait4) and the server's CPU time (from /proc).
Each ratio is taken within one run; the runs are interleaved so that a slower
moment of the machine weighs on every client alike. Prints the minimum and
the median of every figure.

Usage: upload_bench.py --client DO3RIZ --s3rver S3RVER_HOME [--runs N]
       (`ninja -C build upload_bench` runs it with the defaults)
"""
import argparse
import http.client
import os
import random
import shutil
import statistics
import subprocess
import sys
import tempfile
import time
import urllib.parse
import uuid
import xml.etree.ElementTree as ElementTree

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tests", "storage_client"))
from storage_peers import BUCKET, S3RVER_KEY, Config, S3rver, write_files  # noqa: E402

S3_NAMESPACE = {"s3": "http://doc.s3.amazonaws.com/2006-03-01/"}
TICKS = os.sysconf("SC_CLK_TCK")
GB = 1e9


def make_sets(work):
    rng = random.Random(7)
    segments = {f"{i:08d}.ts": os.urandom(2_000_000 + rng.randrange(-200_000, 200_000)) for i in range(200)}
    segments["playlist.m3u8"] = ("#EXTM3U\n" + "".join(f"#EXTINF:5.0,\n{name}\n" for name in sorted(segments))
                                 + "#EXT-X-ENDLIST\n").encode()
    small = {f"{i // 100:02d}/{i:05d}.ts": os.urandom(10_240) for i in range(2000)}
    sets = {}
    for name, files in (("segments", segments), ("small files", small)):
        root = write_files(os.path.join(work, name), files)
        sets[name] = (root, len(files), sum(len(data) for data in files.values()))
    return sets


def process_cpu(pids):
    total = 0
    for pid in pids:
        with open(f"/proc/{pid}/stat") as f:
            fields = f.read().rsplit(")", 1)[1].split()
        total += int(fields[11]) + int(fields[12])  # utime, stime
    return total / TICKS


class NullSink:
    def __init__(self):
        self._process = subprocess.Popen([sys.executable, os.path.join(HERE, "null_s3_sink.py")],
                                         stdout=subprocess.PIPE, text=True)
        self.port = int(self._process.stdout.readline().split()[-1])
        self.pids = [int(pid) for pid in self._process.stdout.readline().split()[1:]]
        self.endpoint = f"http://127.0.0.1:{self.port}"

    def cpu(self):
        return process_cpu(self.pids)

    def arrived(self, prefix):
        return None  # stores nothing: the client's own count and exit status must do

    def forget(self, prefix):
        pass

    def close(self):
        self._process.terminate()
        self._process.wait()


class LocalS3rver(S3rver):
    def cpu(self):
        return process_cpu([self._process.pid])

    def arrived(self, prefix):
        """The number of keys below prefix, page after page."""
        count, marker = 0, ""
        while True:
            conn = http.client.HTTPConnection("127.0.0.1", self.port, timeout=30)
            try:
                conn.request("GET", f"/{BUCKET}?prefix={urllib.parse.quote(prefix + '/', safe='')}"
                             f"&marker={urllib.parse.quote(marker, safe='')}")
                page = ElementTree.fromstring(conn.getresponse().read())
            finally:
                conn.close()
            keys = [k.text for k in page.findall("s3:Contents/s3:Key", S3_NAMESPACE)]
            count += len(keys)
            if page.findtext("s3:IsTruncated", "false", S3_NAMESPACE) != "true" or not keys:
                return count
            marker = keys[-1]

    def forget(self, prefix):
        # Keeps the data folder from growing run after run.
        shutil.rmtree(os.path.join(self._data.name, BUCKET, prefix), ignore_errors=True)


def ours(client, job, prefix, server, work):
    return [client, "cp", job, f"us3://{BUCKET}/{prefix}", "-r", "--parallel", "20", "--endpoint",
            server.endpoint], {"DO3RIZ_ACCESS_KEY": S3RVER_KEY, "DO3RIZ_SECRET_KEY": S3RVER_KEY}


def curl(job, prefix, server, work):
    config = os.path.join(work, "curl.config")
    with open(config, "w") as f:
        for folder, _, names in os.walk(job):
            for name in names:
                path = os.path.join(folder, name)
                key = urllib.parse.quote(f"{prefix}/{os.path.relpath(path, job)}", safe="/~")
                f.write(f'url = "{server.endpoint}/{BUCKET}/{key}"\nupload-file = "{path}"\noutput = "/dev/null"\n')
    return ["curl", "-sS", "--fail", "--parallel", "--parallel-max", "20", "--aws-sigv4", "aws:amz:us-east-1:s3",
            "--user", f"{S3RVER_KEY}:{S3RVER_KEY}", "-K", config], {}


def rclone(job, prefix, server, work):
    env = {"RCLONE_CONFIG": "/dev/null", "RCLONE_CONFIG_BENCH_TYPE": "s3", "RCLONE_CONFIG_BENCH_PROVIDER": "Other",
           "RCLONE_CONFIG_BENCH_ACCESS_KEY_ID": S3RVER_KEY, "RCLONE_CONFIG_BENCH_SECRET_ACCESS_KEY": S3RVER_KEY,
           "RCLONE_CONFIG_BENCH_ENDPOINT": server.endpoint, "RCLONE_CONFIG_BENCH_FORCE_PATH_STYLE": "true"}
    return ["rclone", "copy", job, f"bench:{BUCKET}/{prefix}", "--transfers", "20", "--s3-no-check-bucket"], env


def s3cmd(job, prefix, server, work):
    host = server.endpoint.removeprefix("http://")
    return ["s3cmd", "-c", "/dev/null", "--access_key", S3RVER_KEY, "--secret_key", S3RVER_KEY, "--host", host,
            "--host-bucket", host, "--no-ssl", "--no-progress", "put", "--recursive", job + "/",
            f"s3://{BUCKET}/{prefix}/"], {}


def timed_upload(make, job, count, server, work):
    """(wall seconds, client CPU seconds, server CPU seconds) of one upload."""
    prefix = f"replay/{uuid.uuid4()}"
    command, env = make(job, prefix, server, work)
    # The servers speak plain HTTP; a CA bundle named for the AWS SDK only
    # trips rclone up.
    env = dict({k: v for k, v in os.environ.items() if k != "AWS_CA_BUNDLE"}, **env)
    server_before = server.cpu()
    started = time.monotonic()
    child = subprocess.Popen(command, env=env, stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
    output = child.stdout.read()
    _, status, usage = os.wait4(child.pid, 0)
    wall = time.monotonic() - started
    child.returncode = os.waitstatus_to_exitcode(status)
    server_cpu = server.cpu() - server_before
    arrived = server.arrived(prefix)
    server.forget(prefix)
    if child.returncode != 0 or arrived not in (None, count):
        raise SystemExit(f"{command[0]} failed ({child.returncode}, {arrived}/{count} objects):\n"
                         + output.decode(errors="replace")[-2000:])
    return wall, usage.ru_utime + usage.ru_stime, server_cpu


def spread(values, form):
    return f"{form.format(min(values))} / {form.format(statistics.median(values))}"


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--client", required=True)
    parser.add_argument("--s3rver", required=True)
    parser.add_argument("--runs", type=int, default=5)
    args = parser.parse_args()
    Config.s3rver_home = args.s3rver
    for tool in ("curl", "rclone", "s3cmd"):
        if not shutil.which(tool):
            raise SystemExit(f"{tool} is missing: run bench/setup.sh")

    do3riz = lambda job, prefix, server, work: ours(args.client, job, prefix, server, work)
    uploads = [("do3riz", "null sink", do3riz), ("curl", "null sink", curl),
               ("do3riz", "s3rver", do3riz), ("rclone", "s3rver", rclone), ("s3cmd", "s3rver", s3cmd)]
    with tempfile.TemporaryDirectory(prefix="sliventa-upload-bench-") as work:
        sets = make_sets(work)
        servers = {"null sink": NullSink(), "s3rver": LocalS3rver()}
        try:
            figures = {}  # (set, client, server) -> list of (wall, cpu, server cpu)
            for _ in range(args.runs):
                for set_name, (job, count, size) in sets.items():
                    for client, server, make in uploads:
                        figures.setdefault((set_name, client, server), []).append(
                            timed_upload(make, job, count, servers[server], work))
        finally:
            for server in servers.values():
                server.close()

    print(f"{os.cpu_count()} CPUs; min / median of {args.runs} runs; 20 parallel transfers on 127.0.0.1")
    for set_name, (job, count, size) in sets.items():
        per_file = set_name == "small files"
        unit = "ms/file" if per_file else "s/GB"
        scale = (lambda cpu: cpu / count * 1000) if per_file else (lambda cpu: cpu / (size / GB))
        print(f"\n{set_name}: {count} files, {size / 1e6:.1f} MB")
        print(f"  {'client':8} {'server':10} {'wall s':>15} {'client CPU ' + unit:>22} {'server CPU ' + unit:>22}")
        for (name, client, server), runs in figures.items():
            if name != set_name:
                continue
            print(f"  {client:8} {server:10} {spread([r[0] for r in runs], '{:.2f}'):>15} "
                  f"{spread([scale(r[1]) for r in runs], '{:.3f}'):>22} "
                  f"{spread([scale(r[2]) for r in runs], '{:.3f}'):>22}")
        ours_sink = figures[(set_name, "do3riz", "null sink")]
        curl_sink = figures[(set_name, "curl", "null sink")]
        ours_s3rver = figures[(set_name, "do3riz", "s3rver")]
        rclone_s3rver = figures[(set_name, "rclone", "s3rver")]
        print("  ratios, each within one run:")
        print(f"    wall do3riz / curl (null sink)           "
              f"{spread([a[0] / b[0] for a, b in zip(ours_sink, curl_sink)], '{:.2f}')}")
        print(f"    client CPU rclone / do3riz (s3rver)      "
              f"{spread([b[1] / a[1] for a, b in zip(ours_s3rver, rclone_s3rver)], '{:.2f}')}")
        print(f"    client CPU do3riz / curl (null sink)     "
              f"{spread([a[1] / b[1] for a, b in zip(ours_sink, curl_sink)], '{:.2f}')}")


if __name__ == "__main__":
    main()
