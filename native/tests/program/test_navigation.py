"""Where links and window.open lead from a store page: into the window, to the default
handler, or nowhere; and that no second window ever opens. Forms sent by script and redirects
to other sites are judged before their request; frames of other sites keep navigating, posting
and opening windows on a click inside themselves."""

import unittest

from harness.plain_http import plain_http_sites
from harness.program import ProgramTest, wait_until
from harness.store_pages import store_page

STAY, LOAD, LEAVE = "stays", "loads", "leaves"

# A link to a blob: document made by the store page; the document reports its own load.
BLOB_LINK = """<a id="t">blob</a><script>
document.getElementById('t').href = URL.createObjectURL(new Blob([
  '<script>fetch("https://store.test/__probe?ev=load&top=true&path=blob")</' + 'script>'],
  { type: 'text/html' }));
</script>"""

# name: (element on the store page that the test clicks, what the window does then,
#        addresses handed to the default handler, path of the page that loads in the window)
CASES = {
    "store_link_loads_in_the_window":
        ('<a id="t" href="/cart">cart</a>', LOAD, [], "/cart"),
    "store_link_with_port_443_is_the_store":
        ('<a id="t" href="https://store.test:443/account/orders">orders</a>', LOAD, [],
         "/account/orders"),
    "other_site_link_goes_to_the_browser":
        ('<a id="t" href="https://other.test/elsewhere?a=1">away</a>', STAY,
         ["https://other.test/elsewhere?a=1"], None),
    "store_host_over_http_goes_to_the_browser":
        ('<a id="t" href="http://store.test/cart">plain http</a>', STAY,
         ["http://store.test/cart"], None),
    "store_subdomain_goes_to_the_browser":
        ('<a id="t" href="https://sub.store.test/x">sub</a>', STAY,
         ["https://sub.store.test/x"], None),
    "mailto_goes_to_the_mail_handler":
        ('<a id="t" href="mailto:parts@store.test?subject=Order%2012">mail</a>', STAY,
         ["mailto:parts@store.test?subject=Order%2012"], None),
    "tel_goes_to_the_telephony_handler":
        ('<a id="t" href="tel:+15551234567">call</a>', STAY, ["tel:+15551234567"], None),
    "blob_url_of_the_store_loads_in_the_window":
        (BLOB_LINK, LOAD, [], "blob"),
    "about_blank_proceeds":
        ('<a id="t" href="about:blank">blank</a>', LEAVE, [], None),
    "about_blank_with_a_fragment_is_cancelled":
        ('<a id="t" href="about:blank#x">blank</a>', STAY, [], None),
    "ftp_url_is_cancelled_and_not_handed_on":
        ('<a id="t" href="ftp://other.test/file">ftp</a>', STAY, [], None),
    "data_url_is_cancelled_and_nothing_opens":
        ('<a id="t" href="data:text/html,&lt;p&gt;x">data</a>', STAY, [], None),
    "blank_target_store_link_loads_in_the_window":
        ('<a id="t" href="/workspace/requests" target="_blank">requests</a>', LOAD, [],
         "/workspace/requests"),
    "window_open_of_a_store_url_loads_it_in_the_window":
        ('<button id="t" onclick="window.open(\'/cart\')">open</button>', LOAD, [], "/cart"),
    "window_open_of_another_site_opens_the_browser":
        ('<button id="t" onclick="window.open(\'https://other.test/popup\')">open</button>',
         STAY, ["https://other.test/popup"], None),
    "window_open_of_about_blank_does_nothing":
        ('<button id="t" onclick="window.open(\'about:blank\')">open</button>', STAY, [],
         None),
    "twenty_window_opens_in_one_click_hand_one_to_the_browser":
        ('<button id="t" onclick="for (let i = 0; i < 20; i++) '
         'window.open(\'https://other.test/popup\' + i)">open</button>', STAY,
         ["https://other.test/popup0"], None),
}


class Navigation(ProgramTest):

    def check(self, element, effect, opened, loaded_path):
        self.sb.page("store.test", "/workspace", store_page(element, "links"))
        p = self.program()
        wid = p.window()
        self.sb.wait_probe("the store page", ev="load", path="/workspace")
        self.click_reported(wid, "t")
        if opened:
            wait_until("the default handler", self.sb.urls_opened)
        if loaded_path:
            self.sb.wait_probe(f"{loaded_path} in the window", ev="load", path=loaded_path,
                               top="true")
        self.settle()   # the time a hand-off or a load the click must not make would take
        self.assertEqual(self.sb.urls_opened(), opened)
        loads = [pr["path"] for pr in self.sb.probes(ev="load")]
        self.assertEqual(loads, ["/workspace"] + ([loaded_path] if effect == LOAD else []))
        if effect == STAY:
            self.assertEqual(self.sb.probes(ev="hide"), [], "the store page stays")
        else:
            self.sb.wait_probe("the store page to be left", ev="hide", path="/workspace")
        self.assertEqual(self.sb.requests(host="other.test"), [])
        self.assertEqual(self.sb.requests(host="sub.store.test"), [])
        self.assertEqual(len(self.sb.x.windows(p.pid)), 1, "no second window")


