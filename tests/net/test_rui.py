"""The Remote UI module on a real network: a client device in one
namespace and a control point in another (two host programs), and GUPnP
peers that introspect the device, call every declared action and hear its
LastChange."""

import json
import os
import re
import signal
import sys
import time
import unittest
import xml.etree.ElementTree as ET

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import netharness as nh  # noqa: E402

RENDERER_PEER = os.path.join(nh.PEERS_DIR, "renderer_peer.py")
RUI_PEER = os.path.join(nh.PEERS_DIR, "rui_peer.py")
SID = "urn:upnp-org:serviceId:"


def fields(line):
    """The words of a CB or result line, quoted texts unquoted."""
    return [w[1:-1].replace('\\"', '"') if w.startswith('"') else w
            for w in re.findall(r'"(?:[^"\\]|\\.)*"|\S+', line)]


class DeviceAndControlPoint(unittest.TestCase):
    def test_discovery_profiles_connect_keys_text_and_heart_beat(self):
        with nh.Lab() as lab:
            a, b = lab.pair()
            device = lab.host(a, "--rui", "2")
            cp = lab.host(b, "--rui", "1")
            up = fields(cp.wait_line(r"^CB RUICCP_DEVICE_UP ", timeout=20))
            rcu_up = fields(cp.wait_line(r"^CB RCUCP_DEVICE_UP ", timeout=5))
            device_id = up[2]
            self.assertEqual(rcu_up[2], device_id)
            self.assertEqual(up[4], a.address, "the answering device's address")
            self.assertEqual(len(cp.callbacks("RUICCP_DEVICE_UP")), 1)

            # Profiles: the fixed piece, then the application's.
            mark = cp.mark()
            self.assertEqual(cp.command("ruicp-profile %s" % device_id), 0)
            self.assertEqual(fields(cp.wait_line(r"^PROFILE ", start=mark))[1:],
                             ["WFD-RUI", "2.1", "640", "480", "JPEG&PNG", "1", "1"])
            self.assertEqual(device.command("rui-profile-add TV 1.0 1280 720 1 0 PNG"), 0)
            self.assertEqual(device.command("rui-profile-add HD 2.0 1920 1080 0 1 JPEG"), 0)
            mark = cp.mark()
            self.assertEqual(cp.command("ruicp-profile %s 1" % device_id), 0)
            time.sleep(0.2)
            profiles = [fields(l)[1:] for l in cp.lines[mark:] if l.startswith("PROFILE ")]
            self.assertEqual(profiles, [["TV", "1.0", "1280", "720", "PNG", "1", "0"],
                                        ["HD", "2.0", "1920", "1080", "JPEG", "0", "1"]])
            self.assertEqual(cp.command("ruicp-profile %s 2" % device_id), 1, "no such selector")

            # Connect and DisConnect reach the device's application, which decides.
            self.assertEqual(cp.command("ruicp-connect %s session-1" % device_id), 0)
            self.assertEqual(fields(device.wait_line(r"^CB RUIC_CONNECT "))[2:], ["session-1", "0"])
            self.assertEqual(device.command("rui-connect-result 706"), 0)
            self.assertEqual(cp.command("ruicp-connect %s session-2" % device_id), 706)
            self.assertEqual(cp.command("ruicp-disconnect %s session-1" % device_id), 0)
            device.wait_line(r'^CB RUIC_DISCONNECT "session-1"')

            # Keys and text in both modes.
            self.assertEqual(cp.command("rcucp-key %s KEY_OK" % device_id), 0)
            device.wait_line(r'^CB RCUC_KEY 0 "KEY_OK"')
            mark = cp.mark()
            self.assertEqual(cp.command("rcucp-text %s 1 hello" % device_id), 0)
            self.assertEqual(cp.command("rcucp-text %s 0 world" % device_id), 0)
            device.wait_line(r'^CB RCUC_TEXT 0 0 "world"')
            # Text that SendTextEvent stored goes out with the next 180 ms run.
            texts = lambda: [fields(l)[4] for l in cp.lines[mark:] if l.startswith("CB RCUCP_TEXT ")]
            nh.wait_until(lambda: "helloworld" in texts(), 3, what="the joined text evented")
            mark = cp.mark()
            self.assertEqual(cp.command("rcucp-get-text %s" % device_id), 0)
            self.assertEqual(fields(cp.wait_line(r"^REMOTE-TEXT ", start=mark))[1], "helloworld")

            # The device's own changes reach the control point at once.
            mark = cp.mark()
            started = time.monotonic()
            self.assertEqual(device.command("rui-cursor 5"), 0)
            line = cp.wait_line(r"^CB RCUCP_CURSOR ", start=mark, timeout=3)
            self.assertLess(time.monotonic() - started, 1.0)
            self.assertEqual(fields(line)[2:], [device_id, "0", "1"])
            self.assertEqual(device.command("rui-text typed   "), 0)
            cp.wait_line(r'^CB RCUCP_TEXT %s 0 "typed"' % device_id, start=mark, timeout=3)
            mark = cp.mark()
            self.assertEqual(cp.command("rcucp-get-cursor %s" % device_id), 0)
            self.assertEqual(fields(cp.wait_line(r"^REMOTE-CURSOR ", start=mark))[1], "1")

            # A device that stops answering is dropped after the heart-beat's
            # misses (RCU first), and found again once it answers.
            os.kill(device.proc.pid, signal.SIGSTOP)
            try:
                down = cp.wait_line(r"^CB RCUCP_DEVICE_DOWN ", timeout=45)
                self.assertEqual(fields(down)[2], device_id)
                cp.wait_line(r"^CB RUICCP_DEVICE_DOWN %s" % device_id, timeout=5)
                downs = [l.split()[1] for l in cp.callbacks() if "DEVICE_DOWN" in l]
                self.assertEqual(downs, ["RCUCP_DEVICE_DOWN", "RUICCP_DEVICE_DOWN"])
            finally:
                os.kill(device.proc.pid, signal.SIGCONT)
            mark = cp.mark()
            self.assertEqual(cp.command("ruicp-refresh"), 0)
            again = fields(cp.wait_line(r"^CB RUICCP_DEVICE_UP ", start=mark, timeout=20))
            self.assertNotEqual(again[2], device_id, "a returning device gets a new id")
            self.assertEqual(device.stop(), 0)
            self.assertEqual(cp.stop(), 0)


