"""Search and ScheduledRecording on a real network. A GUPnP control point
searches a server that shares generated music and photos, one directory
of which is restricted away: every matching shared object comes once, no
unshared one, and the pages add up to TotalMatches. SOAP clients send each
ScheduledRecording action: the host program's slots print the decoded
schedules, and the srs answers parse as XML with the host's texts intact."""

import json
import os
import shutil
import sys
import tempfile
import unittest
import xml.etree.ElementTree as ET

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import netharness as nh  # noqa: E402

PEER = os.path.join(nh.PEERS_DIR, "search_peer.py")
SRS = ("/upnp/service/ScheduledRecording/Control", "urn:schemas-upnp-org:service:ScheduledRecording:2")
SRS_NS = "{urn:schemas-upnp-org:av:srs}"
MP3 = ["-f", "lavfi", "-i", "sine=frequency=440:duration=1", "-c:a", "libmp3lame"]
JPG = ["-f", "lavfi", "-i", "color=c=red:s=64x48", "-frames:v", "1"]
MEDIA = {
    "shown/music/alpha.mp3": MP3, "shown/music/beta.mp3": MP3, "shown/music/gamma's.mp3": MP3,
    "shown/photos/sea.jpg": JPG, "hidden/music/secret.mp3": MP3, "hidden/photos/private.jpg": JPG,
}
HEADER = ('<?xml version="1.0" encoding="UTF-8"?>\r\n<srs xmlns="urn:schemas-upnp-org:av:srs"\r\n'
          ' xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance"\r\n'
          'xsi:schemaLocation="urn:schemas-upnp-org:av:srs \r\n\thttp://www.upnp.org/schemas/av/srs.xsd">\r\n')


def response_args(body, action):
    response = ET.fromstring(body).find(".//{%s}%sResponse" % (SRS[1], action))
    assert response is not None, body
    return [(el.tag.split("}")[-1], el.text or "") for el in response]


def escape(text):
    return text.replace("&", "&amp;").replace("<", "&lt;").replace(">", "&gt;")


