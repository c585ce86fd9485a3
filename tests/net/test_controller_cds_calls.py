"""The controller's ContentDirectory calls on a real network, against
minidlna and this product's server (each in its own namespace, sharing a
small tree made with ffmpeg): Browse and Search give what the server
itself answers to a plain SOAP request, capabilities and the checks made
before anything is sent."""

import os
import shlex
import sys
import unittest
import xml.etree.ElementTree as ET

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "peers"))
import netharness as nh  # noqa: E402
import av_peers  # noqa: E402
from dmc_host import device_ups  # noqa: E402

CDS = "urn:schemas-upnp-org:service:ContentDirectory:1"
OWN = "ServerUnderTest"
DIDL = "{urn:schemas-upnp-org:metadata-1-0/DIDL-Lite/}"


def make_tree(ns, root):
    os.makedirs(os.path.join(root, "music", "album"))
    for i in range(3):
        path = os.path.join(root, "music", "album", "track %d & more.mp3" % i)
        made = ns.run(["ffmpeg", "-hide_banner", "-loglevel", "error", "-nostdin", "-y", "-f", "lavfi", "-i",
                       "sine=frequency=%d:duration=1" % (300 + 100 * i), "-metadata", "title=Track %d" % i,
                       "-metadata", "artist=Tester", path], timeout=60)
        if made.returncode != 0:
            raise unittest.SkipTest("ffmpeg cannot make the tree: " + made.stderr[-300:])


def ids(didl):
    root = ET.fromstring(didl)
    return [el.get("id") for el in root if el.tag in (DIDL + "item", DIDL + "container")]


def containers(didl):
    return [el.get("id") for el in ET.fromstring(didl) if el.tag == DIDL + "container"]


def page(host, command, texts=None):
    """(code, (NumberReturned, TotalMatches, ids) or None) of a dmc-browse /
    dmc-search; the Result text is appended to texts when given."""
    mark = host.mark()
    code = host.command(command)
    for line in host.lines[mark:]:
        if line.startswith("DMC-OUT "):
            words = shlex.split(line)
            if texts is not None:
                texts.append(words[5])
            return code, (int(words[2]), int(words[3]), ids(words[5]))
    return code, None


def soap_page(ns, url, action, args):
    status, body = nh.soap(ns, url, CDS, action, args)
    assert status == 200, body
    root = ET.fromstring(body)
    values = {el.tag.split("}")[-1]: el.text or "" for el in root.iter()}
    return int(values["NumberReturned"]), int(values["TotalMatches"]), ids(values["Result"])


