#!/usr/bin/env python3
"""Whole-process benchmark of vantryp, driven by bench/run.

Writes the fixtures of a large board and of a typical one into a scratch
directory, times vantryp against reference processes in repeated rounds of
interleaved runs (after a warm-up that fills the page cache), and prints for
each figure the median of the rounds' median ratios with their spread,
next to its goal. It also counts the system calls of a typical call with
strace, by kind, and the instructions per user-file record with callgrind.

The load average is printed beside the timed figures. Above 1.0 per core
(before or after the rounds) the machine was busy and the timed figures are
reported as unreliable: a miss of A, B or C then does not fail the run.
Exits 1 when a goal is missed (a timed one only at low load; D and the
system calls, which the load does not change, always), 2 when a run does not
do what the figures assume (the caller must be matched in the user file).
"""

import os
import statistics
import subprocess
import sys
import tempfile
import time

RECORD_SIZE = 460
HOME_COUNTRY = "1"
HOME_AREA = "416"
CALLER_NUMBER = "416-555-1234"
CALLER_FROM_END = 10          # the caller's account, counted from the end
MONTHS = ["Jan", "Feb", "Mar", "Apr", "May", "Jun",
          "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"]
GIB = 1 << 30

BIG_USERS = 100_000
BIG_PHONE_LIST = 10_000
TYPICAL_USERS = 1_000
TYPICAL_PHONE_LIST = 100
CALLGRIND_USERS = 20_000      # D compares N with 2N records

GOAL_A = 1.08
GOAL_B = 1.1
GOAL_C = 1.35
GOAL_D = 40                   # instructions per user-file record, at most
GOAL_CALLS = 50               # system calls of a typical call, at most
BUSY_LOAD_PER_CORE = 1.0      # above it the timed figures are unreliable


# ---------------------------------------------------------------- fixtures

def account_phone(index):
    """The phone of an ordinary account, written the ways sysops write them;
    none of them reduces to the caller's number."""
    exchange = 200 + index // 10_000 % 700
    subscriber = index % 10_000
    form = index % 4
    if form == 0:
        return "(905) %03d-%04d" % (exchange, subscriber)
    if form == 1:
        return "1-905-%03d-%04d" % (exchange, subscriber)
    if form == 2:
        return "416-%03d-%04d" % (exchange + 100, subscriber)
    return "%03d.%04d" % (exchange + 100, subscriber)


def dos_date(tm):
    return ((tm.tm_year - 1980) << 9) | (tm.tm_mon << 5) | tm.tm_mday


def put(record, at, size, text):
    data = text.encode("latin-1")[:size]
    record[at:at + len(data)] = data


def user_record(name, phone, password, last_call, keys, privilege):
    record = bytearray(RECORD_SIZE)
    put(record, 0, 36, name)
    put(record, 36, 36, "Toronto, ON")
    put(record, 93, 15, phone)
    put(record, 112, 16, password)
    record[192:194] = (last_call & 0xFFFF).to_bytes(2, "little")
    record[196:200] = keys.to_bytes(4, "little")
    record[404:406] = privilege.to_bytes(2, "little")
    return bytes(record)


def write_user_file(path, records):
    today = dos_date(time.localtime())
    caller = max(records - CALLER_FROM_END, 0)
    with open(path, "wb") as out:
        chunk = []
        for i in range(records):
            if i == caller:
                chunk.append(user_record("John Smith", CALLER_NUMBER, "Secret",
                                         today, 0x105, 20))
            else:
                chunk.append(user_record("User %d" % i, account_phone(i),
                                         "Secret%d" % (i % 97),
                                         today - i % 300, 0x105, 20))
            if len(chunk) == 4096:
                out.write(b"".join(chunk))
                chunk = []
        out.write(b"".join(chunk))


def write_phone_list(path, entries):
    lines = ["; Known callers of the board"]
    for i in range(entries - 1):
        marker = "-" if i % 25 == 24 else "+"
        lines.append("%s %s %s   ; account %d"
                     % (marker, account_phone(i), account_phone(i + 500_000), i))
    lines.append("+ %s 905-555-9999   ; John Smith" % CALLER_NUMBER)
    with open(path, "wb") as out:
        out.write(("\r\n".join(lines) + "\r\n").encode("ascii"))


def stamp(tm):
    return " %02d %s %02d:%02d:%02d BINK " % (
        tm.tm_mday, MONTHS[tm.tm_mon - 1], tm.tm_hour, tm.tm_min, tm.tm_sec)


def caller_block(tm):
    s = stamp(tm)
    lines = [":" + s + "RING",
             ":" + s + "DATE = %02d%02d" % (tm.tm_mon, tm.tm_mday),
             ":" + s + "TIME = %02d%02d" % (tm.tm_hour, tm.tm_min),
             ":" + s + "NMBR = 4165551234",
             ":" + s + "NAME = SMITH JOHN",
             "+" + s + "CONNECT 28800/ARQ/V34/LAPM/V42BIS",
             "+" + s + "Human caller, loading BBS"]
    return ("\r\n".join(lines) + "\r\n").encode("ascii")