class DeviceUnderGupnp(unittest.TestCase):
    def test_every_declared_action_can_be_called_as_described(self):
        values = {
            SID + "RemoteUIClient": {
                "Connect": {"RequestedConnections": "c1"},
                "DisConnect": {"RequestedConnections": "c1"},
                "GetDeviceProfile": {},
            },
            SID + "RUIRCUClient": {
                "GetDeviceProfile": {},
                "SendKeyEvent": {"InstanceID": "0", "KeyValue": "KEY_UP"},
                "SendTextEvent": {"InstanceID": "0", "SendType": "RCU_TEXT_SEND_TYPE_APPEND", "TextValue": "x"},
                "GetTextValue": {"InstanceID": "0"},
                "GetCursorStatus": {"InstanceID": "0"},
            },
        }
        with nh.Lab() as lab:
            a, b = lab.pair()
            host = lab.host(a, "--rui", "2")
            out = b.python(open(RENDERER_PEER).read(), "described", b.iface, json.dumps(values), 20, timeout=60)
            for sid, actions in values.items():
                self.assertIn(sid, out, "no answers from " + sid)
                for action, given in actions.items():
                    result = out[sid][action]
                    self.assertNotIn("error", result, "%s %s" % (action, result))
                    self.assertEqual(result["declared"], list(given), action)
            calls = [l.split()[1] for l in host.callbacks()]
            for slot in ("RUIC_CONNECT", "RUIC_DISCONNECT", "RCUC_KEY", "RCUC_TEXT"):
                self.assertIn(slot, calls)
            host.stop()

    def test_a_gupnp_subscriber_hears_lastchange(self):
        text = 'a <b> & "c"'
        with nh.Lab() as lab:
            a, b = lab.pair()
            lab.host(a, "--rui", "2")
            out = b.python(open(RUI_PEER).read(), "listen", b.iface, 20, text, timeout=60)
            self.assertTrue(out["found"], "no RUIRCUClient found")
            self.assertIsNone(out["error"])

            def variables(value):
                root = ET.fromstring(value.strip())
                instance = next(el for el in root if el.tag.endswith("InstanceID"))
                return {el.tag.split("}")[-1]: el.get("val") for el in instance}

            events = [(e["t"], variables(e["value"])) for e in out["events"]]
            self.assertEqual(events[0][1], {"CursorState": "0", "Text": "&nbsp"})
            changed = [(t, v) for t, v in events[1:] if v.get("Text") == text]
            self.assertEqual(len(changed), 1, events)
            self.assertEqual(changed[0][1], {"Text": text}, "only the changed variable")
            self.assertLess(changed[0][0] - out["sent"], 1.0)


class NameChange(unittest.TestCase):
    def test_a_new_name_is_registered_and_found(self):
        device_type = "urn:schemas-upnp-org:device:RemoteUIClientDevice:1"
        with nh.Lab() as lab:
            a, b = lab.pair()
            host = lab.host(a, "--rui", "2")
            for name in ("Living Room <1>", "Kitchen"):
                self.assertEqual(host.command("rui-name " + name), 0)
                answers = nh.msearch(b, device_type, seconds=2.0)
                self.assertEqual(len({h["USN"] for h in answers}), 1, answers)
                status, _, body = b.curl(answers[0]["LOCATION"])
                self.assertEqual(status, 200)
                root = ET.fromstring(body)
                ns = "{urn:schemas-upnp-org:device-1-0}"
                self.assertEqual(root.find(ns + "device/" + ns + "friendlyName").text, name)
            self.assertEqual(host.command("rui-stop"), 0)
            self.assertEqual(nh.msearch(b, device_type, seconds=2.0), [])
            self.assertEqual(host.command("roles"), 0)
            host.stop()


if __name__ == "__main__":
    nh.main()
