"""When something cannot be reached: another site that does not answer, frames of other sites,
the store down, an untrusted certificate, an empty error answer, a network that comes back, login
prompts of other sites, the http form of the local origin, and a search field in a shadow root."""

import json
import os
import shutil
import unittest
from pathlib import Path

from harness.clipboard import page_text
from harness.pictures import drawn_picture
from harness.program import ProgramTest, seed_data_file
from harness.sandbox import wait_until
from harness.store_pages import store_page
from harness.untrusted import untrusted_store

# Nothing listens on port 80 or 8443 of the store's host: both refuse at once.
REFUSED_HTTP = "http://store.test/plain"
REFUSED_PORT = "https://store.test:8443/p"
DOCS = Path(__file__).resolve().parents[3] / "docs"


def lines(text):
    return [line.strip() for line in text.splitlines() if line.strip()]


def scripted(statement):
    """A store page that starts a top-level navigation of its own once it has reported."""
    return f"""<!doctype html><meta charset="utf-8"><title>scripted</title>
<script src="/__t.js"></script>
<script>report('load'); setTimeout(() => {{ {statement} }}, 300);</script>
<form id="f" method="post" action="{REFUSED_HTTP}"><input name="q" value="1"></form>"""


# name: (store page at /workspace, whether the test clicks #t, the address handed off)
AWAY = {
    "scripted_navigation_to_a_refused_http_address":
        (scripted(f"location.href = '{REFUSED_HTTP}';"), False, REFUSED_HTTP),
    "scripted_navigation_to_a_refused_port":
        (scripted(f"location.assign('{REFUSED_PORT}');"), False, REFUSED_PORT),
    "scripted_form_post_to_a_refused_address":
        (scripted("document.getElementById('f').submit();"), False, REFUSED_HTTP),
    "meta_refresh_to_a_refused_address":
        (f"""<!doctype html><meta charset="utf-8"><title>refresh</title>
<meta http-equiv="refresh" content="1;url={REFUSED_PORT}">
<script src="/__t.js"></script><script>report('load');</script>""", False, REFUSED_PORT),
    "form_get_clicked_to_a_refused_address":
        (store_page(f'<form method="get" action="{REFUSED_HTTP}"><input type="hidden" '
                     'name="q" value="a b"><button id="t">search</button></form>'),
         True, REFUSED_HTTP + "?q=a+b"),
    "form_post_clicked_to_another_site":
        (store_page('<form method="post" action="https://other.test/pay"><input '
                     'type="hidden" name="card" value="4111"><button id="t">pay</button></form>'),
         True, "https://other.test/pay"),
    "link_to_the_http_form_of_the_local_origin":
        (store_page('<a id="t" href="http://velmora.localhost:8080/index.html">local</a>'),
         True, "http://velmora.localhost:8080/index.html"),
    "store_redirect_to_the_http_form_of_the_local_origin":
        (scripted("location.href = '/__redirect?to=' + "
                  "encodeURIComponent('http://velmora.localhost:8080/');"),
         False, "http://velmora.localhost:8080/"),
}


class OtherSites(ProgramTest):
    """Top-level navigations to addresses the window keeps out reach the default handler, also
    when nothing answers there, and the store page stays."""

    def check(self, page, click, opened):
        self.sb.page("store.test", "/workspace", page)
        p = self.program()
        wid = p.window()
        self.sb.wait_probe("the store page", ev="load", path="/workspace")
        if click:
            self.click_reported(wid, "t")
        wait_until("the default handler", self.sb.urls_opened)
        self.settle()   # the time a second hand-off or the page's leaving would take
        self.assertEqual(self.sb.urls_opened(), [opened])
        self.assertEqual(self.sb.probes(ev="hide"), [], "the store page stays")
        self.assertEqual(self.sb.requests(host="other.test"), [], "no request reached the site")
        self.assertEqual(len(self.sb.probes(ev="load", path="/workspace")), 1)


def _away(args):
    return lambda self: self.check(*args)


for _name, _args in AWAY.items():
    setattr(OtherSites, f"test_{_name}", _away(_args))

