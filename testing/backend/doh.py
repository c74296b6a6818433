"""DNS-over-HTTPS answers in the JSON format, for the API host names."""

# The demo's base URLs name localhost beside two addresses; it resolves here as well.
DEFAULT_RECORDS = {name: [{"type": 1, "data": "127.0.0.1", "TTL": 300}]
                   for name in ("api.kivo.test", "api2.kivo.test", "api3.kivo.test", "secure.kivo.test", "localhost")}
TYPE_CODES = {"A": 1, "AAAA": 28, "CNAME": 5, "NS": 2, "TXT": 16}


class DohZone:
    def __init__(self):
        self.reset()

    def reset(self):
        self.records = {k: list(v) for k, v in DEFAULT_RECORDS.items()}

    def set(self, name, records):
        """records: list of {"type", "data", "TTL"?, "name"?}; an empty list removes the name."""
        key = name.lower().rstrip(".")
        if records:
            self.records[key] = records
        else:
            self.records.pop(key, None)

    def answer(self, name, qtype):
        key = name.lower().rstrip(".")
        type_code = TYPE_CODES.get(qtype.upper(), None) if not qtype.isdigit() else int(qtype)
        records = self.records.get(key)
        response = {"Status": 0 if records else 3, "TC": False, "RD": True, "RA": True,
                    "AD": False, "CD": False, "Question": [{"name": key + ".", "type": type_code or 0}]}
        if records:
            # Alias records are always answered, the way a resolver returns the chain.
            answers = [{"name": r.get("name", key + "."), "type": r["type"], "TTL": r.get("TTL", 300),
                        "data": r["data"]}
                       for r in records if r["type"] == type_code or r["type"] == 5 or "name" in r]
            if answers:
                response["Answer"] = answers
        return response