def filler_lines(tm, size):
    """Ordinary mailer lines (sessions, dialling, transfers), `size` bytes
    or a little less, cut at a line end."""
    s = stamp(tm)
    lines = []
    total = 0
    i = 0
    while True:
        kind = i % 4
        if kind == 0:
            line = "+%sSession with 1:249/%d ended, %d bytes in %d files" % (
                s, i % 997, 1000 + i * 37 % 90000, i % 9)
        elif kind == 1:
            line = ":%sDialing 1-905-321-%04d, attempt %d" % (s, i % 10_000, i % 7)
        elif kind == 2:
            line = " %sCPS: 3214 (41290 bytes) FILE%04d.ZIP" % (s, i % 10_000)
        else:
            line = "#%sEnd of session, %d:%02d online" % (s, i % 60, i % 59)
        line = (line + "\r\n").encode("ascii")
        if total + len(line) > size:
            break
        lines.append(line)
        total += len(line)
        i += 1
    return b"".join(lines)


def write_mailer_log(path, size, block):
    """About `size` bytes of real mailer lines ending in `block`. A 1 MiB
    piece is written over and over, so a gibibyte takes a second or two."""
    tm = time.localtime()
    body = size - len(block)
    piece = filler_lines(tm, min(body, 1 << 20))
    with open(path, "wb") as out:
        written = 0
        while written + len(piece) <= body:
            out.write(piece)
            written += len(piece)
        out.write(filler_lines(tm, body - written))
        out.write(block)


def write_config(path, scratch, mailer_log, phone_list, user_file, tag):
    lines = [
        "; Benchmark board",
        "MAILERLOGFILE %s" % mailer_log,
        "PHONELIST %s" % phone_list,
        "USER_BBS %s" % user_file,
        "VANTRYCIDLOG %s/vantry-%s.log" % (scratch, tag),
        "BATCH %s/LoadBBS-%s.CMD" % (scratch, tag),
        "OUTPUT %s/CID-%s.DAT" % (scratch, tag),
        "LOAD_BBS max.exe -p1",
        "COUNTRY_CODE %s" % HOME_COUNTRY,
        "AREA_CODE %s" % HOME_AREA,
        "AUTOLOGIN",
        "AUTOPASSWORD",
        "APW_KEYTOGGLE X",
        "IGNORE_RESTRICTIONS",
        "NOSOUND",
    ]
    with open(path, "w") as out:
        out.write("\r\n".join(lines) + "\r\n")


def make_fixtures(scratch):
    block = caller_block(time.localtime())
    f = {}
    f["users_big"] = os.path.join(scratch, "users-big.bbs")
    f["users_typical"] = os.path.join(scratch, "users-typical.bbs")
    f["users_n"] = os.path.join(scratch, "users-n.bbs")
    f["users_2n"] = os.path.join(scratch, "users-2n.bbs")
    f["list_big"] = os.path.join(scratch, "phone-big.lst")
    f["list_typical"] = os.path.join(scratch, "phone-typical.lst")
    f["log_big"] = os.path.join(scratch, "mailer-1g.log")
    f["log_small"] = os.path.join(scratch, "mailer-1k.log")
    write_user_file(f["users_big"], BIG_USERS)
    write_user_file(f["users_typical"], TYPICAL_USERS)
    write_user_file(f["users_n"], CALLGRIND_USERS)
    write_user_file(f["users_2n"], 2 * CALLGRIND_USERS)
    write_phone_list(f["list_big"], BIG_PHONE_LIST)
    write_phone_list(f["list_typical"], TYPICAL_PHONE_LIST)
    write_mailer_log(f["log_big"], GIB, block)
    write_mailer_log(f["log_small"], 1024, block)

    configs = {
        # A: the large board: every account and every phone list entry read.
        "big": (f["log_small"], f["list_big"], f["users_big"]),
        # B: the typical call against a 1 GiB and a 1 KiB mailer log.
        "log_big": (f["log_big"], f["list_typical"], f["users_typical"]),
        "typical": (f["log_small"], f["list_typical"], f["users_typical"]),
        # D: N and 2N records.
        "n": (f["log_small"], f["list_typical"], f["users_n"]),
        "2n": (f["log_small"], f["list_typical"], f["users_2n"]),
    }
    for tag, (log, plist, users) in configs.items():
        f["cfg_" + tag] = os.path.join(scratch, "vantry-%s.cfg" % tag)
        write_config(f["cfg_" + tag], scratch, log, plist, users, tag)
    return f


# ---------------------------------------------------------------- timing

