"""The media renderer on a real network: a GUPnP control point drives the
transport and reads its LastChange events, raw GENA subscribers measure
the 180 ms moderation of the events, and curl checks the error answers."""

import json
import os
import sys
import unittest
import xml.etree.ElementTree as ET

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import netharness as nh  # noqa: E402

PEER = os.path.join(nh.PEERS_DIR, "renderer_peer.py")
AVT = ("/upnp/service/AVTransport/Control", "urn:schemas-upnp-org:service:AVTransport:1")
RCS = ("/upnp/service/RenderingControl/Control", "urn:schemas-upnp-org:service:RenderingControl:1")
CMS = ("/upnp/service/RendererConnectionManager/Control", "urn:schemas-upnp-org:service:ConnectionManager:1")
KEY = ("/upnp/service/X-DVQ_RemoteControl/Control", "urn:schemas-upnp-org:service:X-DVQ_RemoteControl:1")
EVENT_NS = "{urn:schemas-upnp-org:event-1-0}"

# DIDL-Lite whose text and attributes hold every character that XML escapes.
METADATA = ('<DIDL-Lite xmlns="urn:schemas-upnp-org:metadata-1-0/DIDL-Lite/" '
            'xmlns:dc="http://purl.org/dc/elements/1.1/" '
            'xmlns:upnp="urn:schemas-upnp-org:metadata-1-0/upnp/">'
            '<item id="1&amp;2" parentID="0" restricted="1"><dc:title>Tom &amp; "Jerry" &lt;3 \'live\'</dc:title>'
            '<upnp:class>object.item.videoItem</upnp:class>'
            '<res protocolInfo="http-get:*:video/mp4:*">http://169.254.100.9/a?x=1&amp;y=2</res>'
            '</item></DIDL-Lite>')


def event_variables(lastchange):
    """[(name, attributes)] of the InstanceID element of a LastChange text."""
    root = ET.fromstring(lastchange.strip())
    instance = next(el for el in root if el.tag.endswith("InstanceID"))
    return [(el.tag.split("}")[-1], dict(el.attrib)) for el in instance]


def notify_properties(body):
    """{property name: text} of a NOTIFY body (a GENA property set)."""
    root = ET.fromstring(body)
    out = {}
    for prop in root.findall(EVENT_NS + "property"):
        for el in prop:
            out[el.tag.split("}")[-1]] = el.text or ""
    return out


def value(variables, name):
    for n, attrs in variables:
        if n == name:
            return attrs.get("val")
    return None


class RendererWithGupnp(unittest.TestCase):
    def test_control_point_drives_the_transport_and_reads_its_events(self):
        with nh.Lab() as lab:
            a, b = lab.pair()
            host = lab.host(a, "--mode", "2")
            out = b.python(open(PEER).read(), "drive", b.iface, METADATA, 25, timeout=60)
            self.assertTrue(out["found"], "no AVTransport found")
            results = {r["action"]: r for r in out["results"]}
            for name, r in results.items():
                self.assertNotIn("error", r, name)
            position = results["GetPositionInfo"]["out"]
            self.assertEqual(position["Track"], "1")
            self.assertEqual(position["TrackURI"], out["uri"])
            self.assertEqual(position["TrackMetaData"], METADATA)
            # the host program's simulated player plays ten-minute tracks
            self.assertEqual(position["TrackDuration"], "0:10:00")
            calls = [line.split()[1] for line in host.callbacks()]
            for slot in ("DMR_SET_MEDIA_URI", "DMR_PLAY", "DMR_GET_POSITION_INFO", "DMR_PAUSE", "DMR_SEEK",
                         "DMR_STOP"):
                self.assertIn(slot, calls)
            media = results["GetMediaInfo"]["out"]
            self.assertEqual(media["CurrentURI"], out["uri"])
            self.assertEqual(media["CurrentURIMetaData"], METADATA)
            self.assertEqual(media["PlayMedium"], "NETWORK")
            self.assertEqual(results["GetTransportInfo"]["out"]["CurrentTransportState"], "STOPPED")

            events = [event_variables(text) for text in out["events"]]
            self.assertGreaterEqual(len(events), 2, out["events"])
            initial = events[0]
            self.assertEqual(len(initial), 21, initial)
            self.assertEqual(value(initial, "TransportState"), "NO_MEDIA_PRESENT")
            # Every value of the later events comes back exactly as set.
            uris = [value(e, "AVTransportURI") for e in events[1:] if value(e, "AVTransportURI") is not None]
            metas = [value(e, "AVTransportURIMetaData") for e in events[1:]
                     if value(e, "AVTransportURIMetaData") is not None]
            self.assertEqual(uris, [out["uri"]])
            self.assertEqual(metas, [METADATA])
            self.assertEqual(value(next(e for e in events if value(e, "CurrentTrackMetaData")),
                                   "CurrentTrackMetaData"), METADATA)
            states = [value(e, "TransportState") for e in events[1:] if value(e, "TransportState")]
            self.assertEqual(states, ["STOPPED", "PLAYING", "PAUSED_PLAYBACK", "STOPPED"])
            self.assertEqual([value(e, "CurrentTrackDuration") for e in events[1:3]], ["NOT_IMPLEMENTED"] * 2)