# A store page with another site's frame at its top left; the frame is one large link.
FRAMED = """<!doctype html><meta charset="utf-8"><title>framed</title>
<script src="/__t.js"></script><script>report('load'); reportTarget('t');</script>
<style>body { margin: 0 } iframe { display: block; border: 0; width: 600px; height: 300px }</style>
<iframe id="t" src="SRC"></iframe>"""
FRAME = """<!doctype html><meta charset="utf-8"><title>frame</title>
<script src="/__t.js"></script><script>report('load');</script>
<style>body { margin: 0 } a { display: block; height: 100vh; font-size: 40px }</style>
<a href="/next">next</a>"""


class Frames(ProgramTest):

    def test_a_link_inside_another_sites_frame_loads_in_the_frame(self):
        self.sb.page("other.test", "/frame", FRAME)
        self.sb.page("other.test", "/next", FRAME)
        self.sb.page("store.test", "/workspace", FRAMED.replace("SRC", "https://other.test/frame"))
        p = self.program()
        wid = p.window()
        self.sb.wait_probe("the frame", ev="load", path="/frame", top="false")
        self.click_reported(wid, "t")
        self.sb.wait_probe("the frame's next page", ev="load", path="/next", top="false")
        self.settle()   # the time a hand-off or the page's leaving would take
        self.assertEqual(self.sb.urls_opened(), [])
        self.assertEqual(self.sb.probes(ev="hide", path="/workspace"), [], "the store page stays")

    def test_a_frame_of_mail_or_telephone_launches_nothing(self):
        page = FRAMED.replace("SRC", "mailto:parts@store.test") + \
            '<iframe src="tel:+15551234567"></iframe>'
        self.sb.page("store.test", "/workspace", page)
        self.program().window()
        self.sb.wait_probe("the store page", ev="load", path="/workspace")
        self.settle(3)   # the time the frames would take to launch something
        self.assertEqual(self.sb.urls_opened(), [])

    def test_another_sites_frame_gets_no_login_prompt(self):
        self.sb.page("store.test", "/workspace",
                     FRAMED.replace("SRC", "https://other.test/__auth"))
        self.program().window()
        # The 401 answer's own page shows only once no prompt waits for the user.
        self.sb.wait_probe("the refused frame", ev="unauthorized", top="false")
        self.assertEqual(self.sb.urls_opened(), [])

    def test_another_sites_login_page_in_the_window_is_handed_off_without_a_prompt(self):
        self.sb.page("store.test", "/workspace",
                     scripted("location.href = 'https://other.test/__auth';"))
        self.program().window()
        wait_until("the default handler", self.sb.urls_opened)
        self.settle()   # the time a prompt or a second hand-off would take
        self.assertEqual(self.sb.urls_opened(), ["https://other.test/__auth"])
        self.assertEqual(self.sb.probes(ev="hide"), [], "the store page stays")


    def test_the_stores_own_login_page_gets_its_prompt(self):
        self.sb.page("store.test", "/workspace", scripted("location.href = '/__auth';"))
        self.program().window()
        wait_until("the store's login page", lambda: self.sb.requests(path="/__auth"))
        self.settle(3)   # the time the prompt would take to give up on its own
        self.assertEqual(self.sb.probes(ev="unauthorized"), [], "the prompt waits for the user")
        self.assertEqual(self.sb.urls_opened(), [])


NO_ANSWER = "The store does not answer"
NO_NETWORK = "There is no network on this computer"


def picture_for_docs(test, wid, name):
    """With VELMORA_SCREENSHOTS=1, the window as it is now becomes docs/<name>."""
    if os.environ.get("VELMORA_SCREENSHOTS") != "1":
        return
    width, height = test.sb.x.size(wid)
    test.sb.x.click(wid, width - 20, height - 20)   # ends the copy's selection
    drawn_picture(test.sb, wid, test.sb.root / "drawn.png")
    shutil.copy(test.sb.x.picture_with_frame(wid, test.sb.root / name), DOCS / name)


