#!/usr/bin/env python3
"""Hostile peers against the stand-ins of one installation tree, for before/after figures.

  scripts/hostile-peers.py ROOT [--port BASE] [--items 2,3,8,9]

ROOT is a build/root (e.g. main's and this tree's). Items:
  2  an engine floods netlogsvc for 30 s: alerts and MB stored
  3  six consoles query a 45 MB store and never send 155: netlogsvc RSS, RSS after they
     close, and how long a hello waits while a query is read
  8  gaugectl dump /dev/zero: bytes read, peak RSS, seconds (stopped after 20 s)
  9  1000 idle connections to portdesk: how many are still open after 65 s
"""
import argparse, os, re, socket, subprocess, tempfile, threading, time

def rss_mb(pid, key="VmRSS"):
    with open(f"/proc/{pid}/status") as f:
        return int(re.search(key + r":\s+(\d+)", f.read()).group(1)) / 1024

def start(cmd, ready, env=None):
    """Starts cmd and waits for the stderr line that matches `ready`."""
    p = subprocess.Popen(cmd, stderr=subprocess.PIPE, text=True, env=env)
    for line in p.stderr:
        if re.search(ready, line):
            # The rest of its log is counted, so that a full pipe never stops it.
            p.log_bytes = 0
            def drain():
                for rest in p.stderr:
                    p.log_bytes += len(rest)
            threading.Thread(target=drain, daemon=True).start()
            return p
    raise SystemExit(f"{cmd[0]} did not start")

def stop(p):
    p.terminate()
    p.wait(30)

def connect(port, hello=None):
    s = socket.create_connection(("127.0.0.1", port))
    if hello:
        s.sendall(hello)
        assert s.recv(64).startswith(b"101"), "hello refused"
    return s

def netlogsvc(root, port, data):
    ini = os.path.join(data, "netlogsvc.ini")
    with open(ini, "w") as f:
        f.write(f"[Application]\nPort={port}\nDataDirectory={data}/store\n")
    return start([f"{root}/engine/netlogsvc", "--ini", ini], r"listening on")

def stored(data):
    files = [os.path.join(data, "store", n) for n in os.listdir(os.path.join(data, "store"))]
    lines = sum(sum(1 for _ in open(f, "rb")) for f in files)
    return lines, sum(os.path.getsize(f) for f in files) / 1e6

def item2(root, port):
    with tempfile.TemporaryDirectory() as data:
        server = netlogsvc(root, port, data)
        alert = b"160,2026,03,04,12,00,05,FLOOD,0,0,2,Utility Power Failure||"
        burst, end, drops = alert * 200, time.monotonic() + 30, 0
        s = None
        while time.monotonic() < end:
            try:
                if s is None:  # dropped: the peer comes back at once
                    s = connect(port, b"100,11,0,1,FLOOD||")
                    s.setblocking(False)
                try:
                    s.send(burst)
                except BlockingIOError:
                    time.sleep(0.001)
                try:
                    while True:
                        if not s.recv(1 << 16):
                            raise ConnectionResetError
                except BlockingIOError:
                    pass
            except (ConnectionError, AssertionError):
                if s:
                    s.close()
                s, drops = None, drops + 1
        if s:
            s.close()
        stop(server)
        lines, mb = stored(data)
        print(f"item 2: {lines} alerts, {mb:.1f} MB stored in 30 s; dropped {drops} times;"
              f" log {server.log_bytes / 1e6:.1f} MB")

def seed(data, megabytes=45):
    os.makedirs(os.path.join(data, "store"))
    line = b"2026,%02d,%02d,%02d,%02d,%02d,GWHOST%03d,7,0,2,Utility Power Failure\n"
    per_day = megabytes * 1_000_000 // 30 // len(line % (1, 1, 0, 0, 0, 0))
    for day in range(1, 31):
        with open(os.path.join(data, "store", f"202603{day:02d}.nal"), "wb") as f:
            f.write(b"".join(line % (3, day, i // 3600 % 24, i // 60 % 60, i % 60, i % 500)
                             for i in range(per_day)))

def item3(root, port):
    with tempfile.TemporaryDirectory() as data:
        seed(data)
        server = netlogsvc(root, port, data)
        idle = rss_mb(server.pid)
        query = b"150,1,3859,2026,03,01,2026,03,31||"
        clients, waits = [], []
        for _ in range(6):
            c = connect(port, b"100,11,0,-1,CONSOLE||")
            other = socket.create_connection(("127.0.0.1", port))
            c.sendall(query)
            time.sleep(0.05)  # the server is at the query
            t = time.monotonic()
            other.sendall(b"100,11,0,-1,OTHER||")
            other.recv(64)
            waits.append(time.monotonic() - t)
            other.close()
            c.recv(1 << 16)  # the first block; 155 never follows
            clients.append(c)
        held = rss_mb(server.pid)
        for c in clients:
            c.close()
        time.sleep(2)
        after = rss_mb(server.pid)
        stop(server)
        print(f"item 3: RSS idle {idle:.0f} MB, six clients {held:.0f} MB, closed {after:.0f} MB;"
              f" a hello waits {max(waits):.2f} s at most while a query is read")

def item8(root):
    env = dict(os.environ, QT_QPA_PLATFORM="offscreen")
    t = time.monotonic()
    p = subprocess.Popen([f"{root}/console/gaugectl", "dump", "/dev/zero"],
                         stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, env=env)
    read = peak = 0
    while p.poll() is None and time.monotonic() - t < 20:
        try:
            read = int(re.search(r"rchar: (\d+)", open(f"/proc/{p.pid}/io").read()).group(1))
            peak = rss_mb(p.pid, "VmHWM")
        except (OSError, AttributeError):
            pass
        time.sleep(0.2)
    seconds = time.monotonic() - t
    if p.poll() is None:
        p.kill()
    p.wait()
    print(f"item 8: {read / 2**20:.0f} MiB read, peak RSS {peak:.0f} MB, {seconds:.1f} s,"
          f" exit {p.returncode}")

def item9(root, port):
    with tempfile.TemporaryDirectory() as data:
        ini = os.path.join(data, "portdesk.ini")
        with open(ini, "w") as f:
            f.write(f"[Application]\nPort={port}\nAddress=127.0.0.1\n")
        server = start([f"{root}/engine/portdesk", "--settings", ini], r"listening")
        sockets = [socket.create_connection(("127.0.0.1", port)) for _ in range(1000)]
        time.sleep(65)
        open_ = 0
        for s in sockets:
            s.setblocking(False)
            try:
                open_ += s.recv(1) != b""
            except BlockingIOError:
                open_ += 1
            except ConnectionError:
                pass
            s.close()
        stop(server)
        print(f"item 9: {open_} of 1000 idle connections still open after 65 s")

def main():
    a = argparse.ArgumentParser()
    a.add_argument("root")
    a.add_argument("--port", type=int, default=42000)
    a.add_argument("--items", default="2,3,8,9")
    args = a.parse_args()
    root = os.path.abspath(args.root)
    for item in args.items.split(","):
        {"2": lambda: item2(root, args.port), "3": lambda: item3(root, args.port + 1),
         "8": lambda: item8(root), "9": lambda: item9(root, args.port + 2)}[item]()

if __name__ == "__main__":
    main()