TRANSFORMS = ('<?xml version="1.0" encoding="UTF-8"?><TransformSettings '
              'xmlns="urn:schemas-upnp-org:av:TransformSettings">'
              '<transform name="Rotation"><value>90</value></transform></TransformSettings>')
SID = "urn:upnp-org:serviceId:"


class CallsBuiltFromTheDescriptions(unittest.TestCase):
    def test_every_answered_action_can_be_called_as_described(self):
        """A control point that knows only the descriptions reaches the
        actions the renderer answers beyond the standard minimum."""
        values = {
            SID + "AVTransport": {
                "SetNextAVTransportURI": {"InstanceID": "0", "NextURI": "http://169.254.100.9/next.mp3",
                                          "NextURIMetaData": ""},
                "SetPlayMode": {"InstanceID": "0", "NewPlayMode": "REPEAT_ALL"},
            },
            SID + "RenderingControl": {"SetTransforms": {"InstanceID": "0", "DesiredTransformValues": TRANSFORMS}},
            SID + "X-DVQ_RemoteControl": {"X_DVQ_RemoteKey": {"InstanceID": "0", "KeyCode": "KEY_OK"}},
        }
        with nh.Lab() as lab:
            a, b = lab.pair()
            host = lab.host(a, "--mode", "2")
            out = b.python(open(PEER).read(), "described", b.iface, json.dumps(values), 20, timeout=60)
            for sid, actions in values.items():
                self.assertIn(sid, out, "no answers from " + sid)
                self.assertNotIn("error", out[sid], sid)
                for action, given in actions.items():
                    result = out[sid][action]
                    self.assertNotIn("error", result, "%s %s" % (action, result))
                    self.assertEqual(result["declared"], list(given), action)
            calls = {line.split()[1]: line for line in host.callbacks()}
            self.assertIn("http://169.254.100.9/next.mp3", calls.get("DMR_SET_NEXT_MEDIA_URI", ""))
            self.assertIn("REPEAT_ALL", calls.get("DMR_SET_PLAY_MODE", ""))
            self.assertIn("90", calls.get("DMR_SET_ROTATION", ""))
            self.assertIn("KEY_OK", calls.get("DMR_SET_REMOTE_KEY", ""))
            host.stop()


