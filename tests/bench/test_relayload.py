import os
import random
import socket
import struct
import sys
import tempfile
import time
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "bench"))

from relaylib import load  # noqa: E402

LOOPBACK = "127.0.0.1"


def datagram(run, sequence, size=64, magic=b"RLB1"):
    header = magic + struct.pack("<IIQ", run, sequence, time.time_ns())
    return (header + bytes(size))[:size]


class RelayLoadTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.scratch = tempfile.TemporaryDirectory(prefix="relayload-")
        cls.program = load.build(cls.scratch.name)

    @classmethod
    def tearDownClass(cls):
        cls.scratch.cleanup()

    def setUp(self):
        self.receiver = load.Receiver(self.program, None, 0)
        self.destination = (LOOPBACK, self.receiver.port)

    def tearDown(self):
        self.receiver.close()

    def test_paced_stream_arrives_whole_at_its_rate(self):
        sender = load.Sender(self.program, None, LOOPBACK)
        try:
            run = random.randrange(1, 2 ** 31)
            self.receiver.expect(run, 2000)
            sent, seconds = sender.send(run, 512, 20000, 2000, self.destination)
            received, duplicates, p50, p99, peak = self.receiver.report()
        finally:
            sender.close()
        self.assertEqual((sent, received, duplicates), (2000, 2000, 0))
        # 2000 datagrams at 20000/s take a tenth of a second, not a burst.
        self.assertGreater(seconds, 0.095)
        self.assertLess(seconds, 2.0)
        self.assertTrue(0 < p50 <= p99 <= peak, (p50, p99, peak))

    def test_only_datagrams_of_the_expected_run_count_once(self):
        run = 77
        cases = [  # datagram, counted as new, counted as duplicate
            (datagram(run, 0), 1, 0),
            (datagram(run, 0), 0, 1),
            (datagram(run, 9), 1, 0),
            (datagram(run, 10), 0, 0),            # beyond the expected count
            (datagram(run + 1, 1), 0, 0),         # an earlier trial's straggler
            (datagram(run, 2, magic=b"XXXX"), 0, 0),
            (datagram(run, 3, size=19), 0, 0),    # shorter than the header
            (datagram(run, 4, size=1400), 1, 0),
        ]
        self.receiver.expect(run, 10)
        with socket.socket(socket.AF_INET, socket.SOCK_DGRAM) as s:
            for data, _, _ in cases:
                s.sendto(data, self.destination)
        received, duplicates = self.receiver.report()[:2]
        self.assertEqual(received, sum(case[1] for case in cases))
        self.assertEqual(duplicates, sum(case[2] for case in cases))

    def test_report_starts_afresh(self):
        self.receiver.expect(5, 4)
        with socket.socket(socket.AF_INET, socket.SOCK_DGRAM) as s:
            s.sendto(datagram(5, 1), self.destination)
            self.assertEqual(self.receiver.report()[:2], [1, 0])
            s.sendto(datagram(5, 1), self.destination)
        self.assertEqual(self.receiver.report(), [0, 0, 0, 0, 0])


if __name__ == "__main__":
    unittest.main()
