import os
import sys
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "bench"))

from relaylib.load import TrialResult  # noqa: E402
from relaylib.search import RateSearch  # noqa: E402


class FakePath:
    """Relays without loss up to limit; the sender manages at most sender_limit;
    the rates in spurious fail once each."""

    def __init__(self, limit, sender_limit=10 ** 9, spurious=()):
        self.limit = limit
        self.sender_limit = sender_limit
        self.spurious = set(spurious)
        self.rates = []

    def trial(self, rate, seconds=1.0):
        self.rates.append(rate)
        achieved = min(rate, self.sender_limit)
        sent = int(achieved * seconds)
        lost = rate in self.spurious or achieved > self.limit
        self.spurious.discard(rate)
        received = sent // 2 if lost else sent
        return TrialResult(rate, 64, sent, received, 0, seconds, 1.0, 2.0, 3.0)


def run(search, path):
    while True:
        rate = search.next_rate()
        if rate is None:
            return search
        if len(path.rates) > 100:
            raise AssertionError("search does not end: %s" % path.rates)
        search.record(path.trial(rate))


class RateSearchTest(unittest.TestCase):
    def test_limits_found_within_precision(self):
        cases = [  # limit, spurious failures, sender limit
            (50000, (), 10 ** 9),
            (50000, (32000,), 10 ** 9),
            (7000, (), 10 ** 9),
            (123457, (64000, 96000), 10 ** 9),
        ]
        for limit, spurious, sender_limit in cases:
            with self.subTest(limit=limit, spurious=spurious):
                path = FakePath(limit, sender_limit, spurious)
                search = run(RateSearch(start=8000, cap=1000000, precision=0.05), path)
                self.assertLessEqual(search.result, limit)
                self.assertGreaterEqual(search.result, limit / 1.05)
                self.assertFalse(search.sender_limited)
                # The trial that passed at the rate found, for what it cost.
                self.assertEqual(search.best.rate, search.result)
                self.assertEqual(search.best.received, search.best.sent)

    def test_one_failure_is_tried_again_before_it_counts(self):
        path = FakePath(50000, spurious=(32000,))
        run(RateSearch(start=8000, cap=1000000, precision=0.05), path)
        self.assertEqual(path.rates[:5], [8000, 16000, 32000, 32000, 64000])

    def test_sender_limit_ends_search_with_what_was_sent(self):
        path = FakePath(10 ** 9, sender_limit=90000)
        search = run(RateSearch(start=8000, cap=1000000, precision=0.05), path)
        self.assertTrue(search.sender_limited)
        self.assertEqual(search.result, 90000)

    def test_path_that_relays_nothing_gives_zero(self):
        search = run(RateSearch(start=8000, cap=1000000, precision=0.05, floor=500), FakePath(0))
        self.assertEqual(search.result, 0)

    def test_cap_ends_growth(self):
        path = FakePath(10 ** 9)
        search = run(RateSearch(start=8000, cap=100000, precision=0.05), path)
        self.assertEqual(search.result, 100000)
        self.assertEqual(max(path.rates), 100000)


if __name__ == "__main__":
    unittest.main()