class LastChangeModeration(unittest.TestCase):
    def test_idle_change_goes_at_once_later_ones_every_180ms(self):
        with nh.Lab() as lab:
            a, b = lab.pair()
            host = lab.host(a, "--mode", "2")
            out = b.python(open(PEER).read(), "moderation", host.url(""), b.address, 50111, 50112,
                           timeout=60)
            for sub in out["subscribe"]:
                self.assertEqual(sub["status"], 200, sub)
                self.assertTrue(sub["sid"].startswith("uuid:"), sub)
            marks = out["marks"]
            self.assertEqual(marks["play_status"], 200)
            self.assertEqual(marks["stop_status"], 200)
            first, second = out["sinks"]
            self.assertEqual([n["seq"] for n in first], [n["seq"] for n in second],
                             "both subscribers get the same events")
            self.assertEqual(first[0]["seq"], 0)

            def state_of(n):
                return value(event_variables(notify_properties(n["body"])["LastChange"]), "TransportState")

            after_play = [n for n in first if n["t"] > marks["play_start"]]
            playing, stopped = after_play[0], after_play[1]
            self.assertEqual(state_of(playing), "PLAYING")
            self.assertLess(playing["t"] - marks["play_start"], 0.15, "Play while idle is evented at once")
            self.assertEqual(state_of(stopped), "STOPPED")
            self.assertGreaterEqual(stopped["t"] - marks["stop_start"], 0.06,
                                    "a Stop within the period waits for the next run")
            self.assertGreaterEqual(stopped["t"] - playing["t"], 0.14)
            self.assertLessEqual(stopped["t"] - playing["t"], 0.40)

            for sink in (first, second):
                burst = [n["t"] for n in sink if marks["burst_start"] <= n["t"] <= marks["burst_end"] + 0.3]
                self.assertGreaterEqual(len(burst), 3, "the burst is evented")
                gaps = [later - earlier for earlier, later in zip(burst, burst[1:])]
                self.assertGreaterEqual(min(gaps), 0.14, "at most one event per 180 ms: %s" % gaps)
                span = marks["burst_end"] + 0.3 - marks["burst_start"]
                self.assertLessEqual(len(burst), span / 0.18 + 2)


    def test_restarted_renderer_events_as_before(self):
        with nh.Lab() as lab:
            a, b = lab.pair()
            host = lab.host(a, "--mode", "2")
            for run in range(2):
                if run:
                    self.assertEqual(host.command("stop 2"), 0)
                    self.assertEqual(host.command("roles"), 0)
                    self.assertEqual(host.command("start 2"), 0)
                out = b.python(open(PEER).read(), "moderation", host.url(""), b.address, 50121 + 2 * run,
                               50122 + 2 * run, timeout=60)
                marks = out["marks"]
                for sink in out["sinks"]:
                    self.assertEqual(sink[0]["seq"], 0, "run %d" % run)
                    burst = [n["t"] for n in sink if marks["burst_start"] <= n["t"] <= marks["burst_end"] + 0.3]
                    gaps = [later - earlier for earlier, later in zip(burst, burst[1:])]
                    self.assertGreaterEqual(len(burst), 3, "run %d" % run)
                    self.assertGreaterEqual(min(gaps), 0.14, "run %d: one job only: %s" % (run, gaps))


class InitialEvents(unittest.TestCase):
    def test_subscribers_get_the_initial_variables(self):
        with nh.Lab() as lab:
            a, b = lab.pair()
            host = lab.host(a, "--mode", "2")
            # set before anyone subscribes: only the initial event can carry it
            self.assertEqual(host.command("dmr-korvex box-7&1"), 0)
            out = b.python(open(PEER).read(), "initial", host.url(""), b.address, 50211, timeout=60)
            cms = out["notify"]["ConnectionManager"]
            self.assertEqual(len(cms), 1)
            props = notify_properties(cms[0]["body"])
            self.assertEqual(props["SourceProtocolInfo"], "")
            self.assertEqual(props["CurrentConnectionIDs"], "0")
            sink = props["SinkProtocolInfo"].split(",")
            self.assertEqual(len(sink), 46)
            self.assertEqual(sink[0], "http-get:*:video/mpeg:DLNA.ORG_PN=MPEG_PS_PAL")

            rcs = out["notify"]["RenderingControl"]
            self.assertEqual(len(rcs), 2, [n["body"] for n in rcs])
            initial = event_variables(notify_properties(rcs[0]["body"])["LastChange"])
            self.assertEqual([n for n, _ in initial],
                             ["Mute", "Volume", "VolumeDB", "PresetNameList", "A_ARG_TYPE_PresetName"])
            for name in ("Mute", "Volume", "VolumeDB"):
                self.assertEqual(dict(initial)[name], {"channel": "Master", "val": "0"}, name)
            self.assertEqual(value(initial, "A_ARG_TYPE_PresetName"), "InstallationDefaults")
            self.assertEqual(out["preset_status"], 200)
            preset = event_variables(notify_properties(rcs[1]["body"])["LastChange"])
            self.assertEqual(preset, [("A_ARG_TYPE_PresetName", {"val": "FactoryDefaults"})])
            self.assertLess(rcs[1]["t"] - out["preset_time"], 0.4, "sent by the next run")
            # The host program accepts the remote-key service's subscriptions
            # with no variables: an initial event with an empty property set.
            key = out["notify"]["X-DVQ_RemoteControl"]
            self.assertEqual(out["subscribe"]["X-DVQ_RemoteControl"]["status"], 200)
            self.assertEqual([n["seq"] for n in key], [0], key)
            self.assertEqual(notify_properties(key[0]["body"]), {})

            avt = out["notify"]["AVTransport"]
            self.assertGreaterEqual(len(avt), 1)
            self.assertEqual(avt[0]["seq"], 0)
            props = notify_properties(avt[0]["body"])
            self.assertEqual(props.get("KorvexId"), "box-7&1", avt[0]["body"])
            self.assertEqual(len(event_variables(props["LastChange"])), 21)


