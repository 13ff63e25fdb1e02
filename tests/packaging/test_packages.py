#!/usr/bin/env python3
"""The Debian packages of the console and the engine.

Builds both packages with CPack from the build's tree, checks their file lists, control
fields and conffiles, runs lintian, desktop-file-validate, appstreamcli, man and
systemd-analyze on them, installs them with dpkg into a throw-away root (the maintainer
scripts run without chroot, in DPKG_ROOT) and runs the installed programs from there: the
console's version, the engine's help, a date formatted through the installed class
registry, a console whose settings folder cannot be written, and the three daemons with
their units' command lines and users. An upgrade then keeps the administrator's changed
conffiles and what the engine stored; a purge removes it.

Exit status 77 (skipped) where dpkg-deb is missing.
"""

import argparse
import glob
import hashlib
import os
import re
import shutil
import socket
import subprocess
import sys
import tempfile
import time

CONSOLE = "gridwarden-console"
ENGINE = "gridwarden-engine"
UNITS = ("portdesk", "netlogsvc", "gwserver")
ICON_SIZES = (16, 22, 24, 32, 48, 64, 128, 256)
# Waits for a daemon's start end here; they are no measure of speed.
START_DEADLINE_S = 120

EXPECTED_FILES = {
    CONSOLE: {
        "etc/gridwarden/QXTools.ini",
        "etc/gridwarden/gwclient.ini",
        "usr/bin/datefmt",
        "usr/bin/gaugectl",
        "usr/bin/gwclient",
        "usr/lib/gridwarden/console/Logo.bmp",
        "usr/lib/gridwarden/console/Splash.bmp",
        "usr/lib/gridwarden/console/datefmt",
        "usr/lib/gridwarden/console/datefmt32.so",
        "usr/lib/gridwarden/console/gaugectl",
        "usr/lib/gridwarden/console/gwclient",
        "usr/lib/gridwarden/console/gwregsvr",
        "usr/lib/gridwarden/console/layout.ini",
        "usr/lib/gridwarden/console/libqxtool32.so",
        "usr/lib/gridwarden/console/qxgauge32.so",
        "usr/lib/gridwarden/language/de.lng",
        "usr/lib/gridwarden/language/fr.lng",
        "usr/share/applications/gridwarden.desktop",
        "usr/share/doc/gridwarden-console/changelog.gz",
        "usr/share/doc/gridwarden-console/copyright",
        "usr/share/icons/hicolor/scalable/apps/gridwarden.svg",
        "usr/share/man/man1/datefmt.1.gz",
        "usr/share/man/man1/gaugectl.1.gz",
        "usr/share/man/man1/gwclient.1.gz",
        "usr/share/metainfo/org.gridwarden.console.metainfo.xml",
    } | {f"usr/share/icons/hicolor/{s}x{s}/apps/gridwarden.png" for s in ICON_SIZES},
    ENGINE: {
        "etc/gridwarden/gwserver.ini",
        "etc/gridwarden/netlogsvc.ini",
        "etc/gridwarden/portdesk.ini",
        "lib/systemd/system/gwserver.service",
        "lib/systemd/system/netlogsvc.service",
        "lib/systemd/system/portdesk.service",
        "usr/lib/gridwarden/engine/gwserver",
        "usr/lib/gridwarden/engine/layout.ini",
        "usr/lib/gridwarden/engine/netlogsvc",
        "usr/lib/gridwarden/engine/portdesk",
        "usr/lib/gridwarden/engine/updatehttpd",
        "usr/lib/sysusers.d/gridwarden-engine.conf",
        "usr/lib/tmpfiles.d/gridwarden-engine.conf",
        "usr/sbin/gwserver",
        "usr/sbin/netlogsvc",
        "usr/sbin/portdesk",
        "usr/sbin/updatehttpd",
        "usr/share/doc/gridwarden-engine/changelog.gz",
        "usr/share/doc/gridwarden-engine/copyright",
        "usr/share/lintian/overrides/gridwarden-engine",
        "usr/share/man/man8/gwserver.8.gz",
        "usr/share/man/man8/netlogsvc.8.gz",
        "usr/share/man/man8/portdesk.8.gz",
        "usr/share/man/man8/updatehttpd.8.gz",
    },
}
# Folders whose contents follow the build (help pages, update content); one file each
# stands for them.
OPEN_FOLDERS = {
    CONSOLE: ("usr/lib/gridwarden/help/", ["usr/lib/gridwarden/help/Gridwarden.html"]),
    ENGINE: ("usr/lib/gridwarden/engine/updatesite/",
             ["usr/lib/gridwarden/engine/updatesite/component.ini",
              "usr/lib/gridwarden/engine/updatesite/driver.ini"]),
}
CONFFILES = {
    CONSOLE: ["/etc/gridwarden/gwclient.ini", "/etc/gridwarden/QXTools.ini"],
    ENGINE: ["/etc/gridwarden/gwserver.ini", "/etc/gridwarden/portdesk.ini",
             "/etc/gridwarden/netlogsvc.ini"],
}


