#!/usr/bin/env python3
"""kinetra-store on a hand-made data folder: what each command shows, its exit status, and that it
changes nothing on disk. Usage: store_commands_test.py KINETRA_STORE WORK_FOLDER"""
import json
import os
import shutil
import struct
import subprocess
import sys
import zlib

store, work = sys.argv[1], sys.argv[2]
NEON_STEP = "707c5778-bda3-57d9-a68b-22747b9c2ff9"
PLAYER = "5a1c3e9b-77d2-4b0e-8f21-6d4c2b1a0e93"
failures = []


def png(width, height):
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
    rows = b"".join(b"\0" + b"\x80\x40\x20\xff" * width for _ in range(height))
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(rows)) + chunk(b"IEND", b""))


def write(path, data):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as file:
        file.write(data if isinstance(data, bytes) else data.encode())


def run(*arguments):
    result = subprocess.run([store, "--data-dir", work] + list(arguments), capture_output=True, text=True)
    return result.returncode, result.stdout + result.stderr


def expect(name, condition, output=""):
    if not condition:
        failures.append(name + ("\n" + output if output else ""))


def snapshot():
    files = {}
    for folder, _, names in os.walk(work):
        for name in names:
            path = os.path.join(folder, name)
            with open(path, "rb") as file:
                files[path] = file.read()
    return files


shutil.rmtree(work, ignore_errors=True)
write(f"{work}/Profiles/{PLAYER}/Profile.txt",
      json.dumps({"id": PLAYER, "initials": "AB", "highscores": {}, "lastPlayed": "2026-03-01T18:05:09+01:00",
                  "hasCompletedTutorial": True}, separators=(",", ":")))
write(f"{work}/Profiles/{PLAYER}/Icon.png", png(2, 2))
write(f"{work}/Highscores/{NEON_STEP}.json", json.dumps({
    "songID": NEON_STEP, "easyScores": [{"playerID": "", "playerScore": 12.5}, {"playerID": PLAYER, "playerScore": 99.9}],
    "hardScores": [], "handsOnlyEasyScores": [], "handsOnlyHardScores": []}))
events = [{"time": f"2026-12-25T04:00:0{n}Z", "event": name, "payload": {"sessionId": "s1"}}
          for n, name in enumerate(["kinetra.startup", "game.start", "game.end"])]
write(f"{work}/analytics/events.jsonl", "".join(json.dumps(event) + "\n" for event in events) + '{"cut sh')
before = snapshot()

status, output = run("profiles")
expect("profiles lists the profile", status == 0 and PLAYER in output and "AB" in output and "tutorial done" in output, output)
status, output = run("--json", "profiles")
expect("profiles as JSON", status == 0 and json.loads(output)[0]["initials"] == "AB", output)

for song in ["neon-step", NEON_STEP]:
    status, output = run("scores", song)
    expect(f"scores {song}", status == 0 and "Neon Step" in output and "AB  99.9" in output
           and output.index("99.9") < output.index("12.5") and "(no profile)" in output, output)
status, output = run("--json", "scores", "neon-step")
table = json.loads(output)[0] if status == 0 else {}
expect("scores as JSON", table.get("songName") == "Neon Step" and table["easyScores"][0]["initials"] == "AB", output)
status, output = run("scores", "no-such-song")
expect("an unknown song is a usage error", status == 2 and "no-such-song" in output, output)

status, output = run("check")
expect("a clean folder checks clean", status == 0 and "0 unreadable, 0 kept aside" in output, output)

status, output = run("events", "--tail", "2")
expect("events --tail 2", status == 0 and "game.start" in output and "game.end" in output
       and "kinetra.startup" not in output and "sessionId=s1" in output, output)
status, output = run("--json", "events")
expect("events as JSON skip a cut line", status == 0 and len(json.loads(output)) == 3, output)
status, output = run("events", "--tail", "none")
expect("a bad --tail is a usage error", status == 2, output)

write(f"{work}/Highscores/7c4d2e1f-0a9b-4c8d-8e7f-6a5b4c3d2e1f.json", "garbage")
write(f"{work}/Highscores/{NEON_STEP}.json.corrupt", "older garbage")
before = snapshot()
status, output = run("check")
expect("check reports unreadable and kept-aside files", status == 1 and "unreadable: " in output
       and "7c4d2e1f-0a9b-4c8d-8e7f-6a5b4c3d2e1f.json" in output and "kept aside: " in output, output)
status, output = run("--json", "check")
expect("check as JSON", status == 1 and len(json.loads(output)["unreadable"]) == 1, output)
expect("nothing on disk changed", snapshot() == before)

status, output = run("frobnicate")
expect("an unknown command is a usage error", status == 2, output)

for failure in failures:
    print("FAILED:", failure)
sys.exit(1 if failures else 0)