class StoreDown(ProgramTest):

    def error_page(self, wid, heading):
        return page_text(self.sb, wid, until=lambda t: heading in t, what="the error page")

    def store_page_then_down(self, online=True):
        self.sb.page("store.test", "/workspace", store_page('<a id="t" href="/cart">cart</a>'))
        p = self.program()
        wid = p.window()
        self.sb.wait_probe("the place of the link", ev="target", id="t")
        self.sb.stop_store()
        if not online:
            self.sb.set_online(False)
        self.click_reported(wid, "t")
        return p, wid

    def test_the_store_down_shows_the_error_page_and_reload_loads_the_page_again(self):
        p, wid = self.store_page_then_down()
        text = self.error_page(wid, NO_ANSWER)
        self.assertIn("It may be down for a moment, or this computer cannot reach it.", lines(text))
        self.assertIn("Velmora tries again by itself every 30 seconds, and at once when the "
                      "network comes back.", lines(text))
        self.assertIn("Address: https://store.test/cart", lines(text))
        self.assertIn("Try again", text)
        self.assertIn("Saved catalog", text)
        picture_for_docs(self, wid, "error-page.png")
        self.sb.start_store()
        self.sb.x.keys(wid, "ctrl+r")
        self.sb.wait_probe("the cart after Reload", ev="load", path="/cart", top="true")

    def test_try_again_loads_the_failed_address(self):
        p, wid = self.store_page_then_down()
        self.error_page(wid, NO_ANSWER)
        self.sb.start_store()
        self.sb.x.keys(wid, "Tab", "Return")   # "Try again", the page's first button
        self.sb.wait_probe("the cart after Try again", ev="load", path="/cart", top="true")

    def test_without_a_network_the_page_says_so_and_goes_on_once_it_is_back(self):
        p, wid = self.store_page_then_down(online=False)
        text = self.error_page(wid, NO_NETWORK)
        self.assertIn("Velmora tries again by itself as soon as the network is back.", lines(text))
        picture_for_docs(self, wid, "error-offline.png")
        self.settle(5)   # the engine notices a lost route about 3 s late; back before that is no change
        self.sb.start_store()
        self.sb.set_online(True)
        self.sb.wait_probe("the cart once the network is back", ev="load", path="/cart",
                           top="true", timeout=20)

    def test_an_empty_server_error_is_asked_again_until_the_page_comes(self):
        address = "/__status?code=500&until=mended"
        self.sb.page("store.test", "/workspace", store_page(f'<a id="t" href="{address}">x</a>'))
        p = self.program()
        wid = p.window()
        self.click_reported(wid, "t")
        text = self.error_page(wid, "The store answered with an error (500)")
        self.assertRegex(text, r"Velmora tries again by itself in \d+ seconds, and waits longer "
                               r"each time\.")
        self.assertIn(f"Address: https://store.test{address}", lines(text))
        picture_for_docs(self, wid, "error-status.png")
        # Each error page asks again after its pause, which doubles: 5 s, then 10 s.
        wait_until("two tries again", lambda: len(self.sb.requests(path="/__status")) >= 3,
                   timeout=40)
        times = [r["time"] for r in self.sb.requests(path="/__status")]
        self.assertGreaterEqual(times[1] - times[0], 5)
        self.assertGreaterEqual(times[2] - times[1], 10)
        self.assertGreater(times[2] - times[1], times[1] - times[0] + 3)
        (self.sb.root / "state" / "mended").write_text("")
        # The third error page asks again 20 s after it opened.
        self.sb.wait_probe("the page once the store has mended", ev="load", path="/__status",
                           top="true", timeout=45)


class Certificate(ProgramTest):

    def test_an_untrusted_certificate_shows_the_error_page_with_no_way_past_it(self):
        seed_data_file(self.sb, "saved.json", json.dumps({"at": "", "items": []}))
        untrusted_store(self.sb)
        p = self.program()
        wid = p.window()
        self.wait_catalog_drawn(wid)   # the start page's probe failed
        self.sb.x.keys(wid, "ctrl+1")   # Go, Workspace
        heading = ("The store's identity could not be verified: the certificate of store.test "
                   "is not trusted")
        text = page_text(self.sb, wid, until=lambda t: heading in t, what="the error page")
        self.assertTrue(any(line.startswith("The certificate is valid from ")
                            for line in lines(text)), text)
        self.assertIn("It was not issued by an authority that this computer trusts.", lines(text))
        self.assertIn("Do not enter passwords or card numbers here.", lines(text))
        picture_for_docs(self, wid, "error-certificate.png")
        self.assertIn("Address: https://store.test/workspace", lines(text))
        self.assertEqual(self.sb.requests(), [], "no request beyond the handshake")
        self.assertEqual(self.sb.urls_opened(), [])


