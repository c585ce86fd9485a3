"""First contact with the host program: a clean first start logs no error
lines, and a start that fails says what went wrong and what to do."""

import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import netharness as nh  # noqa: E402

HOLD_PORT = r'''
import socket, sys, time
s = socket.socket()
s.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
s.bind(("0.0.0.0", int(sys.argv[1])))
s.listen(1)
print("held", flush=True)
time.sleep(60)
'''


def error_lines(host):
    with open(host.log_path, errors="replace") as f:
        return [l for l in f.read().splitlines() if l.startswith("E/")]


class FirstContact(unittest.TestCase):
    def test_a_clean_first_start_logs_no_errors(self):
        with nh.Lab() as lab:
            a, b = lab.pair()
            host = lab.host(a, "--mode", "2", "--mode", "1", "--app-dir", lab.tmpdir("app"))
            self.assertEqual(host.stop(), 0)
            self.assertEqual(error_lines(host), [], "a new content database is no error")
            # A renderer alone serves no media: what a peer asks for there is its 404.
            renderer = lab.host(a, "--mode", "2")
            for _ in range(3):
                status, _, _ = b.curl(renderer.url("/upnp/service/local/123/456.mp3"))
                self.assertEqual(status, 404)
            self.assertEqual(renderer.stop(), 0)
            self.assertEqual(error_lines(renderer), [])

    def test_failed_starts_say_what_to_do(self):
        with nh.Lab() as lab:
            a, _ = lab.pair()
            port = 50777
            holder = a.popen([nh.PYTHON, lab.tmpfile("hold.py", HOLD_PORT), str(port)], stdout=nh.subprocess.PIPE,
                             text=True)
            self.assertIn("held", holder.stdout.readline())
            rows = [("an interface that does not exist", ["--iface", "nosuch0"], -121, "--iface"),
                    ("a port in use", ["--iface", a.iface, "--port", str(port)], -203, "--port")]
            for label, args, code, advice in rows:
                host = nh.HostProgram(a, args + ["--mode", "1", "--app-dir", lab.tmpdir("app")])
                line = host.wait_line(r"^(READY|FAILED)", 30)
                self.assertTrue(line.startswith("FAILED %d: " % code), (label, line))
                self.assertIn(advice, line, label)
                host.stop()


if __name__ == "__main__":
    nh.main()