def _case(args):
    return lambda self: self.check(*args)


for _name, _args in CASES.items():
    setattr(Navigation, f"test_{_name}", _case(_args))

def scripted(statement, body=""):
    """A store page that runs a statement of its own once it has reported its load."""
    return f"""<!doctype html><meta charset="utf-8"><title>scripted</title>
<script src="/__t.js"></script>{body}
<script>report('load'); setTimeout(() => {{ {statement} }}, 300);</script>"""


def framed(src, body=""):
    """A store page with a frame named "pay" at its top left, the place a test clicks."""
    return f"""<!doctype html><meta charset="utf-8"><title>framed</title>
<script src="/__t.js"></script><script>report('load'); reportTarget('t');</script>
<style>body {{ margin: 0 }} iframe {{ display: block; border: 0; width: 600px; height: 300px }}</style>
<iframe id="t" name="pay" src="{src}"></iframe>{body}"""


def frame(body="", script=""):
    """Another site's page for a frame: it reports its load and is one large link or button."""
    return f"""<!doctype html><meta charset="utf-8"><title>frame</title>
<script src="/__t.js"></script><script>report('load');</script>
<style>body {{ margin: 0 }} a, button {{ display: block; width: 100%; height: 100vh }}</style>
{body}<script>{script}</script>"""


POST_AWAY = ('<form id="f" method="post" action="https://other.test/pay">'
             '<input name="card" value="4111"></form>')
GET_AWAY = ('<form id="f" method="get" action="https://other.test/search">'
            '<input name="q" value="a b"></form>')
SUBMIT = "document.getElementById('f').submit();"


def redirect(to, code=302):
    return f"/__redirect?code={code}&amp;to={to.replace(':', '%3A').replace('/', '%2F')}"


# A frame's own form, sent once by script to a 307 that stays on its site.
FRAME_POSTS_TO_ITSELF = frame(
    f'<form id="f" method="post" action="{redirect("/next", 307)}"><input name="a" value="1">'
    '</form>', f"if (location.pathname === '/frame') {SUBMIT}")
# The store builds a form's entries (and sends nothing), then adds a frame of the form's site
# that posts to the same address.
ENTRIES_THEN_FRAME = scripted(
    "new FormData(document.getElementById('f')); const f = document.createElement('iframe');"
    " f.src = 'https://other.test/poster'; document.body.append(f);",
    '<form id="f" method="post" action="https://other.test/acs"><input name="a"></form>')
FRAME_POSTER = frame('<form id="f" method="post" action="https://other.test/acs"></form>', SUBMIT)