class ErrorAnswers(unittest.TestCase):
    ROWS = [
        ("unknown action", AVT, "Record", [("InstanceID", "0")], 401),
        ("InstanceID missing", AVT, "Stop", [], 402),
        ("InstanceID not a number", AVT, "Stop", [("InstanceID", "x")], 402),
        ("InstanceID 1", AVT, "Stop", [("InstanceID", "1")], 718),
        ("InstanceID 1 on RenderingControl", RCS, "ListPresets", [("InstanceID", "1")], 702),
        ("InstanceID 1 on the key service", KEY, "X_DVQ_RemoteKey", [("InstanceID", "1"), ("KeyCode", "1")], 718),
        ("Pause without media", AVT, "Pause", [("InstanceID", "0")], 701),
        ("play mode", AVT, "SetPlayMode", [("InstanceID", "0"), ("NewPlayMode", "NORMALX")], 712),
        ("seek unit", AVT, "Seek", [("InstanceID", "0"), ("Unit", "SECONDS"), ("Target", "1")], 710),
        ("seek track -1", AVT, "Seek", [("InstanceID", "0"), ("Unit", "TRACK_NR"), ("Target", "-1")], 711),
        ("seek overflow", AVT, "Seek", [("InstanceID", "0"), ("Unit", "REL_COUNT"), ("Target", "9999999999")],
         711),
        ("volume 101", RCS, "SetVolume", [("InstanceID", "0"), ("Channel", "Master"), ("DesiredVolume", "101")],
         601),
        ("mute word", RCS, "SetMute", [("InstanceID", "0"), ("Channel", "Master"), ("DesiredMute", "maybe")], 601),
        ("channel", RCS, "GetVolume", [("InstanceID", "0"), ("Channel", "master")], 703),
        ("preset", RCS, "SelectPreset", [("InstanceID", "0"), ("PresetName", "Vendor")], 701),
        ("transform without its slot", RCS, "SetTransforms",
         [("InstanceID", "0"), ("DesiredTransformValues",
                                "&lt;TransformSettings&gt;&lt;transform name=\"Rotation\"&gt;&lt;value&gt;90"
                                "&lt;/value&gt;&lt;/transform&gt;&lt;/TransformSettings&gt;")], 713),
        ("connection 1", CMS, "GetCurrentConnectionInfo", [("ConnectionID", "1")], 706),
        ("argument to GetProtocolInfo", CMS, "GetProtocolInfo", [("Extra", "1")], 402),
        ("metadata beyond the limit", AVT, "SetAVTransportURI",
         [("InstanceID", "0"), ("CurrentURI", "http://x/y"), ("CurrentURIMetaData", "m" * 65537)], 501),
    ]

    def test_error_table_through_curl(self):
        with nh.Lab() as lab:
            a, b = lab.pair()
            host = lab.host(a, "--mode", "2")
            # the transform slots left empty, the play slot failing
            self.assertEqual(host.command("dmr-skip 12 13 14"), 0)
            self.assertEqual(host.command("stop 2"), 0)
            self.assertEqual(host.command("start 2"), 0)
            self.assertEqual(host.command("dmr-fail DMR_SET_MEDIA_URI"), 0)
            rows = self.ROWS + [("failing application callback", AVT, "SetAVTransportURI",
                                 [("InstanceID", "0"), ("CurrentURI", "http://x/y"), ("CurrentURIMetaData", "")],
                                 500)]
            for label, (path, service_type), action, args, code in rows:
                status, body = nh.soap(b, host.url(path), service_type, action, args)
                self.assertEqual(status, 500, label)
                self.assertEqual(nh.soap_fault(body)[0], code, "%s: %s" % (label, body))
            # A bad request changes nothing: the transport is still empty.
            status, body = nh.soap(b, host.url(AVT[0]), AVT[1], "GetTransportInfo", [("InstanceID", "0")])
            self.assertEqual(status, 200)
            self.assertIn("<CurrentTransportState>NO_MEDIA_PRESENT</CurrentTransportState>", body)

    def test_metadata_survives_the_soap_round_trip(self):
        with nh.Lab() as lab:
            a, b = lab.pair()
            host = lab.host(a, "--mode", "2")
            escaped = METADATA.replace("&", "&amp;").replace("<", "&lt;").replace(">", "&gt;")
            status, _ = nh.soap(b, host.url(AVT[0]), AVT[1], "SetAVTransportURI",
                                [("InstanceID", "0"), ("CurrentURI", "http://h/a?b=1&amp;c=2"),
                                 ("CurrentURIMetaData", escaped)])
            self.assertEqual(status, 200)
            status, body = nh.soap(b, host.url(AVT[0]), AVT[1], "GetMediaInfo", [("InstanceID", "0")])
            self.assertEqual(status, 200)
            response = ET.fromstring(body).find(".//{%s}GetMediaInfoResponse" % AVT[1])
            self.assertEqual(response.find("CurrentURIMetaData").text, METADATA)
            self.assertEqual(response.find("CurrentURI").text, "http://h/a?b=1&c=2")
            status, body = nh.soap(b, host.url(CMS[0]), CMS[1], "GetCurrentConnectionInfo",
                                   [("ConnectionID", "0")])
            self.assertEqual(status, 200)
            self.assertIn("<ProtocolInfo>http-get:*:video/mp4:*</ProtocolInfo>", body)



