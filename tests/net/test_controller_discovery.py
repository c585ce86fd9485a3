"""The controller's discovery among devices that advertise and never answer
(they accept TCP and stay silent): a working renderer is still found in
seconds, and each silent address is asked for its description rarely."""

import json
import os
import subprocess
import sys
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "peers"))
import netharness as nh  # noqa: E402
from dmc_host import device_ups  # noqa: E402

SILENT = os.path.join(nh.PEERS_DIR, "silent_devices.py")
CRAFTED = os.path.join(nh.PEERS_DIR, "crafted_device.py")
SILENT_COUNT, SILENT_FIRST_PORT, PERIOD, RUN = 20, 50400, 2, 16


class SilentDevices(unittest.TestCase):
    def test_a_working_renderer_is_found_while_twenty_silent_devices_advertise(self):
        with nh.Lab() as lab:
            a, b = lab.pair()
            silent = b.popen([nh.PYTHON, SILENT, b.address, str(SILENT_FIRST_PORT), str(SILENT_COUNT), str(PERIOD),
                              str(RUN)], stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
            self.assertIn("ready", silent.stdout.readline())
            host = lab.host(a, "--mode", "4", "--app-dir", lab.tmpdir("app"))
            time.sleep(3)  # the silent ones have been seen and fetched from
            renderer = b.popen([nh.PYTHON, CRAFTED, b.address, "50100", "nobase"], stdin=subprocess.PIPE,
                               stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
            self.assertIn("ready", renderer.stdout.readline())
            started = time.monotonic()
            # Its alive went out at its start; the controller's next search
            # may be seconds away: ask for one as an application would.
            host.command("msearch")
            nh.wait_until(lambda: any(u[2] == "Crafted NoBase" for u in device_ups(host)), 10,
                          what="the working renderer's device-up")
            self.assertLess(time.monotonic() - started, 10)
            self.assertFalse([u for u in device_ups(host) if u[2] != "Crafted NoBase"], "no silent device is up")

            out, _ = silent.communicate(timeout=RUN + 10)
            accepted = json.loads(out.strip().splitlines()[-1])["accepted"]
            self.assertEqual(len(accepted), SILENT_COUNT)
            # Over the whole run: the first fetch and at most one retry after
            # the address's back-off, however often they advertised.
            self.assertTrue(all(n <= 2 for n in accepted.values()), accepted)
            self.assertTrue(any(n >= 1 for n in accepted.values()), "the silent devices were never asked")
            host.stop()


if __name__ == "__main__":
    nh.main()