class ContentDirectoryCalls(unittest.TestCase):
    def test_browse_search_and_checks_against_minidlna_and_our_server(self):
        with nh.Lab() as lab:
            ctl_ns, mini_ns, own_ns, rygel_ns = lab.pair(4)
            av_peers.start_rygel(lab, rygel_ns)
            av_peers.start_minidlna(lab, mini_ns, fill=lambda media: make_tree(mini_ns, media))
            own_tree = lab.tmpdir("own")
            make_tree(own_ns, own_tree)
            server = lab.host(own_ns, "--mode", "1", "--name", OWN, "--app-dir", lab.tmpdir("app"),
                              "--share", own_tree)
            ctl = lab.host(ctl_ns, "--mode", "4", "--app-dir", lab.tmpdir("ctl"))

            def found():
                ups = {name: dev_id for kind, dev_id, name, _, _ in device_ups(ctl) if kind == 0}
                if {OWN, av_peers.MINIDLNA_NAME, av_peers.RYGEL_NAME} <= set(ups):
                    return ups
                ctl.command("msearch")
                return None
            ups = nh.wait_until(found, 60, interval=3, what="the three servers up")
            servers = {
                "minidlna": (ups[av_peers.MINIDLNA_NAME], mini_ns, "http://%s:8200/ctl/ContentDir" % mini_ns.address),
                "ours": (ups[OWN], own_ns, server.url("/upnp/service/ContentDirectory/cds_control")),
            }
            # minidlna scans in the background: wait until its music is listed.
            mini_id = servers["minidlna"][0]
            nh.wait_until(lambda: page(ctl, 'dmc-search %d 0 0 0 upnp:class derivedfrom "object.item.audioItem"'
                                       % mini_id)[1] and
                          page(ctl, 'dmc-search %d 0 0 0 upnp:class derivedfrom "object.item.audioItem"'
                               % mini_id)[1][1] >= 3, 30, interval=1, what="minidlna's scan")

            for name, (dev_id, ns, url) in servers.items():
                # The whole tree, container by container, as the server answers a plain request.
                queue, seen = ["0"], 0
                while queue and seen < 50:
                    oid = queue.pop(0)
                    texts = []
                    code, got = page(ctl, "dmc-browse %d %s 0 0" % (dev_id, oid), texts)
                    self.assertEqual(code, 0, "%s %s" % (name, oid))
                    want = soap_page(ns, url, "Browse", [("ObjectID", oid), ("BrowseFlag", "BrowseDirectChildren"),
                                                         ("Filter", "*"), ("StartingIndex", "0"),
                                                         ("RequestedCount", "0"), ("SortCriteria", "")])
                    self.assertEqual(got, want, "%s %s" % (name, oid))
                    queue += containers(texts[0])
                    seen += 1
                code, meta = page(ctl, "dmc-browse %d 0 0 0 BrowseMetadata" % dev_id)
                self.assertEqual((code, meta[0], meta[2]), (0, 1, ["0"]), name)
                mark = ctl.mark()
                self.assertEqual(ctl.command("dmc-searchcaps %d" % dev_id), 0, name)
                self.assertTrue(any(l.startswith("DMC-OUT searchcaps ") for l in ctl.lines[mark:]))

            criteria = 'upnp:class derivedfrom "object.item.audioItem"'
            code, got = page(ctl, "dmc-search %d 0 0 0 %s" % (mini_id, criteria))
            self.assertEqual(code, 0)
            want = soap_page(mini_ns, servers["minidlna"][2], "Search",
                             [("ContainerID", "0"), ("SearchCriteria", criteria.replace('"', "&quot;")),
                              ("Filter", "*"), ("StartingIndex", "0"), ("RequestedCount", "0"), ("SortCriteria", "")])
            self.assertEqual(got, want)
            self.assertEqual(got[1], 3)

            # rygel offers ContentDirectory:3 only: the calls reach it all the same.
            rygel_id = ups[av_peers.RYGEL_NAME]
            self.assertEqual(ctl.command("dmc-searchcaps %d" % rygel_id), 0)
            code, root = page(ctl, "dmc-browse %d 0 0 0 BrowseMetadata" % rygel_id)
            self.assertEqual((code, root[2]), (0, ["0"]))

            # Checks before anything is sent, and answers that are refused.
            own_id = servers["ours"][0]
            self.assertEqual(ctl.command("dmc-browse 0 0 0 0"), 1000, "device id 0")
            self.assertEqual(ctl.command("dmc-move %d 64$2$0 64$2$0" % mini_id), 1, "the same object")
            self.assertEqual(ctl.command("dmc-albumitems %d Album 1" % own_id), 1000, "no ids")
            self.assertEqual(ctl.command("dmc-albumitems %d Album 1 %s" % (own_id, " ".join(["7"] * 101))), 1000)
            self.assertEqual(ctl.command("dmc-addalbum %d %s" % (own_id, "a" * 1024)), 1000)
            self.assertEqual(ctl.command("dmc-tuner %d 1 4 0 0" % own_id), 1000, "no such media URI type")
            self.assertEqual(ctl.command("dmc-browse %d no-such-object 0 0" % own_id), 1, "a SOAP error")
            self.assertEqual(ctl.command("dmc-browse 999999 0 0 0"), 1, "no such device")


if __name__ == "__main__":
    nh.main()