class Server:
    def __init__(self, lab, media=True):
        self.a, self.b = lab.pair()
        base = "/dev/shm" if os.path.isdir("/dev/shm") else None
        self.base = tempfile.mkdtemp(prefix="search-", dir=base)
        if "/tmp" in self.base or "/temp" in self.base:
            raise unittest.SkipTest("no media directory outside the scanner's filtered paths")
        shares = []
        if media:
            for relative, args in MEDIA.items():
                path = os.path.join(self.base, relative)
                os.makedirs(os.path.dirname(path), exist_ok=True)
                made = self.a.run(["ffmpeg", "-hide_banner", "-loglevel", "error", "-nostdin", "-y"] + args +
                                  [path], timeout=60)
                if made.returncode != 0:
                    raise unittest.SkipTest("ffmpeg cannot make %s: %s" % (relative, made.stderr[-300:]))
            for d in ("shown", "hidden"):
                shares += ["--share", os.path.join(self.base, d)]
        self.host = lab.host(self.a, "--mode", "1", "--app-dir", lab.tmpdir("app"), *shares)
        for _ in range(len(shares) // 2):
            self.host.wait_line(r"^SHARED 0 ", timeout=60)

    def close(self):
        shutil.rmtree(self.base, ignore_errors=True)

    def search(self, criteria, page):
        res = self.b.run([nh.PYTHON, PEER, "search", self.b.iface, criteria, str(page), "60"], timeout=90)
        lines = [l for l in res.stdout.splitlines() if l.strip()]
        if res.returncode != 0 or not lines:
            raise AssertionError("peer failed (%d):\n%s\n%s" % (res.returncode, res.stdout, res.stderr[-3000:]))
        out = json.loads(lines[-1])
        if "error" in out:
            raise AssertionError("peer: %s" % out["error"])
        return out["result"]

    def soap(self, action, args=()):
        status, body = nh.soap(self.b, self.host.url(SRS[0]), SRS[1], action, args)
        if status == 200:
            return 0, response_args(body, action)
        fault = nh.soap_fault(body)
        return (fault[0] if fault else -status), []


class SearchOverTheNetwork(unittest.TestCase):
    def test_gupnp_search_finds_every_shared_match_once(self):
        with nh.Lab() as lab:
            s = Server(lab)
            try:
                self.assertEqual(s.host.command("restrict " + os.path.join(s.base, "shown")), 0)
                audio = s.search('upnp:class derivedfrom "object.item.audioItem" and @refID exists false', 2)
                titles = [o["title"] for o in audio["objects"]]
                self.assertEqual(titles, ["alpha.mp3", "beta.mp3", "gamma's.mp3"], audio)
                self.assertEqual(len({o["id"] for o in audio["objects"]}), 3)
                for page in audio["pages"]:
                    self.assertEqual(page["total"], 3)
                    self.assertEqual(page["parsed"], page["returned"])
                self.assertEqual(sum(p["returned"] for p in audio["pages"]), 3)
                self.assertTrue(all(o["res"] for o in audio["objects"]), "items carry their res")
                # Every object that is no reference: containers too, never a hidden one.
                plain = s.search("@refID exists false", 7)
                ids = [o["id"] for o in plain["objects"]]
                self.assertEqual(len(ids), len(set(ids)))
                self.assertEqual(len(ids), plain["pages"][0]["total"])
                names = {o["title"] for o in plain["objects"]}
                self.assertTrue({"alpha.mp3", "beta.mp3", "gamma's.mp3", "sea.jpg"} <= names, names)
                self.assertFalse({"secret.mp3", "private.jpg"} & names, names)
            finally:
                s.close()


class ScheduledRecordingOverTheNetwork(unittest.TestCase):
    def test_each_action_reaches_the_host_and_answers_its_values(self):
        with nh.Lab() as lab:
            s = Server(lab, media=False)
            host = s.host
            manual = (HEADER + '<item id="">\r\n<title>News &amp; &lt;Weather&gt;</title>\r\n'
                      '<class>OBJECT.RECORDSCHEDULE.DIRECT.MANUAL</class>\r\n'
                      '<scheduledChannelID type="ANALOG">12</scheduledChannelID>\r\n'
                      '<scheduledStartDateTime>2026-12-29T20:00:00</scheduledStartDateTime>\r\n'
                      '<scheduledDuration>P00:30:00</scheduledDuration>\r\n</item>\r\n</srs>\r\n')
            epg = (HEADER + '<item id="">\r\n<title>Match</title>\r\n<class>OBJECT.RECORDSCHEDULE.DIRECT.CDSEPG'
                   '</class>\r\n<scheduledCDSObjectID>4321</scheduledCDSObjectID>\r\n</item>\r\n</srs>\r\n')
            pvr = (HEADER + '<item id="">\r\n<descriptor>series:7</descriptor>\r\n'
                   '<class>OBJECT.RECORDSCHEDULE.DIRECT.PVR</class>\r\n</item>\r\n</srs>\r\n')
            created = []
            for elements, printed in ((manual, 'DMS_CREATE_SCHEDULE_RECORD 0 "News & <Weather>" 1 12 '
                                                '"2026-12-29T20:00:00" "P00:30:00"'),
                                      (epg, 'DMS_CREATE_SCHEDULE_RECORD 1 "Match" 4321'),
                                      (pvr, 'DMS_CREATE_SCHEDULE_RECORD 2 "series:7"')):
                mark = host.mark()
                code, out = s.soap("CreateRecordSchedule", [("Elements", escape(elements))])
                self.assertEqual(code, 0, elements)
                self.assertEqual([name for name, _ in out], ["Result"])
                line = host.wait_line(r"^CB DMS_CREATE_SCHEDULE_RECORD ", start=mark)
                self.assertEqual(line, "CB " + printed)
                item = ET.fromstring(out[0][1]).find(SRS_NS + "item")
                self.assertIsNotNone(item, out[0][1])
                created.append(item.get("id"))
            self.assertEqual(ET.fromstring(s.soap("CreateRecordSchedule", [("Elements", escape(manual))])[1][0][1])
                             .find(SRS_NS + "item").findtext(SRS_NS + "title"), "News & <Weather>")
            self.assertEqual(host.command("dms-schedule-add Late 3 2026-12-30T01:00:00 P01:00:00"), 0)

            code, out = s.soap("BrowseRecordSchedules", [("Filter", "*"), ("StartingIndex", "0"),
                                                         ("RequestedCount", "0"), ("SortCriteria", "")])
            self.assertEqual(code, 0)
            out = dict(out)
            root = ET.fromstring(out["Result"])
            items = root.findall(SRS_NS + "item")
            self.assertEqual(out["NumberReturned"], str(len(items)))
            self.assertEqual([i.findtext(SRS_NS + "title") for i in items],
                             ["News & <Weather>", "Match", "News & <Weather>", "Late"])
            self.assertEqual(items[0].findtext(SRS_NS + "scheduledChannelID"), "12")
            self.assertEqual(items[0].find(SRS_NS + "scheduledChannelID").get("type"), "ANALOG")
            self.assertEqual(items[1].findtext(SRS_NS + "scheduledCDSObjectID"), "4321")

            self.assertEqual(s.soap("GetRecordScheduleCapabilities"), (0, [("AllowPVR", "0")]))
            self.assertEqual(host.command("dms-record-caps 1 2 3.5"), 0)
            self.assertEqual(s.soap("GetRecordScheduleCapabilities"),
                             (0, [("AllowPVR", "1"), ("AllowConcurrent", "2"), ("DiskQuta", "3.500000")]))
            self.assertEqual(host.command("dms-disk-space 1 500.25 20"), 0)
            self.assertEqual(s.soap("GetDiskSpace"), (0, [("DiskSpaceType", "1"), ("TotalSpace", "500.250000"),
                                                           ("AvailableSpace", "20.000000")]))
            for action, slot in (("EnableRecordSchedule", "DMS_ENABLE_SCHEDULE_RECORD"),
                                 ("DisableRecordSchedule", "DMS_DISABLE_SCHEDULE_RECORD")):
                mark = host.mark()
                self.assertEqual(s.soap(action, [("RecordScheduleID", created[0])]), (0, []))
                self.assertEqual(host.wait_line("^CB " + slot, start=mark), 'CB %s "%s"' % (slot, created[0]))
            mark = host.mark()
            self.assertEqual(s.soap("DeleteRecordSchedule", [("RecordScheduleID", created[0])]), (0, []))
            host.wait_line(r"^CB DMS_DELETE_SCHEDULE_RECORD 0 ", start=mark)
            mark = host.mark()
            self.assertEqual(s.soap("DeleteRecordSchedule", [("RecordState", "2:0;2"), ("RecordType", "1:x")]),
                             (0, []))
            self.assertEqual(host.wait_line(r"^CB DMS_DELETE_SCHEDULE_RECORD 1 ", start=mark),
                             'CB DMS_DELETE_SCHEDULE_RECORD 1 "0,2" "x"')
            mark = host.mark()
            self.assertEqual(host.command("dms-schedules"), 0)
            host.wait_line(r"^SCHEDULE ", start=mark)
            listed = [l for l in host.lines[mark:] if l.startswith("SCHEDULE ")]
            self.assertEqual(len(listed), 3, listed)
            self.assertFalse([l for l in listed if ('"%s"' % created[0]) in l])
            # What the box cannot do is answered as a failure.
            self.assertEqual(host.command("dms-fail DMS_CREATE_SCHEDULE_RECORD"), 0)
            self.assertEqual(s.soap("CreateRecordSchedule", [("Elements", escape(epg))])[0], 500)
            self.assertEqual(s.soap("CreateRecordSchedule", [("Elements", "not xml")])[0], 401)
            self.assertEqual(s.soap("DisableRecordSchedule")[0], 402)


if __name__ == "__main__":
    nh.main()