class LargeMetadata(unittest.TestCase):
    def test_endpoints_answer_at_once_while_large_metadata_arrives(self):
        with nh.Lab() as lab:
            a, b = lab.pair()
            host = lab.host(a, "--mode", "2")
            # Beyond the renderer's bound and within the web front's (a body
            # past the front's is refused before the renderer sees it).
            for size, accepted in ((70000, False), (65000, True)):
                out = b.python(open(PEER).read(), "pressure", host.url(""), size, 2.5, timeout=60)
                label = "%d bytes" % out["metadata_bytes"]
                self.assertTrue(out["set"] and out["info"] and out["transport"], label)
                for s in out["set"]:
                    self.assertEqual((s["status"], s["code"]), (200, "") if accepted else (500, "501"), label)
                for i in out["info"]:
                    self.assertEqual(i["status"], 200, label)
                    # nested far deeper than DIDL-Lite: no res read from it
                    self.assertEqual(i["protocol_info"], "", label)
                    self.assertLess(i["t"], 0.2 * nh.SLOWDOWN, label)
                transport = sorted(t["t"] for t in out["transport"])
                self.assertTrue(all(t["status"] == 200 for t in out["transport"]), label)
                # Most answers at once; none waits for a whole large request.
                self.assertLess(transport[len(transport) // 2], 0.05, "%s: %s" % (label, transport))
                self.assertLess(transport[-1], 0.3 * nh.SLOWDOWN, "%s: %s" % (label, transport))


SERVER_CMS = ("/upnp/service/ConnectionManager/Control", "urn:schemas-upnp-org:service:ConnectionManager:1")


def protocol_info(ns, host, cms):
    status, body = nh.soap(ns, host.url(cms[0]), cms[1], "GetProtocolInfo")
    if status != 200:
        return status, None, None
    root = ET.fromstring(body)
    source = root.find(".//Source")
    sink = root.find(".//Sink")
    return status, (source.text or "") if source is not None else None, (sink.text or "") if sink is not None else None


class RendererBesideServer(unittest.TestCase):
    def test_each_device_answers_its_own_connection_manager(self):
        with nh.Lab() as lab:
            a, b = lab.pair()
            # a visible server beside the renderer
            host = lab.host(a, "--mode", "1", "--mode", "2", "--app-dir", lab.tmpdir("app"))
            status, source, sink = protocol_info(b, host, SERVER_CMS)
            self.assertEqual(status, 200)
            self.assertEqual(len(source.split(",")), 52)
            self.assertEqual(sink, "")
            status, source, sink = protocol_info(b, host, CMS)
            self.assertEqual(status, 200)
            self.assertEqual(source, "")
            self.assertEqual(len(sink.split(",")), 46)
            host.stop()
            # a hidden server (started for the controller): the renderer stays reachable
            host = lab.host(a, "--mode", "2", "--mode", "4", "--app-dir", lab.tmpdir("app"))
            self.assertEqual(host.command("roles"), 7)
            status, source, sink = protocol_info(b, host, CMS)
            self.assertEqual(status, 200)
            self.assertEqual(len(sink.split(",")), 46)
            status, _, _ = protocol_info(b, host, SERVER_CMS)
            self.assertNotEqual(status, 200)  # hidden: not on the network
            host.stop()

if __name__ == "__main__":
    nh.main()