def spawn_time(argv, devnull):
    """Wall time of one run of `argv`, from spawn to exit, and the processor
    time that it used, in seconds."""
    start = time.perf_counter()
    pid = os.posix_spawn(argv[0], argv, os.environ,
                         file_actions=[(os.POSIX_SPAWN_DUP2, devnull, 0),
                                       (os.POSIX_SPAWN_DUP2, devnull, 1),
                                       (os.POSIX_SPAWN_DUP2, devnull, 2)])
    _, status, usage = os.wait4(pid, 0)
    elapsed = time.perf_counter() - start
    return elapsed, usage.ru_utime + usage.ru_stime


def median_times(commands, runs, warmup=5):
    """Median wall time and median processor time of each command; runs are
    interleaved (one of each in turn) so that the load of a shared machine
    falls on all alike."""
    devnull = os.open(os.devnull, os.O_RDWR)
    samples = {name: [] for name in commands}
    cpu = {name: [] for name in commands}
    try:
        for _ in range(warmup):
            for argv in commands.values():
                spawn_time(argv, devnull)
        for _ in range(runs):
            for name, argv in commands.items():
                elapsed, used = spawn_time(argv, devnull)
                samples[name].append(elapsed)
                cpu[name].append(used)
    finally:
        os.close(devnull)
    return ({name: statistics.median(values) for name, values in samples.items()},
            {name: statistics.median(values) for name, values in cpu.items()})


class Figure:
    """One ratio measured in rounds: each round times the two commands in
    interleaved runs and takes their medians; the figure is the median of
    the rounds' ratios, and the spread their lowest and highest."""

    def __init__(self, name, title, goal, subject, reference, runs):
        self.name = name
        self.title = title
        self.goal = goal
        self.commands = {"subject": subject, "reference": reference}
        self.runs = runs
        self.wall = {"subject": [], "reference": []}
        self.cpu = {"subject": [], "reference": []}

    def round(self, warmup):
        wall, cpu = median_times(self.commands, self.runs, warmup)
        for side in self.commands:
            self.wall[side].append(wall[side])
            self.cpu[side].append(cpu[side])

    @staticmethod
    def _ratios(times):
        return [s / r if r > 0 else float("nan")
                for s, r in zip(times["subject"], times["reference"])]

    def ratio(self):
        return statistics.median(self._ratios(self.wall))

    def spread(self):
        ratios = self._ratios(self.wall)
        return min(ratios), max(ratios)

    def cpu_ratio(self):
        return statistics.median(self._ratios(self.cpu))

    def medians(self):
        return (statistics.median(self.wall["subject"]),
                statistics.median(self.wall["reference"]))

    def missed(self):
        return self.goal is not None and self.ratio() > self.goal


def system_calls(argv, scratch):
    """The system calls of one run of `argv`, as strace counts them, by
    name, or None without strace."""
    if not have("strace"):
        return None
    out_file = os.path.join(scratch, "strace.out")
    subprocess.run(["strace", "-f", "-c", "-o", out_file] + argv,
                   cwd=scratch, capture_output=True)
    counts = {}
    with open(out_file) as data:
        for line in data:
            fields = line.split()
            # "% time seconds usecs/call calls [errors] syscall"
            if len(fields) < 5 or not fields[0][0].isdigit():
                continue
            name = fields[-1]
            if name == "total":
                continue
            counts[name] = int(fields[3])
    return counts


def check_run(vantryp, config, scratch):
    """One run with its output kept: the caller must be identified from the
    user file (exit code 1, one match line)."""
    result = subprocess.run([vantryp, "-C" + config], cwd=scratch,
                            capture_output=True)
    out = result.stdout.decode("latin-1")
    matches = out.count(" :Match with John Smith")
    if result.returncode != 1 or matches != 1:
        sys.stderr.write("bench: run with %s ended with code %d and %d match lines; "
                         "expected 1 and 1\n%s%s\n" % (config, result.returncode, matches,
                                                      out, result.stderr.decode("latin-1")))
        return False
    return True


def callgrind_instructions(vantryp, config, scratch):
    out_file = os.path.join(scratch, "callgrind.out")
    subprocess.run(["valgrind", "--tool=callgrind", "--callgrind-out-file=" + out_file,
                    vantryp, "-C" + config], cwd=scratch, capture_output=True)
    with open(out_file) as data:
        for line in data:
            if line.startswith("summary:") or line.startswith("totals:"):
                return int(line.split()[1])
    raise RuntimeError("no instruction total in " + out_file)


def have(program):
    return any(os.access(os.path.join(d, program), os.X_OK)
               for d in os.environ.get("PATH", "").split(os.pathsep))


def which(program):
    for d in os.environ.get("PATH", "").split(os.pathsep):
        path = os.path.join(d, program)
        if os.access(path, os.X_OK):
            return path
    return program


