"""The printed result of bench/relay: one column per path, the KBridge/socat
ratios, and whether KBridge meets its targets."""


def _rate(search):
    text = "%d" % search.result
    return (">=" + text) if search.sender_limited else text


def _ratio(numerator, denominator):
    if not numerator or not denominator:
        return "-"
    return "%.2f" % (numerator / denominator)


def print_report(names, sizes, rates, latency, radar_rate, notes, settings):
    width = 14
    print("Relay speed, %s mode: trials of %.1f s, rates searched to %d%%, %.0f s in all"
          % (settings["mode"], settings["trial"], round(100 * settings["precision"]), settings["seconds"]))
    both = "KBridge" in names and "socat" in names

    def row(label, values, ratio=""):
        print(("%-44s" % label + "".join("%*s" % (width, v) for v in values) + "%*s" % (16, ratio)).rstrip())

    row("", names, "KBridge/socat" if both else "")
    for size in sizes:
        searches = [rates[(name, size)] for name in names]
        ratio = _ratio(rates[("KBridge", size)].result, rates[("socat", size)].result) if both else ""
        row("loss-free rate, %d-byte datagrams (per s)" % size, [_rate(s) for s in searches], ratio)

    at = "at %d/s, %d B" % (settings["latency_rate"], settings["latency_size"])
    for label, field in (("latency median " + at + " (us)", "p50_us"), ("latency p99 " + at + " (us)", "p99_us")):
        values = [getattr(latency[name], field) for name in names]
        ratio = _ratio(getattr(latency["KBridge"], field), getattr(latency["socat"], field)) if both else ""
        row(label, ["%.0f" % v for v in values], ratio)

    at = "at %d/s, %d B" % (settings["radar_rate"], settings["radar_size"])
    cpu = {name: radar_rate[name].cpu_per_count for name in names}
    row("CPU s per 100,000 relayed " + at, ["-" if cpu[n] is None else "%.3f" % cpu[n] for n in names],
        _ratio(cpu.get("KBridge"), cpu.get("socat")) if both else "")
    row("lost " + at, ["%d/%d" % (radar_rate[n].lost, radar_rate[n].sent) for n in names])
    print("(>= : the sender's own limit was reached first; CPU: the relaying process's utime+stime,")
    print(" the median of %d rounds;" % settings["radar_rounds"])
    print(" latency: the median of %d half-second rounds, the paths taking turns;"
          % settings["latency_rounds"])
    print(" socat's receive queue: %s)" % ("%d bytes" % settings["socat_queue"] if settings["socat_queue"]
                                          else "the system's default"))

    for note in notes:
        print("Note: " + note)
    if not both:
        return
    print("KBridge targets:")
    worst = min(rates[("KBridge", s)].result / max(1, rates[("socat", s)].result) for s in sizes)
    _target("loss-free rate at least socat's at every size (aim 2x): worst ratio %.2f" % worst, worst >= 1.0)
    _target("p99 latency no higher than socat's: %.0f us against %.0f us"
            % (latency["KBridge"].p99_us, latency["socat"].p99_us),
            latency["KBridge"].p99_us <= latency["socat"].p99_us)
    if cpu["KBridge"] is not None and cpu["socat"] is not None:
        _target("less CPU per datagram than socat: %.3f s against %.3f s per 100,000"
                % (cpu["KBridge"], cpu["socat"]), cpu["KBridge"] < cpu["socat"])
    lost = radar_rate["KBridge"].lost
    _target("no loss at %d/s of %d bytes: %d lost of %d"
            % (settings["radar_rate"], settings["radar_size"], lost, radar_rate["KBridge"].sent), lost == 0)


def _target(text, met):
    print("  %-6s %s" % ("met" if met else "MISSED", text))


