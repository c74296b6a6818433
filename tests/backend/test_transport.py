"""TLS with HTTP/2, the certificate the secure endpoint pins, and DNS-over-HTTPS answers."""

import hashlib
import json
import socket
import ssl
import subprocess
import urllib.request
from pathlib import Path

CERTS = Path(__file__).resolve().parents[2] / "testing" / "certs"


def test_status_over_tls_answers_with_http2(backend):
    out = subprocess.run(
        ["curl", "-sk", "--http2", "-o", "/dev/null", "-w", "%{http_code} %{http_version}",
         f"https://127.0.0.1:{backend.info['tls']}/api/status"],
        capture_output=True, text=True, timeout=10).stdout
    assert out == "200 2"


def test_tls_presents_the_pinned_certificate(backend):
    context = ssl.create_default_context()
    context.check_hostname, context.verify_mode = False, ssl.CERT_NONE
    context.set_alpn_protocols(["h2"])
    with socket.create_connection(("127.0.0.1", backend.info["tls"]), 5) as raw:
        with context.wrap_socket(raw, server_hostname="secure.kivo.test") as tls:
            der = tls.getpeercert(binary_form=True)
            assert tls.selected_alpn_protocol() == "h2"
    pinned = (CERTS / "secure_fingerprint.txt").read_text().strip()
    assert hashlib.sha1(der).hexdigest() == pinned and len(pinned) == 40


def test_ca_signed_certificate_verifies_for_every_test_host():
    crt = str(CERTS / "server_ca_signed.crt")
    verify = subprocess.run(["openssl", "verify", "-CAfile", str(CERTS / "test_ca.crt"), crt],
                            capture_output=True, text=True)
    assert verify.returncode == 0, verify.stdout + verify.stderr
    names = subprocess.run(["openssl", "x509", "-in", crt, "-noout", "-ext", "subjectAltName"],
                           capture_output=True, text=True).stdout.splitlines()[1].strip()
    assert names == ("DNS:api.kivo.test, DNS:api2.kivo.test, DNS:api3.kivo.test, DNS:secure.kivo.test, "
                     "DNS:localhost, IP Address:127.0.0.1")


def _doh(backend, name, type_="A"):
    status, body = backend.raw("GET", "/dns-query", {"name": name, "type": type_, "dnssec": "0"})
    assert status == 200
    return json.loads(body)


def test_doh_answers_api_hosts_and_nxdomain(fresh):
    answer = _doh(fresh, "API2.kivo.test.")
    assert answer["Status"] == 0
    assert answer["Answer"] == [{"name": "api2.kivo.test.", "type": 1, "TTL": 300, "data": "127.0.0.1"}]
    unknown = _doh(fresh, "nowhere.kivo.test")
    assert unknown["Status"] == 3 and "Answer" not in unknown


def test_doh_port_passes_normal_verification_with_the_test_ca(backend):
    # DoH clients verify the certificate for the address they dial, with no pin to fall back on.
    context = ssl.create_default_context(cafile=str(CERTS / "test_ca.crt"))
    url = f"https://127.0.0.1:{backend.info['doh']}/dns-query?name=localhost&type=A&dnssec=0"
    request = urllib.request.Request(url, headers={"Accept": "application/dns-json"})
    with urllib.request.urlopen(request, timeout=5, context=context) as answer:
        assert answer.headers["Content-Type"] == "application/dns-json"
        assert json.loads(answer.read())["Answer"][0]["data"] == "127.0.0.1"


def test_doh_serves_a_configured_alias_chain(fresh):
    fresh.control("dns", {"name": "alias.kivo.test", "records": [
        {"type": 5, "data": "edge.kivo.test."},
        {"type": 1, "data": "127.0.0.2", "name": "edge.kivo.test."}]})
    answers = _doh(fresh, "alias.kivo.test")["Answer"]
    assert [(a["name"], a["type"], a["data"]) for a in answers] == [
        ("alias.kivo.test.", 5, "edge.kivo.test."), ("edge.kivo.test.", 1, "127.0.0.2")]
    status, _ = fresh.raw("GET", "/dns-query")
    assert status == 400
