"""Renderer events at the controller: the RenderingControl LastChange of
this product's renderer and of gmediarender reaches the application's
volume and mute callbacks with the values set, whoever set them."""

import os
import shlex
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "peers"))
import netharness as nh  # noqa: E402
import av_peers  # noqa: E402
from dmc_host import device_ups  # noqa: E402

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


if __name__ == "__main__":
    nh.main()
