"""Events at the controller: the RenderingControl LastChange of this
product's renderer and of gmediarender reaches the application's volume
and mute callbacks with the values set, whoever set them; minidlna's
SystemUpdateID events reach the application and restart the walk of its
tree, whose new pages hold the file just added (minidlna_events tells why
the tests send the NOTIFY minidlna builds)."""

import os
import re
import shlex
import shutil
import sys
import unittest
import xml.etree.ElementTree as ET

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "peers"))
import netharness as nh  # noqa: E402
import av_peers  # noqa: E402
import minidlna_events  # noqa: E402
from dmc_host import device_ups  # noqa: E402
from test_controller_browse import strict_walk  # noqa: E402

OWN_RENDERER = "EventedRenderer"
MASTER = 6


class RendererEvents(unittest.TestCase):
    def test_volume_and_mute_events_reach_the_callbacks(self):
        with nh.Lab() as lab:
            ctl_ns, dmr_ns, gmr_ns = lab.pair(3)
            lab.host(dmr_ns, "--mode", "2", "--name", OWN_RENDERER, "--app-dir", lab.tmpdir("app"))
            av_peers.start_gmediarender(lab, gmr_ns)
            ctl = lab.host(ctl_ns, "--mode", "4", "--app-dir", lab.tmpdir("ctl"))

            def ids():
                found = {name: dev_id for kind, dev_id, name, _, _ in device_ups(ctl) if kind == 1}
                if {OWN_RENDERER, av_peers.RENDERER_NAME} <= set(found):
                    return found
                ctl.command("msearch")
                return None
            found = nh.wait_until(ids, 40, interval=3, what="both renderers up")

            def evented(slot, dev_id, value, start):
                for line in ctl.callbacks()[start:]:
                    w = shlex.split(line)
                    if w[1] == slot and w[2:] == [str(dev_id), "0", str(MASTER), str(value)]:
                        return True
                return False

            for name in (OWN_RENDERER, av_peers.RENDERER_NAME):
                dev_id = found[name]
                for volume in (23, 57):
                    mark = len(ctl.callbacks())
                    self.assertEqual(ctl.command("dmc-volume-set %d %d %d" % (dev_id, MASTER, volume)), 0, name)
                    nh.wait_until(lambda: evented("DLNA_DMC_VOLUME_IND", dev_id, volume, mark), 15,
                                  what="%s's volume %d evented" % (name, volume))
                for mute in (1, 0):
                    mark = len(ctl.callbacks())
                    self.assertEqual(ctl.command("dmc-mute-set %d %d %d" % (dev_id, MASTER, mute)), 0, name)
                    nh.wait_until(lambda: evented("DLNA_DMC_MUTE_IND", dev_id, mute, mark), 15,
                                  what="%s's mute %d evented" % (name, mute))


def tone(ns, path, title):
    """A one-second mp3 with that title tag, made aside and moved to path
    whole (minidlna reads a file on its move into the watched tree)."""
    made = ns.lab.tmpfile("tone.mp3", "")
    res = ns.run(["ffmpeg", "-loglevel", "error", "-y", "-f", "lavfi", "-i", "sine=frequency=440:duration=1",
                  "-metadata", "title=" + title, "-f", "mp3", made], timeout=60)
    if res.returncode != 0:
        raise AssertionError("ffmpeg: %s" % res.stderr)
    shutil.move(made, path)


def system_update_ids(host, dev_id, start):
    """SystemUpdateID values of the device's peer-event callbacks after start."""
    out = []
    for line in host.lines[start:]:
        if line.startswith("CB DLNA_DMC_PEER_EVENT_IND "):
            w = shlex.split(line)
            if int(w[2]) == dev_id:
                out += [int(v) for v in re.findall(r"<(?:\w+:)?SystemUpdateID>(\d+)<", w[3])]
    return out


def walk_after(host, dev_id, start):
    """{object id: title} of the first whole walk of the device that
    starts after start, or None while there is none."""
    objects, walking = None, False
    for line in host.lines[start:]:
        if not line.startswith("CB DLNA_BROWSE_RESULT "):
            continue
        w = shlex.split(line)
        if int(w[2]) != dev_id:
            continue
        if int(w[3]):
            objects, walking = {}, True
        if not walking:
            continue
        for el in ET.fromstring(w[5]):
            title = el.find("{http://purl.org/dc/elements/1.1/}title")
            objects[el.get("id")] = title.text if title is not None else None
        if int(w[4]):
            return objects
    return None


class ServerEvents(unittest.TestCase):
    def test_minidlna_events_reach_the_application_and_restart_its_walk(self):
        with nh.Lab() as lab:
            ctl_ns, mini_ns = lab.pair()
            media = lab.tmpdir("media")
            tone(ctl_ns, os.path.join(media, "first.mp3"), "First Tone")
            minidlna = av_peers.start_minidlna(lab, mini_ns, media=media, inotify=True)
            minidlna_events.wait_watching(minidlna, media)
            host = lab.host(ctl_ns, "--mode", "4", "--app-dir", lab.tmpdir("app"))

            def minidlna_up():
                for kind, dev_id, name, udn, _ in device_ups(host):
                    if kind == 0 and name == av_peers.MINIDLNA_NAME:
                        return dev_id, udn
                host.command("msearch")
                return None
            dev_id, udn = nh.wait_until(minidlna_up, 40, interval=3, what="minidlna up")
            sub = nh.wait_until(lambda: minidlna_events.subscription(minidlna, "/evt/ContentDir"), 20,
                                what="the ContentDirectory subscription")

            # The initial event, then one after a file was added: each reaches
            # the application and starts a walk from the root.
            initial = minidlna_events.system_update_id(mini_ns)
            mark = host.mark()
            self.assertEqual(minidlna_events.send_event(mini_ns, sub, 0, initial), 200)
            nh.wait_until(lambda: initial in system_update_ids(host, dev_id, mark), 15, what="the initial event")
            walk = nh.wait_until(lambda: walk_after(host, dev_id, mark), 30, what="a walk after the initial event")
            self.assertIn("First Tone", walk.values())

            tone(ctl_ns, os.path.join(media, "added.mp3"), "Added Tone")
            changed = minidlna_events.wait_for_change(mini_ns, initial, present=["Added Tone"])
            mark = host.mark()
            self.assertEqual(minidlna_events.send_event(mini_ns, sub, 1, changed), 200)
            nh.wait_until(lambda: changed in system_update_ids(host, dev_id, mark), 15, what="the change event")
            walk = nh.wait_until(lambda: walk_after(host, dev_id, mark), 30, what="a walk after the change")
            self.assertLessEqual({"First Tone", "Added Tone"}, set(walk.values()))
            self.assertEqual(sorted(walk), strict_walk(mini_ns, udn))


if __name__ == "__main__":
    nh.main()