class NetworkBack(ProgramTest):
    store = False

    def test_the_start_page_goes_on_by_itself_once_the_store_answers(self):
        p = self.program()
        wid = p.window()
        self.wait_catalog_drawn(wid)
        self.sb.start_store()
        self.sb.wait_probe("the workspace", ev="load", path="/workspace", top="true", timeout=40)


SEEDED = {"settings.json": '{"scanner":false}',
          "saved.json": json.dumps({"at": "2026-03-04T14:05:00Z", "items": []})}


class FullDisk(ProgramTest):
    """A data directory on a tmpfs of its own, filled to the last byte while the program runs."""

    def test_failed_saves_are_told_once_each_and_nothing_stored_is_lost(self):
        data = self.sb.root / "data" / "tech.velmora.desktop"
        data.mkdir(parents=True)
        self.sb.run(["mount", "-t", "tmpfs", "-o", "size=16m,mode=0700", "tmpfs", str(data)])
        seeds = self.sb.root / "seeds"
        seeds.mkdir()
        for name, text in SEEDED.items():
            (seeds / name).write_text(text)
            self.sb.run(["cp", str(seeds / name), str(data / name)])
        self.sb.page("store.test", "/workspace",
                     store_page('<a id="t" href="/products/usb-c-port">part</a>'))
        self.sb.page("store.test", "/products/usb-c-port",
                     store_page('<a id="t" href="/products/pixel-7-battery">next part</a>'))
        p = self.program()
        wid = p.window()
        self.sb.wait_probe("the workspace", ev="target", path="/workspace")
        self.sb.run(["sh", "-c", f"cat /dev/zero > {data}/filler; true"])

        self.sb.x.keys(wid, "ctrl+shift+s")   # scanner mode on: settings.json cannot be written
        wait_until("the settings notice", self.sb.notifications_seen)
        self.sb.x.keys(wid, "ctrl+shift+s")   # and off again: told before, not again
        self.click_reported(wid, "t", path="/workspace")
        self.click_reported(wid, "t", path="/products/usb-c-port")
        wait_until("both products' saves tried",
                   lambda: len(self.sb.requests(path="/api/desktop/products")) >= 2)
        wait_until("the catalog notice", lambda: len(self.sb.notifications_seen()) >= 2)
        self.settle(3)   # the time a notice told twice would take

        told = [n["summary"] for n in self.sb.notifications_seen()]
        self.assertEqual(len(told), 2, told)
        self.assertTrue(told[0].startswith("Velmora could not save your settings: "), told)
        self.assertTrue(told[1].startswith("Velmora could not save the saved catalog: "), told)
        for text in told:
            self.assertIn("No space left on device", text)
        listing = self.sb.run(["ls", "-a", str(data)]).stdout.split()
        self.assertEqual([n for n in listing if ".tmp" in n], [], "no temporary file is left")
        for name, text in SEEDED.items():
            self.assertEqual(self.sb.run(["cat", str(data / name)]).stdout, text, name)


SHADOW_PAGE = """<!doctype html><meta charset="utf-8"><title>shadow</title>
<script src="/__t.js"></script>
<body><h1>Workspace</h1><store-search id="host"></store-search>
<script>
const field = document.getElementById('host').attachShadow({ mode: 'open' })
  .appendChild(document.createElement('input'));
field.type = 'search';
addEventListener('keydown', (e) => { if (e.key === 'Enter') report('enter', { field: field.value }); });
field.focus();
report('ready');
</script></body>"""


class ShadowRoot(ProgramTest):

    def test_a_burst_into_a_search_field_in_a_shadow_root_arrives_whole(self):
        seed_data_file(self.sb, "settings.json", json.dumps({"scanner": True}))
        self.sb.page("store.test", "/workspace", SHADOW_PAGE)
        p = self.program()
        wid = p.window()
        self.sb.wait_probe("the store page", ev="ready")
        self.sb.x.keys(wid, *"8K-22.A", "Return", burst=True)
        entered = self.sb.wait_probe("the Enter in the field", ev="enter")
        self.settle()   # the time a load of the scan page would take
        self.assertEqual(entered["field"], "8K-22.A")
        self.assertEqual(self.sb.probes(ev="load", path="/workspace/scan"), [])


if __name__ == "__main__":
    unittest.main()
