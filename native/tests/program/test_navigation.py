"""Where links and window.open lead from a store page: into the window, to the default
handler, or nowhere; and that no second window ever opens."""

import unittest

from harness.program import ProgramTest, target_page, wait_until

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
}


class Navigation(ProgramTest):

    def check(self, element, effect, opened, loaded_path):
        self.sb.page("store.test", "/workspace", target_page(element, "links"))
        p = self.program()
        wid = p.window()
        self.sb.wait_probe("the store page", ev="load", path="/workspace")
        self.click_reported(wid, "t")
        if opened:
            wait_until("the default handler", self.sb.urls_opened)
        if loaded_path:
            self.sb.wait_probe(f"{loaded_path} in the window", ev="load", path=loaded_path,
                               top="true")
        self.settle()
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

if __name__ == "__main__":
    unittest.main()
