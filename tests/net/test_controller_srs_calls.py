"""The controller's ScheduledRecording calls against this product's server
in another namespace, whose host answers the recording slots: each call's
arguments arrive decoded at the server's host and its answers at the
controller's host."""

import os
import shlex
import sys
import unittest
import xml.etree.ElementTree as ET

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "peers"))
import netharness as nh  # noqa: E402
from dmc_host import device_ups  # noqa: E402

OWN = "RecorderUnderTest"
SRS_NS = "{urn:schemas-upnp-org:av:srs}"


def out(host, command, call):
    mark = host.mark()
    code = host.command(command)
    for line in host.lines[mark:]:
        if line.startswith("DMC-OUT %s " % call):
            # The host writes line breaks inside texts as \r and \n.
            return code, [w.replace("\\r", "\r").replace("\\n", "\n") for w in shlex.split(line)[2:]]
    return code, None


class ScheduleCalls(unittest.TestCase):
    def test_every_call_reaches_the_servers_host_and_brings_its_answer(self):
        with nh.Lab() as lab:
            ctl_ns, srv_ns = lab.pair()
            server = lab.host(srv_ns, "--mode", "1", "--name", OWN, "--app-dir", lab.tmpdir("app"))
            ctl = lab.host(ctl_ns, "--mode", "4", "--app-dir", lab.tmpdir("ctl"))

            def found():
                ups = [dev_id for kind, dev_id, name, _, _ in device_ups(ctl) if kind == 0 and name == OWN]
                if ups:
                    return ups[0]
                ctl.command("msearch")
                return None
            dev = nh.wait_until(found, 40, interval=3, what="our server up")

            def arrived(slot):
                return shlex.split(server.wait_line(r"^CB %s " % slot, timeout=5, start=mark))[2:]

            mark = server.mark()
            code, created = out(ctl, "dmc-srs-create %d 0 News&<Weather> 1 12 2026-12-29T20:00:00 P00:30:00" % dev,
                                "srs-create")
            self.assertEqual(code, 0)
            self.assertEqual(arrived("DMS_CREATE_SCHEDULE_RECORD"),
                             ["0", "News&<Weather>", "1", "12", "2026-12-29T20:00:00", "P00:30:00"])
            self.assertTrue(created[0])
            mark = server.mark()
            self.assertEqual(out(ctl, "dmc-srs-create %d 1 Match 4321" % dev, "srs-create")[0], 0)
            self.assertEqual(arrived("DMS_CREATE_SCHEDULE_RECORD"), ["1", "Match", "4321"])
            mark = server.mark()
            self.assertEqual(out(ctl, "dmc-srs-create %d 2 series:7" % dev, "srs-create")[0], 0)
            self.assertEqual(arrived("DMS_CREATE_SCHEDULE_RECORD"), ["2", "series:7"])
            self.assertEqual(ctl.command("dmc-srs-create %d 3 x" % dev), 1000, "no such kind")

            code, browsed = out(ctl, "dmc-srs-browse %d" % dev, "srs-browse")
            self.assertEqual(code, 0)
            items = ET.fromstring(browsed[2]).findall(SRS_NS + "item")
            self.assertEqual(browsed[0], str(len(items)))
            self.assertEqual([i.findtext(SRS_NS + "title") for i in items], ["News&<Weather>", "Match"])

            self.assertEqual(out(ctl, "dmc-srs-caps %d" % dev, "srs-caps"), (0, ["0", "77", "-1"]),
                             "AllowPVR 0 leaves the record as it was")
            self.assertEqual(server.command("dms-record-caps 1 2 3.5"), 0)
            self.assertEqual(out(ctl, "dmc-srs-caps %d" % dev, "srs-caps"), (0, ["1", "2", "3.5"]))
            self.assertEqual(server.command("dms-disk-space 1 500.25 20"), 0)
            self.assertEqual(out(ctl, "dmc-srs-disk %d" % dev, "srs-disk"), (0, ["1", "500.25", "20"]))

            for command, slot in (("dmc-srs-enable", "DMS_ENABLE_SCHEDULE_RECORD"),
                                  ("dmc-srs-disable", "DMS_DISABLE_SCHEDULE_RECORD")):
                mark = server.mark()
                self.assertEqual(ctl.command("%s %d %s" % (command, dev, created[0])), 0)
                self.assertEqual(arrived(slot), [created[0]])
            mark = server.mark()
            self.assertEqual(ctl.command("dmc-srs-delete %d %s" % (dev, created[0])), 0)
            self.assertEqual(arrived("DMS_DELETE_SCHEDULE_RECORD")[0], "0")
            mark = server.mark()
            self.assertEqual(ctl.command("dmc-srs-delete-by %d 1,3 movies" % dev), 0)
            self.assertEqual(arrived("DMS_DELETE_SCHEDULE_RECORD"), ["1", "1,3", "movies"])
            self.assertEqual(ctl.command("dmc-srs-delete-by %d %s -" % (dev, ",".join(["1"] * 11))), 1000)
            self.assertEqual(ctl.command("dmc-srs-delete-by %d 10 -" % dev), 1000)
            self.assertEqual(ctl.command("dmc-srs-enable %d" % dev), 1000, "no schedule id")


if __name__ == "__main__":
    nh.main()