# name: (store page, other.test's pages for frames, whether the test clicks #t, the report
#        awaited after it, addresses handed to the default handler, other.test's requests)
SENT = {
    "script_submitted_post_to_another_site":
        (scripted(SUBMIT, POST_AWAY), {}, False, None, ["https://other.test/pay"], []),
    "script_submitted_get_to_another_site":
        (scripted(SUBMIT, GET_AWAY), {}, False, None, ["https://other.test/search?q=a+b"], []),
    "store_post_answered_with_307_to_another_site":
        (store_page(f'<form method="post" action="{redirect("https://other.test/pay", 307)}">'
                     '<input type="hidden" name="card" value="4111"><button id="t">pay</button>'
                     '</form>'), {}, True, None, ["https://other.test/pay"], []),
    "store_post_answered_with_307_to_another_site_over_http":
        (store_page(f'<form method="post" action="{redirect("http://other.test/pay", 307)}">'
                     '<input type="hidden" name="card" value="4111"><button id="t">pay</button>'
                     '</form>'), {}, True, None, ["http://other.test/pay"], []),
    "store_link_redirected_to_another_site":
        (store_page(f'<a id="t" href="{redirect("https://other.test/x")}">away</a>'), {}, True,
         None, ["https://other.test/x"], []),
    "store_post_answered_with_303_to_a_store_page":
        (store_page(f'<form method="post" action="{redirect("/cart", 303)}"><button id="t">'
                     'order</button></form>'), {}, True, {"path": "/cart", "top": "true"}, [], []),
    "frame_posts_and_is_redirected_inside_itself":
        (framed("https://other.test/frame"), {"/frame": FRAME_POSTS_TO_ITSELF, "/next": frame()},
         False, {"path": "/next", "top": "false"}, [],
         [("GET", "/frame"), ("POST", "/__redirect"), ("POST", "/next")]),
    "store_form_submitted_by_script_into_its_frame":
        (scripted(SUBMIT, '<iframe name="pay"></iframe>' + POST_AWAY.replace(
            'method="post"', 'method="post" target="pay"')), {"/pay": frame()}, False,
         {"path": "/pay", "top": "false"}, [], [("POST", "/pay")]),
    "store_link_into_its_frame":
        (store_page('<iframe name="side"></iframe><a id="t" target="side" '
                     'href="https://other.test/side">side</a>'), {"/side": frame()}, True,
         {"path": "/side", "top": "false"}, [], [("GET", "/side")]),
    "frame_posts_where_the_store_built_entries_for":
        (ENTRIES_THEN_FRAME, {"/poster": FRAME_POSTER, "/acs": frame()}, False,
         {"path": "/acs", "top": "false"}, [], [("GET", "/poster"), ("POST", "/acs")]),
    "frame_window_open_without_a_click":
        (framed("https://other.test/frame"),
         {"/frame": frame(script="window.open('https://other.test/popup'); report('asked');")},
         False, {"ev": "asked"}, [], [("GET", "/frame")]),
    "store_window_open_of_another_site_without_a_click":
        (scripted("window.open('https://other.test/popup'); report('asked');"), {}, False,
         {"ev": "asked"}, [], []),
    "frame_link_to_a_new_window_clicked":
        (framed("https://other.test/frame"),
         {"/frame": frame('<a href="https://other.test/secure" target="_blank">verify</a>')}, True,
         None, ["https://other.test/secure"], [("GET", "/frame")]),
    "frame_opening_twenty_windows_on_a_click_gets_one":
        (framed("https://other.test/frame"),
         {"/frame": frame('<button onclick="for (let i = 0; i < 20; i++) '
                          'window.open(\'https://other.test/secure\' + i)">verify</button>')},
         True, None, ["https://other.test/secure0"], [("GET", "/frame")]),
    "frame_window_open_on_a_click":
        (framed("https://other.test/frame"),
         {"/frame": frame('<button onclick="window.open(\'https://other.test/secure\')">verify'
                          '</button>')}, True, None, ["https://other.test/secure"],
         [("GET", "/frame")]),
}


class SentElsewhere(ProgramTest):
    """What a store page or its frame of another site sends where: the window's own forms and
    redirects to other sites reach the default handler and never that site; frames go on."""

    def check(self, page, frames, click, awaited, opened, reached, stays=True):
        plain_http_sites(self.sb)
        for path, text in frames.items():
            self.sb.page("other.test", path, text)
        self.sb.page("store.test", "/workspace", page)
        p = self.program()
        wid = p.window()
        self.sb.wait_probe("the store page", ev="load", path="/workspace", top="true")
        if click:
            self.click_reported(wid, "t")
        if opened:
            wait_until("the default handler", self.sb.urls_opened)
        if awaited:
            self.sb.wait_probe(f"the report {awaited}", **{"ev": "load", **awaited})
        self.settle()   # the time a hand-off or a request that must not come would take
        self.assertEqual(self.sb.urls_opened(), opened)
        self.assertEqual([(r["method"], r["path"]) for r in self.sb.requests(host="other.test")
                          if r["path"] not in ("/__probe", "/__t.js")], reached)
        if stays and (not awaited or awaited.get("top") != "true"):
            self.assertEqual(self.sb.probes(ev="hide", path="/workspace"), [],
                             "the store page stays")

    def test_a_frame_without_referer_posts_where_the_page_before_built_entries_for(self):
        # Only the page that built them can have sent them; its next page's frame has not.
        self.sb.page("store.test", "/cart", framed("https://other.test/poster"))
        self.check(scripted("new FormData(document.getElementById('f')); location.href = '/cart';",
                            '<form id="f" method="post" action="https://other.test/acs"></form>'),
                   {"/poster": FRAME_POSTER.replace("<title>", '<meta name="referrer" '
                                                    'content="no-referrer"><title>'),
                    "/acs": frame()}, False, {"path": "/acs", "top": "false"}, [],
                   [("GET", "/poster"), ("POST", "/acs")], stays=False)


for _name, _args in SENT.items():
    setattr(SentElsewhere, f"test_{_name}", _case(_args))

if __name__ == "__main__":
    unittest.main()