class Failure(Exception):
    pass


def run(command, check=True, **kwargs):
    """Runs a command to its end, its output captured; a failure says what it printed."""
    kwargs.setdefault("stdin", subprocess.DEVNULL)
    done = subprocess.run(command, capture_output=True, text=True, **kwargs)
    if check and done.returncode != 0:
        raise Failure(f"{' '.join(map(str, command))} ended with {done.returncode}:\n"
                      f"{done.stdout}{done.stderr}")
    return done


def expect(condition, text):
    if not condition:
        raise Failure(text)


def digest(path):
    with open(path, "rb") as f:
        return hashlib.sha256(f.read()).hexdigest()


def tree_digests(folder):
    """Every file under folder with its digest, by relative path."""
    found = {}
    for base, _, files in os.walk(folder):
        for name in files:
            path = os.path.join(base, name)
            found[os.path.relpath(path, folder)] = digest(path)
    return found


class Packages:
    def __init__(self, build, source, version, work):
        self.build = build
        self.source = source
        self.version = version
        self.work = work
        self.root = os.path.join(work, "root")
        self.debs = {}

    # Building and looking at the packages

    def make(self, folder, version=None):
        """Runs CPack into folder; the packages by name."""
        command = ["cpack", "--config", os.path.join(self.build, "CPackConfig.cmake"),
                   "-B", folder]
        if version:
            command += ["-D", f"CPACK_PACKAGE_VERSION={version}"]
        run(command, cwd=self.build)
        debs = {}
        for name in (CONSOLE, ENGINE):
            found = glob.glob(os.path.join(folder, f"{name}_*.deb"))
            expect(len(found) == 1, f"cpack made {found} for {name}")
            debs[name] = found[0]
        return debs

    def check_contents(self):
        for name, deb in self.debs.items():
            listing = run(["dpkg-deb", "--contents", deb]).stdout.splitlines()
            files = {}
            for line in listing:
                mode, owner = line.split()[:2]
                path = line.split(None, 5)[5].split(" -> ")[0].removeprefix("./")
                expect(owner == "root/root", f"{name}: {path} belongs to {owner}")
                if not mode.startswith("d"):
                    files[path] = mode
            folder, samples = OPEN_FOLDERS[name]
            fixed = {p for p in files if not p.startswith(folder)}
            missing = EXPECTED_FILES[name] - fixed
            extra = fixed - EXPECTED_FILES[name]
            expect(not missing and not extra,
                   f"{name}: missing {sorted(missing)}, unexpected {sorted(extra)}")
            for sample in samples:
                expect(sample in files, f"{name}: no {sample}")
            for link in (p for p in files if p.startswith(("usr/bin/", "usr/sbin/"))):
                expect(files[link].startswith("l"), f"{link} is no link to its program")
        engine_files = run(["dpkg-deb", "--contents", self.debs[ENGINE]]).stdout
        expect(re.search(r"^-rw-r----- root/root .* ./etc/gridwarden/gwserver.ini$",
                         engine_files, re.M),
               "the engine's settings are readable by others than root and its group")

    def check_control(self):
        arch = run(["dpkg", "--print-architecture"]).stdout.strip()
        for name, deb in self.debs.items():
            fields = {}
            for key in ("Package", "Version", "Architecture", "Maintainer", "Section",
                        "Priority", "Depends", "Suggests", "Description"):
                fields[key] = run(["dpkg-deb", "--field", deb, key]).stdout.strip()
            expect(fields["Package"] == name, f"Package {fields['Package']}")
            expect(fields["Version"] == self.version, f"{name}: Version {fields['Version']}")
            expect(fields["Architecture"] == arch, f"{name}: Architecture {fields['Architecture']}")
            expect("@" in fields["Maintainer"], f"{name}: Maintainer {fields['Maintainer']}")
            expect(fields["Section"] == "admin" and fields["Priority"] == "optional",
                   f"{name}: Section {fields['Section']}, Priority {fields['Priority']}")
            expect(len(fields["Description"].splitlines()) > 2,
                   f"{name}: no long description")
            conffiles = run(["dpkg-deb", "--info", deb, "conffiles"]).stdout.split()
            expect(conffiles == CONFFILES[name], f"{name}: conffiles {conffiles}")
            depends = fields["Depends"]
            # Computed from the shared libraries: Qt and the C library, none of our own.
            for library in ("libc6", "libqt6core6"):
                expect(library in depends, f"{name}: Depends lacks {library}: {depends}")
            expect("qxtool" not in depends, f"{name}: Depends names our own library")
            if name == ENGINE:
                expect("systemd | systemd-standalone-sysusers" in depends,
                       f"Depends lacks the user's maker: {depends}")
                for suggested in ("nut-server", "nut-client"):
                    expect(suggested in fields["Suggests"], f"Suggests {fields['Suggests']}")
            else:
                expect("libqt6widgets6" in depends, f"{name}: Depends {depends}")

    def check_lintian(self):
        done = run(["lintian", "--fail-on", "error,warning", "--no-tag-display-limit",
                    *self.debs.values()], check=False)
        expect(done.returncode == 0, f"lintian:\n{done.stdout}{done.stderr}")

    def unpack(self, name, folder):
        run(["dpkg-deb", "--extract", self.debs[name], folder])

    def check_desktop_files(self):
        tree = os.path.join(self.work, "unpacked")
        for name in self.debs:
            self.unpack(name, tree)
        run(["desktop-file-validate",
             os.path.join(tree, "usr/share/applications/gridwarden.desktop")])
        run(["appstreamcli", "validate", "--no-net",
             os.path.join(tree, "usr/share/metainfo/org.gridwarden.console.metainfo.xml")])
        for page in glob.glob(os.path.join(tree, "usr/share/man/man*/*.gz")):
            done = run(["man", "--warnings", "-l", page], env={**os.environ, "MANWIDTH": "80"})
            expect(not done.stderr.strip(), f"{page}:\n{done.stderr}")

    def check_manual_names_every_option(self):
        """Each option a daemon's help names is in its manual page."""
        tree = os.path.join(self.work, "unpacked")
        helped = run([os.path.join(tree, "usr/lib/gridwarden/engine/gwserver"), "--help"],
                     env=self.program_environment()).stdout
        page = run(["zcat", os.path.join(tree, "usr/share/man/man8/gwserver.8.gz")]).stdout
        for option in set(re.findall(r"--[a-z][a-z-]*", helped)):
            expect(option.replace("-", r"\-") in page, f"gwserver(8) does not name {option}")

    def check_units(self):
        tree = os.path.join(self.work, "unpacked")
        # The units the packaged ones lean on (targets, slices) come with systemd.
        shutil.copytree("/lib/systemd/system", os.path.join(tree, "lib/systemd/system"),
                        symlinks=True, dirs_exist_ok=True)
        units = [os.path.join(tree, f"lib/systemd/system/{u}.service") for u in UNITS]
        # Documentation= is checked too: each unit's manual page must be found in the tree.
        done = run(["systemd-analyze", "verify", f"--root={tree}", *units], check=False,
                   env={**os.environ, "MANPATH": os.path.join(tree, "usr/share/man")})
        expect(done.returncode == 0 and not done.stderr.strip(),
               f"systemd-analyze verify:\n{done.stdout}{done.stderr}")
        for unit in UNITS:
            done = run(["systemd-analyze", "security", "--offline=yes", f"--root={tree}",
                        "--no-pager", f"{unit}.service"], check=False)
            found = re.search(r"Overall exposure level for \S+: ([0-9.]+) (\w+)", done.stdout)
            expect(found, f"systemd-analyze security {unit}:\n{done.stdout}{done.stderr}")
            print(f"exposure of {unit}.service: {found.group(1)} {found.group(2)}")
            expect(found.group(2) in ("SAFE", "OK"),
                   f"{unit}.service is {found.group(2)} ({found.group(1)})")

    # The throw-away root

    def dpkg(self, *arguments):
        run(["dpkg", f"--root={self.root}", "--force-script-chrootless", "--force-depends",
             "--log=/dev/null", *arguments])

    def install(self, debs):
        self.dpkg("--install", *debs.values())

    def program_environment(self, home=None):
        """A user's environment for the installed programs: a home of the test's, no
        display, no class registry but the installation's."""
        home = home or os.path.join(self.work, "home")
        os.makedirs(home, exist_ok=True)
        env = {key: value for key, value in os.environ.items()
               if key not in ("DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM",
                              "GW_CLASS_REGISTRY", "XDG_CONFIG_HOME", "XDG_CACHE_HOME")}
        env.update(HOME=home, XDG_RUNTIME_DIR=os.path.join(home, "run"),
                   PATH=f"{self.root}/usr/bin:{os.environ.get('PATH', '/usr/bin:/bin')}")
        return env

    def check_installed_programs(self):
        env = self.program_environment()
        shipped = os.path.join(self.root, "etc/gridwarden/gwclient.ini")
        version = run(["gwclient", "-version"], env=env, cwd=self.work)
        expect(version.stdout.strip() == "Gridwarden Version 11.0.",
               f"gwclient -version printed {version.stdout!r}")
        own = os.path.join(env["HOME"], ".config/gridwarden/gwclient.ini")
        expect(os.path.isfile(own) and digest(own) == digest(shipped),
               "the user's settings were not made from the shipped ones")
        helped = run([os.path.join(self.root, "usr/lib/gridwarden/engine/gwserver"), "--help"],
                     env=env)
        expect("--scenario" in helped.stdout, f"gwserver --help printed {helped.stdout!r}")
        # By its bare name on PATH, through the link in usr/bin, from another folder.
        date = run(["datefmt", "dd-mmm-yy", "#36160"], env=env, cwd="/")
        expect(date.stdout == "31-Dec-98\n", f"datefmt printed {date.stdout!r}{date.stderr}")
        registry = open(os.path.join(self.root, "var/lib/gridwarden/classreg.ini")).read()
        for module in ("qxgauge32.so", "datefmt32.so"):
            expect(f"={self.root}/usr/lib/gridwarden/console/{module}" in registry,
                   f"{module} is not registered where it was installed:\n{registry}")
        gauge = os.path.join(self.work, "load.qxg")
        run(["gaugectl", "save", gauge, "GaugeType=2", "Value=42"], env=env)
        expect("Value=42" in run(["gaugectl", "dump", gauge], env=env).stdout,
               "the installed gauge control did not keep its value")

    def check_unwritable_user_folder(self):
        """A console whose settings folder cannot be made says so, runs, and leaves the
        shipped settings as they are."""
        home = os.path.join(self.work, "blocked-home")
        os.makedirs(home, exist_ok=True)
        with open(os.path.join(home, ".config"), "w") as blocker:
            blocker.write("a file where the settings folder would go\n")
        shipped = os.path.join(self.root, "etc/gridwarden/gwclient.ini")
        before = digest(shipped)
        done = run(["gwclient", "-version"], env=self.program_environment(home))
        expect(done.stdout.strip() == "Gridwarden Version 11.0.", f"printed {done.stdout!r}")
        expect("your settings cannot be kept" in done.stderr and "cannot be created" in done.stderr,
               f"no clear message: {done.stderr!r}")
        expect(digest(shipped) == before, "the shipped settings changed")

    # The daemons, as their units start them

    def unit(self, name):
        settings = {}
        with open(os.path.join(self.root, f"lib/systemd/system/{name}.service")) as f:
            for line in f:
                key, _, value = line.strip().partition("=")
                settings.setdefault(key, value)
        return settings

    def account(self, user):
        with open(os.path.join(self.root, "etc/passwd")) as f:
            for line in f:
                fields = line.split(":")
                if fields[0] == user:
                    return int(fields[2]), int(fields[3])
        raise Failure(f"the root has no user {user}")

    def start(self, name):
        """Starts a daemon with its unit's command line and user; waits for READY=1."""
        unit = self.unit(name)
        uid, gid = self.account(unit["User"])
        notify_path = os.path.join(self.work, f"notify-{name}")
        if os.path.exists(notify_path):
            os.unlink(notify_path)
        notify = socket.socket(socket.AF_UNIX, socket.SOCK_DGRAM)
        notify.bind(notify_path)
        os.chmod(notify_path, 0o777)
        log = open(os.path.join(self.work, f"{name}.log"), "w+")
        env = {"PATH": "/usr/bin:/bin", "NOTIFY_SOCKET": notify_path, "LANG": "C.UTF-8"}
        command = unit["ExecStart"].split()
        process = subprocess.Popen(
            ["setpriv", f"--reuid={uid}", f"--regid={gid}", "--clear-groups", "--",
             self.root + command[0], *command[1:]],
            stdin=subprocess.DEVNULL, stdout=log, stderr=subprocess.STDOUT, env=env)
        notify.settimeout(START_DEADLINE_S)
        try:
            message = notify.recv(4096).decode()
        except socket.timeout:
            process.kill()
            log.seek(0)
            raise Failure(f"{name} never said it was ready:\n{log.read()}")
        finally:
            notify.close()
        expect("READY=1" in message.split("\n"), f"{name} said {message!r}")
        log.seek(0)
        port = re.search(r"listening on [0-9.]+:(\d+)", log.read())
        expect(port, f"{name} was ready before it listened")
        return process, int(port.group(1)), log

    @staticmethod
    def stop(name, process, log):
        process.terminate()
        code = process.wait()
        log.seek(0)
        expect(code == 0, f"{name} ended with {code} on SIGTERM:\n{log.read()}")

    def set_keys(self, relative, section, keys):
        """An administrator's edit of a settings file of the root."""
        path = os.path.join(self.root, relative)
        lines = open(path).read().splitlines()
        start = lines.index(f"[{section}]") + 1
        for key, value in keys.items():
            at = next((i for i in range(start, len(lines))
                       if lines[i].startswith(f"{key}=") or lines[i].startswith("[")), None)
            if at is not None and lines[at].startswith(f"{key}="):
                lines[at] = f"{key}={value}"
            else:
                lines.insert(start, f"{key}={value}")
        with open(path, "w") as f:
            f.write("\n".join(lines) + "\n")

    def check_daemons(self):
        for name in ("portdesk", "netlogsvc"):
            self.set_keys(f"etc/gridwarden/{name}.ini", "Application", {"Port": "0"})
            process, _, log = self.start(name)
            self.stop(name, process, log)
        # No users, no log-in security: any console may store a schedule entry.
        self.set_keys("etc/gridwarden/gwserver.ini", "Application", {"Port": "0"})
        self.set_keys("etc/gridwarden/gwserver.ini", "Security", {"LoginSecurity": "0"})
        self.set_keys("etc/gridwarden/gwserver.ini", "Logging", {"HistoryDays": "2"})
        process, port, log = self.start("gwserver")
        try:
            reply = self.converse(port, "702,12/31/2030,03:00,1,Self Test", "702,")
            expect(reply.startswith("702,12/31/2030,03:00,1,Self Test"), f"702 answered {reply!r}")
        finally:
            self.stop("gwserver", process, log)
        engine = os.path.join(self.root, "var/lib/gridwarden/engine")
        uid, _ = self.account("gridwarden")
        working = os.path.join(engine, "gwserver.ini")
        expect(os.stat(working).st_uid == uid and os.stat(working).st_mode & 0o077 == 0,
               "the engine's copy of its settings is not its own")
        expect("Entry1=12/31/2030,03:00,1,Self Test" in open(working).read(),
               "the schedule entry was not stored")
        logs = tree_digests(os.path.join(self.root, "var/log/gridwarden"))
        expect(any(p.startswith("data/") for p in logs) and any(p.startswith("event/") for p in logs),
               f"no data and event logs: {sorted(logs)}")

    def converse(self, port, request, answer_code):
        """Registers as a console, sends one request and returns the first answer with
        the code given."""
        with socket.create_connection(("127.0.0.1", port), timeout=START_DEADLINE_S) as s:
            s.sendall(f"100,11,0,1,localhost,PKGTEST,0||{request}||".encode())
            received = b""
            while True:
                chunk = s.recv(65536)
                expect(chunk, f"the engine closed the connection after {received[-300:]!r}")
                received += chunk
                # The text after the last "||" is a message still arriving.
                for message in received.decode(errors="replace").split("||")[:-1]:
                    if message.startswith(answer_code):
                        s.sendall(b"103||")
                        return message

    def check_upgrade_keeps_settings_and_state(self):
        self.set_keys("etc/gridwarden/netlogsvc.ini", "Application", {"BlockBytes": "2000"})
        kept = {path: digest(os.path.join(self.root, path)) for path in
                ("etc/gridwarden/gwserver.ini", "etc/gridwarden/netlogsvc.ini",
                 "etc/gridwarden/portdesk.ini")}
        state = tree_digests(os.path.join(self.root, "var/lib/gridwarden/engine"))
        logs = tree_digests(os.path.join(self.root, "var/log/gridwarden"))
        newer = f"{self.version}+upgrade1"
        self.install(self.make(os.path.join(self.work, "deb-newer"), newer))
        status = run(["dpkg-query", f"--admindir={self.root}/var/lib/dpkg", "--show",
                      "--showformat=${Version} ${db:Status-Status}\n", ENGINE]).stdout
        expect(status.strip() == f"{newer} installed", f"after the upgrade: {status!r}")
        for path, before in kept.items():
            expect(digest(os.path.join(self.root, path)) == before, f"the upgrade changed {path}")
        expect(tree_digests(os.path.join(self.root, "var/lib/gridwarden/engine")) == state,
               "the upgrade changed what the engine stored")
        expect(tree_digests(os.path.join(self.root, "var/log/gridwarden")) == logs,
               "the upgrade changed the logs")
        process, port, log = self.start("gwserver")
        try:
            entry = self.converse(port, "700", "701,")
            expect(entry == "701,12/31/2030,03:00,1,Self Test", f"700 answered {entry!r}")
        finally:
            self.stop("gwserver", process, log)

    def check_purge(self):
        self.dpkg("--purge", CONSOLE, ENGINE)
        for gone in ("etc/gridwarden/gwserver.ini", "var/lib/gridwarden", "var/log/gridwarden",
                     "usr/lib/gridwarden"):
            expect(not os.path.exists(os.path.join(self.root, gone)), f"the purge left {gone}")


