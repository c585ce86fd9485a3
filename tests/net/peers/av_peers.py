"""Real media servers and a renderer as peers of the controller's tests.

Each start function launches one peer inside a namespace of a netharness
Lab (never in the host namespace) and returns its Popen; the Lab ends it.
Friendly names are fixed so that tests can find the peers' device-up
callbacks: MINIDLNA_NAME, GERBERA_NAME, RYGEL_NAME, RENDERER_NAME.
"""

import os
import subprocess

MINIDLNA_NAME = "MiniPeer"
GERBERA_NAME = "gerbera"  # gerbera's default configuration names it so
RYGEL_NAME = "RygelPeer"
RENDERER_NAME = "RendPeer"

_DEVNULL = subprocess.DEVNULL


def _log(lab, name):
    return open(lab.tmpfile(name + ".log", ""), "w")


def start_minidlna(lab, ns, port=8200, fill=None, media=None, notify_interval=900, inotify=False):
    """fill(media_dir), when given, makes the shared tree before minidlna
    starts (it scans once at its start); media, when given, is shared as it
    stands. inotify: minidlna follows later changes of the tree (it watches
    once its first scan has ended). The Popen's log_path names its debug log."""
    base = lab.tmpdir("minidlna")
    if media is None:
        media = os.path.join(base, "media")
        os.makedirs(media)
    if fill:
        fill(media)
    conf = os.path.join(base, "minidlna.conf")
    with open(conf, "w") as f:
        f.write("network_interface=%s\nport=%d\nmedia_dir=%s\ndb_dir=%s\nlog_dir=%s\n"
                "friendly_name=%s\nuuid=4d696e69-444c-4e41-9d41-000000000001\ninotify=%s\n"
                "notify_interval=%d\n" % (ns.iface, port, media, base, base, MINIDLNA_NAME,
                                          "yes" if inotify else "no", notify_interval))
    log = _log(lab, "minidlna")
    proc = ns.popen(["minidlnad", "-d", "-f", conf, "-P", os.path.join(base, "minidlna.pid")],
                    stdin=_DEVNULL, stdout=log, stderr=subprocess.STDOUT)
    proc.log_path = log.name
    return proc


def start_gerbera(lab, ns, port=49494, media=None, home=None):
    """home: the directory of an earlier run (its database kept; the Popen's
    home names it), else a new one."""
    home = home or lab.tmpdir("gerbera")
    add = ["-a", media] if media else []
    proc = ns.popen(["gerbera", "-e", ns.iface, "-p", str(port), "-m", home, "-f", "cfg"] + add,
                    stdin=_DEVNULL, stdout=_log(lab, "gerbera"), stderr=subprocess.STDOUT)
    proc.home = home
    return proc


def start_rygel(lab, ns, port=49600, media=None):
    home = lab.tmpdir("rygel")
    config = os.path.join(home, "config")
    if media is None:
        media = os.path.join(home, "media")
        os.makedirs(media)
    os.makedirs(config)
    conf = os.path.join(config, "rygel.conf")
    disabled = "".join("[%s]\nenabled=false\n" % p for p in
                       ("Playbin", "Tracker", "Tracker3", "External", "GstLaunch", "LMS", "MPRIS", "Ruih"))
    with open(conf, "w") as f:
        f.write("[general]\ninterface=%s\nport=%d\nipv6=false\nenable-transcoding=false\nupnp-enabled=true\n"
                "[MediaExport]\nenabled=true\ntitle=%s\nuris=%s\n%s" % (ns.iface, port, RYGEL_NAME, media, disabled))
    env = ["env", "-i", "HOME=" + home, "XDG_CONFIG_HOME=" + config,
           "XDG_CACHE_HOME=" + os.path.join(home, "cache"), "XDG_DATA_HOME=" + os.path.join(home, "data"),
           "PATH=/usr/bin:/bin"]
    return ns.popen(env + ["rygel", "-c", conf], stdin=_DEVNULL, stdout=_log(lab, "rygel"),
                    stderr=subprocess.STDOUT)


def start_gmediarender(lab, ns, port=49500):
    """Run without a timeout wrapper, so that the Popen's pid is the
    renderer itself (tests stop and continue it)."""
    return ns.popen(["gmediarender", "-I", ns.iface, "-p", str(port), "-f", RENDERER_NAME,
                     "-u", "52656e64-6572-4e41-9d41-000000000002",
                     "--gstout-audiopipe=audioconvert ! audioresample ! fakesink sync=true",
                     "--gstout-videopipe=fakesink sync=true"],
                    stdin=_DEVNULL, stdout=_log(lab, "gmediarender"), stderr=subprocess.STDOUT)
