"""The controller among real peers: minidlna, gerbera and rygel as servers
and gmediarender as a renderer, each in its own namespace on one link with
the stack (which also runs its own server and renderer, to be ignored).
Tracking, subscriptions, actions, heart-beat removal and bye-bye."""

import os
import re
import signal
import sys
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "peers"))
import netharness as nh  # noqa: E402
import av_peers  # noqa: E402
from dmc_host import action, device_downs, device_ups, second_ups  # noqa: E402

AVT = "urn:schemas-upnp-org:service:AVTransport:1"
CDS = "urn:schemas-upnp-org:service:ContentDirectory:1"
OWN_NAME = "StackUnderTest"


def full_log(host):
    with open(host.log_path, errors="replace") as f:
        return f.read()


def evented_devices(host):
    """Friendly names of the devices one of whose subscriptions got an event."""
    log = full_log(host)
    received = set(re.findall(r"Event received, SID (\S+),", log))
    names = set()
    for name, sid in re.findall(r"Subscription Succeed\. Device name: '([^']*)', SID (\S+)", log):
        if sid in received:
            names.add(name)
    return names


class ControllerAmongPeers(unittest.TestCase):
    def test_tracking_subscriptions_actions_heartbeat_and_byebye(self):
        with nh.Lab() as lab:
            stack_ns, mini_ns, gerbera_ns, rygel_ns, renderer_ns = lab.pair(5)
            minidlna = av_peers.start_minidlna(lab, mini_ns)
            av_peers.start_gerbera(lab, gerbera_ns)
            av_peers.start_rygel(lab, rygel_ns)
            renderer = av_peers.start_gmediarender(lab, renderer_ns)
            host = lab.host(stack_ns, "--option", "0", "--name", OWN_NAME, "--app-dir", lab.tmpdir("app"))
            peers = {av_peers.MINIDLNA_NAME: 0, av_peers.GERBERA_NAME: 0, av_peers.RYGEL_NAME: 0,
                     av_peers.RENDERER_NAME: 1}

            def all_up():
                names = {name for _, _, name, _, _ in device_ups(host)}
                if set(peers) <= names:
                    return True
                host.command("msearch")  # peers that started after our searches
                return False
            nh.wait_until(all_up, 60, interval=4, what="device-up of every peer")

            ups = device_ups(host)
            by_name = {name: (kind, dev_id) for kind, dev_id, name, _, _ in ups}
            for name, kind in peers.items():
                self.assertEqual(by_name[name][0], kind, name)
            # A device that was dropped (say, its subscription failed) may come
            # back with a new id, but never two device-ups while it is up.
            self.assertEqual(second_ups(host), [], "one device-up per device: %s" % ups)
            self.assertNotIn(OWN_NAME, by_name, "our own server and renderer are not peers")

            # minidlna 1.3.0 accepts the subscriptions but sends no NOTIFY to
            # anyone (minidlna_events tells why); the others' initial events come.
            subscribed = set(re.findall(r"Subscription Succeed\. Device name: '([^']*)'", full_log(host)))
            self.assertLessEqual(set(peers), subscribed)
            evented = set(peers) - {av_peers.MINIDLNA_NAME}
            try:
                nh.wait_until(lambda: evented <= evented_devices(host), 30,
                              what="an initial event from every peer")
            except TimeoutError:
                self.fail("events only from %s:\n%s" % (evented_devices(host), "\n".join(
                    l for l in full_log(host).splitlines() if "Subscri" in l or "Event received" in l)))

            code, outs = action(host, "action %d %s GetTransportInfo InstanceID=0"
                                % (by_name[av_peers.RENDERER_NAME][1], AVT))
            self.assertEqual(code, 0)
            self.assertIn(outs.get("CurrentTransportState"), ("STOPPED", "NO_MEDIA_PRESENT"), outs)
            code, outs = action(host, "action %d %s GetSearchCapabilities"
                                % (by_name[av_peers.MINIDLNA_NAME][1], CDS))
            self.assertEqual(code, 0)
            self.assertIn("SearchCaps", outs)
            unknown_id = max(dev_id for _, dev_id, _, _, _ in ups) + 1000
            self.assertEqual(action(host, "action %d %s GetSearchCapabilities" % (unknown_id, CDS))[0], 1)

            # A silent renderer is dropped after its fourth missed heart-beat.
            renderer_id = by_name[av_peers.RENDERER_NAME][1]
            stopped_at = time.monotonic()
            os.kill(renderer.pid, signal.SIGSTOP)
            try:
                nh.wait_until(lambda: renderer_id in device_downs(host), 80, what="heart-beat removal")
                elapsed = time.monotonic() - stopped_at
                self.assertGreaterEqual(elapsed, 15, "removed before four heart-beats could miss")
            finally:
                os.kill(renderer.pid, signal.SIGCONT)

            def back_with_new_id():
                again = [dev_id for _, dev_id, name, _, _ in device_ups(host)
                         if name == av_peers.RENDERER_NAME and dev_id != renderer_id]
                if again:
                    return again[0]
                host.command("msearch")
                return None
            new_id = nh.wait_until(back_with_new_id, 40, interval=4, what="renderer back after SIGCONT")
            self.assertGreater(new_id, renderer_id)

            # A server that says bye-bye is removed at once.
            mini_id = by_name[av_peers.MINIDLNA_NAME][1]
            said_byebye = time.monotonic()
            minidlna.send_signal(signal.SIGTERM)
            nh.wait_until(lambda: mini_id in device_downs(host), 10, what="bye-bye removal")
            self.assertLess(time.monotonic() - said_byebye, 10)
            self.assertEqual(device_downs(host).count(renderer_id), 1)


if __name__ == "__main__":
    nh.main()