def print_one_cpu_report(names, sizes, rates, latency, radar_rate, notes, settings):
    """The single-CPU run: rates against socat and the kernel, and what each
    relayed datagram costs the relaying process."""
    width = 12
    print("Relay speed on one CPU (CPU %d, sender at a real-time priority), %s mode: trials of %.1f s,"
          " rates searched to %d%%, %.0f s in all"
          % (settings["cpu"], settings["mode"], settings["trial"], round(100 * settings["precision"]),
             settings["seconds"]))
    peers = [peer for peer in ("socat", "kernel") if "KBridge" in names and peer in names]

    def row(label, values, ratios=()):
        print(("%-46s" % label + "".join("%*s" % (width, v) for v in values)
               + "".join("%*s" % (16, r) for r in ratios)).rstrip())

    def ratios(value_of):
        return [_ratio(value_of("KBridge"), value_of(peer)) for peer in peers]

    row("", names, ["KBridge/" + peer for peer in peers])
    for size in sizes:
        row("loss-free rate, %d-byte datagrams (per s)" % size, [_rate(rates[(n, size)]) for n in names],
            ratios(lambda n: rates[(n, size)].result))

    at = "at %d/s, %d B" % (settings["latency_rate"], settings["latency_size"])
    for label, field in (("latency median " + at + " (us)", "p50_us"), ("latency p99 " + at + " (us)", "p99_us")):
        row(label, ["%.0f" % getattr(latency[n], field) for n in names],
            ratios(lambda n: getattr(latency[n], field)))

    def us(value):
        return "-" if value is None else "%.2f" % value

    row("CPU us per datagram " + at, [us(latency[n].cpu_us) for n in names],
        ratios(lambda n: latency[n].cpu_us))
    for size in sizes:
        def at_max(name):
            best = rates[(name, size)].best
            return best.cpu_us_per_datagram if best else None
        row("CPU us per datagram at the max rate, %d B" % size, [us(at_max(n)) for n in names],
            ratios(at_max))
    at = "at %d/s, %d B" % (settings["radar_rate"], settings["radar_size"])
    row("lost " + at, ["%d/%d" % (radar_rate[n].lost, radar_rate[n].sent) for n in names])
    print("(>= : the sender's own limit was reached first; CPU: the relaying process's scheduled time,")
    print(" the median of %d half-second rounds at 5,000/s and the passing trial at the max rate;"
          % settings["latency_rounds"])
    print(" the kernel's forwarding has no process of its own: its CPU is the sender's)")

    for note in notes:
        print("Note: " + note)
    if "KBridge" not in names:
        return
    print("KBridge targets:")
    target_sizes = (sizes[0], sizes[-1])
    if "kernel" in names:
        worst = min(rates[("KBridge", s)].result / max(1, rates[("kernel", s)].result) for s in target_sizes)
        _target("loss-free rate at least 0.8x the kernel's at %s bytes: worst ratio %.2f"
                % (" and ".join(str(s) for s in target_sizes), worst), worst >= 0.8)
    if "socat" in names:
        worst = min(rates[("KBridge", s)].result / max(1, rates[("socat", s)].result) for s in target_sizes)
        _target("loss-free rate at least 2x socat's at %s bytes: worst ratio %.2f"
                % (" and ".join(str(s) for s in target_sizes), worst), worst >= 2.0)
        mine, theirs = latency["KBridge"].cpu_us, latency["socat"].cpu_us
        if mine is not None and theirs is not None:
            _target("CPU per datagram at %d/s at most 0.5x socat's: %.2f us against %.2f us"
                    % (settings["latency_rate"], mine, theirs), mine <= 0.5 * theirs)
        _target("p99 latency at %d/s no higher than socat's: %.0f us against %.0f us"
                % (settings["latency_rate"], latency["KBridge"].p99_us, latency["socat"].p99_us),
                latency["KBridge"].p99_us <= latency["socat"].p99_us)
    lost = radar_rate["KBridge"].lost
    _target("no loss at %d/s of %d bytes: %d lost of %d"
            % (settings["radar_rate"], settings["radar_size"], lost, radar_rate["KBridge"].sent), lost == 0)
