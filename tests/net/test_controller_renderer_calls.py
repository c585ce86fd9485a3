"""The controller's typed calls to renderers on a real network: this
product's renderer (whose host prints what reaches its player) and
gmediarender, each in its own namespace beside the controller's host."""

import os
import shlex
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "peers"))
import netharness as nh  # noqa: E402
import av_peers  # noqa: E402
from dmc_host import device_ups  # noqa: E402

OWN_RENDERER = "RendererUnderTest"
MASTER = 6
META = ('<DIDL-Lite xmlns="urn:schemas-upnp-org:metadata-1-0/DIDL-Lite/" '
        'xmlns:dc="http://purl.org/dc/elements/1.1/" xmlns:upnp="urn:schemas-upnp-org:metadata-1-0/upnp/">'
        '<item id="7" parentID="0" restricted="1"><dc:title>A &amp; B</dc:title>'
        '<upnp:class>object.item.audioItem.musicTrack</upnp:class>'
        '<res protocolInfo="http-get:*:audio/mpeg:*">http://169.254.100.9/a.mp3</res></item></DIDL-Lite>')


def out(host, command, call):
    """(result code, the words of its DMC-OUT line or None)."""
    mark = host.mark()
    code = host.command(command)
    for line in host.lines[mark:]:
        if line.startswith("DMC-OUT %s " % call):
            return code, shlex.split(line)[2:]
    return code, None