def prepare_root(root):
    for folder in ("var/lib/dpkg/info", "var/lib/dpkg/updates", "var/lib/dpkg/triggers",
                   "etc", "var/log"):
        os.makedirs(os.path.join(root, folder), exist_ok=True)
    for name in ("status", "available"):
        open(os.path.join(root, "var/lib/dpkg", name), "a").close()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", required=True)
    parser.add_argument("--source", required=True)
    parser.add_argument("--version", required=True)
    args = parser.parse_args()

    if not shutil.which("dpkg-deb"):
        print("skipped: dpkg-deb is not installed")
        return 77
    missing = [tool for tool in ("cpack", "lintian", "desktop-file-validate", "appstreamcli",
                                 "systemd-analyze", "man", "setpriv")
               if not shutil.which(tool)]
    if missing:
        print(f"missing tools (scripts/setup-deps.sh installs them): {' '.join(missing)}")
        return 1

    scratch = os.environ.get("GW_TEST_TMP") or tempfile.gettempdir()
    os.makedirs(scratch, exist_ok=True)
    work = tempfile.mkdtemp(prefix="packages-", dir=scratch)
    # The daemons run as the engine's user, who must reach the root's programs.
    os.chmod(work, 0o755)
    packages = Packages(os.path.abspath(args.build), os.path.abspath(args.source), args.version,
                        work)
    steps = [
        ("the packages are built", lambda: setattr(
            packages, "debs", packages.make(os.path.join(work, "deb")))),
        ("their files", packages.check_contents),
        ("their control fields and conffiles", packages.check_control),
        ("lintian finds nothing", packages.check_lintian),
        ("desktop entry, metainfo and manual pages validate", packages.check_desktop_files),
        ("gwserver(8) names every option", packages.check_manual_names_every_option),
        ("the units verify and are hardened", packages.check_units),
        ("they install into a throw-away root", lambda: (
            prepare_root(packages.root), packages.install(packages.debs))),
        ("the installed programs run", packages.check_installed_programs),
        ("a console without a writable settings folder", packages.check_unwritable_user_folder),
        ("the daemons run with their units' command lines and users", packages.check_daemons),
        ("an upgrade keeps settings and state", packages.check_upgrade_keeps_settings_and_state),
        ("a purge removes them", packages.check_purge),
    ]
    if os.geteuid() != 0:
        print("not root: the packages are checked but not installed")
        steps = steps[:7]
    failed = 0
    for title, step in steps:
        try:
            step()
            print(f"ok: {title}")
        except Failure as failure:
            failed += 1
            print(f"FAILED: {title}\n{failure}")
            if title in ("the packages are built", "they install into a throw-away root"):
                break
        sys.stdout.flush()
    if not failed:
        shutil.rmtree(work, ignore_errors=True)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