def main():
    if len(sys.argv) != 2:
        sys.stderr.write("usage: bench.py VANTRYP\n")
        return 2
    vantryp = os.path.abspath(sys.argv[1])
    runs = int(os.environ.get("BENCH_RUNS", "20"))
    rounds = int(os.environ.get("BENCH_ROUNDS", "5"))
    scratch = tempfile.mkdtemp(prefix="vantry-bench-")
    os.chdir(scratch)
    try:
        start = time.perf_counter()
        f = make_fixtures(scratch)
        print("fixtures written in %.1f s to %s" % (time.perf_counter() - start, scratch))
        for tag in ("big", "log_big", "typical", "n", "2n"):
            if not check_run(vantryp, f["cfg_" + tag], scratch):
                return 2

        cat = which("cat")
        true = which("true")
        v = lambda tag: [vantryp, "-C" + f["cfg_" + tag]]

        figures = [
            Figure("A", "vantryp, %d users / cat of user file" % BIG_USERS, GOAL_A,
                   v("big"), [cat, f["users_big"]], runs),
            Figure("B", "vantryp, 1 GiB log / 1 KiB log", GOAL_B,
                   v("log_big"), v("typical"), runs * 3),
            Figure("C", "vantryp, typical call / /bin/true", GOAL_C,
                   v("typical"), [true], runs * 3),
        ]
        load_before = os.getloadavg()[0]
        for number in range(rounds):
            for figure in figures:
                figure.round(warmup=5 if number == 0 else 1)
        load_after = os.getloadavg()[0]
        cores = os.cpu_count() or 1
        busy = max(load_before, load_after) > BUSY_LOAD_PER_CORE * cores

        calls = system_calls(v("typical"), scratch)
        reference_calls = system_calls([true], scratch)
        if have("valgrind"):
            low = callgrind_instructions(vantryp, f["cfg_n"], scratch)
            high = callgrind_instructions(vantryp, f["cfg_2n"], scratch)
            per_record = (high - low) / CALLGRIND_USERS
            figure_d = "%.1f" % per_record
        else:
            per_record = None
            figure_d = "n/a"

        ms = lambda s: "%.2f ms" % (s * 1000)
        print()
        print("  figure                                       ratio  spread        goal     "
              "wall medians           cpu ratio")
        for figure in figures:
            low, high = figure.spread()
            subject, reference = figure.medians()
            print("  %s  %-40s %5.2f  %4.2f - %4.2f   <= %.2f %9s / %-9s  %5.2f"
                  % (figure.name, figure.title, figure.ratio(), low, high, figure.goal,
                     ms(subject), ms(reference), figure.cpu_ratio()))
        print("  D  instructions per user-file record         %5s                <= %d    "
              "(callgrind: %d and %d records)%s"
              % (figure_d, GOAL_D, CALLGRIND_USERS, 2 * CALLGRIND_USERS,
                 "" if per_record is not None else "; valgrind not installed"))
        if calls is None:
            total_calls = None
            print("  system calls of a typical call: n/a (strace not installed)")
        else:
            total_calls = sum(calls.values())
            by_kind = sorted(calls.items(), key=lambda item: (-item[1], item[0]))
            print("  system calls of a typical call: %d (goal <= %d); /bin/true: %d"
                  % (total_calls, GOAL_CALLS, sum(reference_calls.values())))
            print("    by kind: " + ", ".join("%d %s" % (n, name) for name, n in by_kind))
        print("  load average %.2f before, %.2f after, on %d cores: %s"
              % (load_before, load_after, cores,
                 "UNRELIABLE timings (above %.1f per core)" % BUSY_LOAD_PER_CORE
                 if busy else "a quiet machine"))
        print("  (median of %d rounds' median ratios; %d interleaved runs of A and %d of B "
              "and C a round)" % (rounds, runs, runs * 3))
        print()
        timed_missed = [figure.name for figure in figures if figure.missed()]
        missed = []
        if per_record is not None and per_record > GOAL_D:
            missed.append("D")
        if total_calls is not None and total_calls > GOAL_CALLS:
            missed.append("system calls")
        if timed_missed and busy:
            print("unreliable: %s missed at a load above %.1f per core; not counted"
                  % (", ".join(timed_missed), BUSY_LOAD_PER_CORE))
        elif timed_missed:
            missed = timed_missed + missed
        if missed:
            print("goal missed: " + ", ".join(missed))
            return 1
        if busy:
            print("goals D and system calls met; A, B and C unreliable at this load")
        else:
            print("every goal met")
        return 0
    finally:
        if os.environ.get("BENCH_KEEP"):
            print("fixtures kept in " + scratch)
        else:
            subprocess.run(["rm", "-rf", scratch])


if __name__ == "__main__":
    sys.exit(main())