class RendererCalls(unittest.TestCase):
    def test_calls_reach_both_renderers_and_answer_their_values(self):
        with nh.Lab() as lab:
            ctl_ns, dmr_ns, gmr_ns = lab.pair(3)
            renderer = lab.host(dmr_ns, "--mode", "1", "--mode", "2", "--name", OWN_RENDERER,
                                "--app-dir", lab.tmpdir("app"))
            av_peers.start_gmediarender(lab, gmr_ns)
            ctl = lab.host(ctl_ns, "--mode", "4", "--app-dir", lab.tmpdir("ctl"))

            def ids():
                found = {(kind, name): dev_id for kind, dev_id, name, _, _ in device_ups(ctl)}
                if {(1, OWN_RENDERER), (1, av_peers.RENDERER_NAME), (0, OWN_RENDERER)} <= set(found):
                    return found
                ctl.command("msearch")
                return None
            found = nh.wait_until(ids, 40, interval=3, what="both renderers and our server up")
            own, gmr, server = found[(1, OWN_RENDERER)], found[(1, av_peers.RENDERER_NAME)], found[(0, OWN_RENDERER)]

            def reached(slot, *words):
                # The renderer's host prints the call on its own, a moment
                # after the controller's command has its answer.
                lines = nh.wait_until(lambda: [shlex.split(l)[2:] for l in renderer.callbacks(slot)], 5,
                                      what="%s at the player" % slot)
                for w in words:
                    self.assertIn(w, lines[-1], "%s: %s" % (slot, lines[-1]))

            uri = "http://169.254.100.9/a.mp3?x=1&y=2"
            self.assertEqual(ctl.command("dmc-seturi %d %s %s" % (own, uri, META)), 0)
            reached("DMR_SET_MEDIA_URI", uri, META)
            self.assertEqual(ctl.command("dmc-play %d" % own), 0)
            reached("DMR_PLAY")
            self.assertEqual(out(ctl, "dmc-transport %d" % own, "transport"), (0, ["1", "0", "1"]))
            self.assertEqual(ctl.command("dmc-seek %d 2 0 0:00:30" % own), 0)
            reached("DMR_SEEK")
            code, position = out(ctl, "dmc-position %d" % own, "position")
            self.assertEqual(code, 0)
            self.assertEqual(position[0:3], ["1", "0:10:00", uri])
            self.assertEqual(position[-1], META)
            self.assertEqual(ctl.command("dmc-pause %d" % own), 0)
            self.assertEqual(out(ctl, "dmc-transport %d" % own, "transport")[1][0], "2")

            self.assertEqual(ctl.command("dmc-rotation %d 90" % own), 0)
            reached("DMR_SET_ROTATION", "90")
            self.assertEqual(ctl.command("dmc-pan %d 0.5 -1.25" % own), 0)
            reached("DMR_SET_IMAGE_XY_PAN")
            pan = [shlex.split(l) for l in renderer.callbacks("DMR_SET_IMAGE_XY_PAN")][-1]
            self.assertEqual([float(v) for v in pan[-2:]], [0.5, -1.25])
            self.assertEqual(ctl.command("dmc-scale %d 2" % own), 0)
            reached("DMR_SET_IMAGE_SCALE")
            self.assertEqual(ctl.command("dmc-key %d KEY_OK" % own), 0)
            reached("DMR_SET_REMOTE_KEY", "KEY_OK")
            self.assertEqual(ctl.command("dmc-volume-set %d %d 30" % (own, MASTER)), 0)
            reached("DMR_SET_VOLUME", "30")
            self.assertEqual(ctl.command("dmc-mute-set %d %d 5" % (own, MASTER)), 0)
            reached("DMR_SET_MUTE", "1")
            self.assertEqual(renderer.command("dmr-korvex KX-42"), 0)
            self.assertEqual(out(ctl, "dmc-korvex %d" % own, "korvex"), (0, ["KX-42"]))
            code, protocol = out(ctl, "dmc-protocol %d" % own, "protocol")
            self.assertEqual(code, 0)
            self.assertEqual(protocol[0], "", "a renderer sources nothing")
            self.assertIn("http-get:*:audio/mpeg", protocol[1])
            code, features = out(ctl, "dmc-features %d" % server, "features")
            self.assertEqual((code, features), (0, ["TUNER", "EPG"]))
            self.assertEqual(ctl.command("dmc-stop %d" % own), 0)
            reached("DMR_STOP")

            # Checks made before anything is sent.
            calls_before = len(renderer.callbacks())
            self.assertEqual(ctl.command("dmc-seek %d 7 0 0:00:01" % own), 1, "a unit without a text")
            self.assertEqual(ctl.command("dmc-seek %d 2 4 0:00:01" % own), 1000, "an unknown data type")
            self.assertEqual(ctl.command("dmc-seek %d 2 0 %s" % (own, "9" * 100)), 1, "a target that does not fit")
            self.assertEqual(ctl.command("dmc-volume-set %d 14 5" % own), 1, "no such channel")
            self.assertEqual(len(renderer.callbacks()), calls_before)
            self.assertNotIn(ctl.command("dmc-seek %d 2 0 %s" % (own, "9" * 99)), (1, 1000), "99 characters go out")
            self.assertEqual(ctl.command("dmc-play 999999"), -1, "no such device")
            self.assertEqual(ctl.command("dmc-stop 999999"), 1)

            # gmediarender.
            self.assertEqual(ctl.command("dmc-seturi %d %s %s" % (gmr, "http://169.254.100.9/none.mp3", META)), 0)
            self.assertEqual(ctl.command("dmc-play %d" % gmr), 0)
            nh.wait_until(lambda: out(ctl, "dmc-transport %d" % gmr, "transport")[1][0] == "1", 10,
                          what="gmediarender playing")
            self.assertEqual(ctl.command("dmc-volume-set %d %d 30" % (gmr, MASTER)), 0)
            self.assertEqual(out(ctl, "dmc-volume %d %d" % (gmr, MASTER), "volume"), (0, ["30"]))
            self.assertEqual(ctl.command("dmc-mute-set %d %d 5" % (gmr, MASTER)), 0)
            self.assertEqual(out(ctl, "dmc-mute %d %d" % (gmr, MASTER), "mute"), (0, ["1"]))
            self.assertEqual(ctl.command("dmc-stop %d" % gmr), 0)
            nh.wait_until(lambda: out(ctl, "dmc-transport %d" % gmr, "transport")[1][0] == "0", 10,
                          what="gmediarender stopped")
            code, protocol = out(ctl, "dmc-protocol %d" % gmr, "protocol")
            self.assertEqual(code, 0)
            self.assertIn("http-get", protocol[1])


if __name__ == "__main__":
    nh.main()
