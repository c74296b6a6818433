"""The error answer of a remote method and strict reading of its form parameters."""


class ApiError(Exception):
    """Answered as {"error": {"code", "message"}} with a non-2xx status."""

    def __init__(self, code, message, status=None):
        super().__init__(message)
        self.code = code
        self.message = message
        if status is None:
            status = -code if 400 <= -code <= 599 else 400
        self.status = status


def bad_param(name):
    return ApiError(-400, f"參數錯誤: {name}")


class Params:
    """Form fields of one call; a missing or malformed field is a -400 answer, never a crash."""

    def __init__(self, fields):
        self._fields = fields

    def has(self, name):
        return name in self._fields

    def _present(self, name, default):
        """Whether the field was sent; a missing field without a default is a -400 answer."""
        if name in self._fields:
            return True
        if default is None:
            raise ApiError(-400, f"缺少參數: {name}")
        return False

    def text(self, name, default=None):
        return self._fields[name] if self._present(name, default) else default

    def int(self, name, default=None):
        if not self._present(name, default):
            return default
        value = self._fields[name].strip()
        try:
            number = int(value, 10)
        except ValueError:
            raise bad_param(name) from None
        if not -(2**63) <= number < 2**63:
            raise bad_param(name)
        return number

    def bool(self, name, default=None):
        if not self._present(name, default):
            return default
        value = self._fields[name].strip().lower()
        if value in ("1", "true"):
            return True
        if value in ("0", "false", ""):
            return False
        raise bad_param(name)
