"""The controller's content cache follows minidlna's changes: files added
to and removed from its watched tree reach the cache after its
SystemUpdateID event (minidlna is another maker's server, so the cache
drops its copy and caches it again). minidlna_events tells why the test
sends the NOTIFY minidlna builds."""

import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "peers"))
import netharness as nh  # noqa: E402
import av_peers  # noqa: E402
import minidlna_events  # noqa: E402
from dmc_host import device_ups  # noqa: E402
from test_cache_live import cache_status, cache_titles  # noqa: E402
from test_controller_events import tone  # noqa: E402

AUDIO = 1
COMPLETE = 4


class CacheFollowsMinidlna(unittest.TestCase):
    def test_added_and_removed_files_reach_the_cache_after_the_event(self):
        with nh.Lab() as lab:
            stack_ns, mini_ns = lab.pair()
            media = lab.tmpdir("media")
            for name in ("t_kept", "t_removed"):
                tone(stack_ns, os.path.join(media, name + ".mp3"), name)
            minidlna = av_peers.start_minidlna(lab, mini_ns, media=media, inotify=True)
            minidlna_events.wait_watching(minidlna, media)
            # Option 12: the cache without the automatic browse beside it.
            host = lab.host(stack_ns, "--option", "12", "--app-dir", lab.tmpdir("app"),
                            "--cache-dir", lab.tmpdir("cache"), "--cache-space", "50")
            host.command("cache-listen")

            def minidlna_up():
                for kind, dev_id, name, _, _ in device_ups(host):
                    if kind == 0 and name == av_peers.MINIDLNA_NAME:
                        return dev_id
                host.command("msearch")
                return None
            dev_id = nh.wait_until(minidlna_up, 40, interval=3, what="minidlna up")
            sub = nh.wait_until(lambda: minidlna_events.subscription(minidlna, "/evt/ContentDir"), 20,
                                what="the ContentDirectory subscription")
            nh.wait_until(lambda: cache_status(host, dev_id) == COMPLETE, 60, interval=1, what="minidlna cached")
            self.assertEqual(cache_titles(host, dev_id, "t_", AUDIO), {(AUDIO, "t_kept"), (AUDIO, "t_removed")})

            before = minidlna_events.system_update_id(mini_ns)
            tone(stack_ns, os.path.join(media, "t_added.mp3"), "t_added")
            os.remove(os.path.join(media, "t_removed.mp3"))
            changed = minidlna_events.wait_for_change(mini_ns, before, present=["t_added"], absent=["t_removed"])
            self.assertEqual(minidlna_events.send_event(mini_ns, sub, 0, changed), 200)

            want = {(AUDIO, "t_kept"), (AUDIO, "t_added")}
            seen = {}

            def recached():
                if cache_status(host, dev_id) != COMPLETE:
                    return False
                try:
                    seen["titles"] = cache_titles(host, dev_id, "t_", AUDIO)
                except AssertionError:
                    # The re-cache began meanwhile: with the copy dropped, a
                    # search goes to the server with this family's criteria,
                    # which minidlna refuses (708).
                    return False
                return seen["titles"] == want and cache_status(host, dev_id) == COMPLETE
            try:
                nh.wait_until(recached, 60, interval=1, what="the change in the cache")
            except TimeoutError:
                self.fail("cache holds %s, status %s" % (seen.get("titles"), cache_status(host, dev_id)))


if __name__ == "__main__":
    nh.main()
