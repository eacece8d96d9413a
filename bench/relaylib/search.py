"""The highest rate a path relays with under 0.1% loss, found by doubling
until a trial fails and then halving the gap (geometric bisection). A failed
trial, or one in which the sender could not keep the pace, is tried once
more before it counts: the machine is shared, and one stall of another
process should not end a search."""

import math

LOSS_LIMIT = 0.001
# A trial in which the sender fell this far behind its target measured the
# sender, not the path.
SENDER_SHORTFALL = 0.95


class RateSearch:
    def __init__(self, start, cap, precision, growth=2.0, floor=500):
        self.start = start
        self.cap = cap
        self.precision = precision
        self.growth = growth
        self.floor = floor
        self.passed = None       # highest rate that passed
        self.best = None         # the trial that passed at that rate
        self.failed = None       # lowest rate that failed
        self.sender_limited = False
        self.trials = 0
        self._retry_rate = None
        self._done = False

    def next_rate(self):
        """The rate of the next trial, or None when the search is over."""
        if self._done:
            return None
        if self._retry_rate is not None:
            return self._retry_rate
        if self.failed is None:
            rate = self.start if self.passed is None else self.passed * self.growth
            if self.passed is not None and self.passed >= self.cap:
                return self._finish()
            return int(min(rate, self.cap))
        if self.passed is None:
            if self.failed <= self.floor:
                return self._finish()
            return int(max(self.floor, self.failed / self.growth))
        if self.failed / self.passed <= 1.0 + self.precision:
            return self._finish()
        return int(math.sqrt(self.passed * self.failed))

    def record(self, result):
        self.trials += 1
        limited = result.sent < SENDER_SHORTFALL * result.rate * result.seconds or \
            result.achieved_rate < SENDER_SHORTFALL * result.rate
        good = result.loss < LOSS_LIMIT
        if good and not limited:
            self._passed(result.rate, result)
            self._retry_rate = None
        elif self._retry_rate is None:
            self._retry_rate = result.rate
        elif good:
            # Twice the sender could not keep the pace, and the path kept up
            # with everything it did send.
            self._passed(int(result.achieved_rate), result)
            self.sender_limited = True
            self._retry_rate = None
            self._finish()
        else:
            self._retry_rate = None
            self.failed = result.rate if self.failed is None else min(self.failed, result.rate)

    def _passed(self, rate, result):
        if rate >= (self.passed or 0):
            self.passed = rate
            self.best = result

    def _finish(self):
        self._done = True
        return None

    @property
    def done(self):
        return self._done

    @property
    def result(self):
        return self.passed or 0
