"""Misbehaviour that tests order through the control endpoints: latency, forced errors, drops."""


class Faults:
    def __init__(self):
        self.reset()

    def reset(self):
        self.latency_ms = {}  # "module.method" or "*" -> milliseconds
        self.forced = {}      # "module.method" -> {"code", "message", "status", "body", "content_type", "drop", "times"}
        self.doh = {}         # "/dns-query" or "/resolve" -> {"mode": "drop" | "empty" | "status", "status"}

    def set_latency(self, method, ms):
        if ms <= 0:
            self.latency_ms.pop(method, None)
        else:
            self.latency_ms[method] = ms

    def latency_for(self, method):
        return self.latency_ms.get(method, self.latency_ms.get("*", 0))

    def take(self, method):
        """The fault to apply to this call, counting down a limited one."""
        fault = self.forced.get(method)
        if fault is None:
            return None
        if fault.get("times") is not None:
            fault["times"] -= 1
            if fault["times"] <= 0:
                del self.forced[method]
        return fault
