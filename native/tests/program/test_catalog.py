"""The saved catalog filled by opening product pages, and shown when the store is down."""

import unittest

from harness.program import ProgramTest, wait_until
from harness.store_pages import store_page


WORKSPACE = store_page('<a id="t" href="/products/usb-c-port">USB-C port</a>', "workspace")


class SavedProducts(ProgramTest):

    def saved_slugs(self, p):
        saved = self.data_file(p, "saved.json")
        return [item["slug"] for item in saved["items"]] if saved else []

    def test_an_opened_product_goes_first_in_the_saved_catalog(self):
        self.sb.page("store.test", "/workspace", WORKSPACE)
        self.sb.page("store.test", "/products/usb-c-port",
                     store_page('<a id="t" href="/products/pixel-7-battery">next part</a>',
                                 "product"))
        self.sb.store_state("products.json", {"usb-c-port": {
            "slug": "usb-c-port", "name": "USB-C port", "category": "Charging",
            "variants": [{"sku": "UCP-1", "name": "Black", "base_price_cents": 450,
                          "stock": "12"}]}})
        p = self.program()
        wid = p.window()
        self.click_reported(wid, "t")
        wait_until("usb-c-port saved", lambda: self.saved_slugs(p) == ["usb-c-port"])
        saved = self.data_file(p, "saved.json")
        self.assertEqual(saved["items"][0]["variants"][0]["sku"], "UCP-1")
        self.assertTrue(saved["at"])

        self.click_reported(wid, "t", path="/products/usb-c-port")   # the next part
        wait_until("pixel-7-battery first",
                   lambda: self.saved_slugs(p) == ["pixel-7-battery", "usb-c-port"])
        asked = [r["params"].get("slugs") for r in self.sb.requests(path="/api/desktop/products")]
        self.assertEqual(asked, ["usb-c-port", "pixel-7-battery"])

    def test_with_the_store_down_the_start_page_shows_the_saved_catalog(self):
        self.sb.page("store.test", "/workspace", WORKSPACE)
        p = self.program()
        wid = p.window()
        self.click_reported(wid, "t")
        wait_until("a saved product", lambda: self.saved_slugs(p) == ["usb-c-port"])
        self.sb.x.close(wid)
        self.assertEqual(p.wait_exit(), 0)

        again, wid = self.start_on_the_saved_catalog()
        before = len(self.sb.requests())
        self.settle()   # the time a request the catalog view must not make would take
        self.assertEqual(len(self.sb.requests()), before, "the catalog view waits for the user")
        # Focus is in the catalog's search field; "Try again" finds the store and goes on.
        self.sb.x.keys(wid, "Tab", "Return")
        self.sb.wait_probe("the workspace", ev="load", path="/workspace")
        self.assertEqual(self.saved_slugs(again), ["usb-c-port"])


BANNER_WATCH = """<!doctype html><meta charset="utf-8"><title>workspace</title>
<script src="/__t.js"></script><body><h1>Workspace</h1><script>
// Where the page's heading is: the banner lies over the page and moves nothing.
const heading = () => String(Math.round(document.querySelector('h1').getBoundingClientRect().top));
addEventListener('load', () => report('load', { heading: heading() }));
addEventListener('online', () => report('online', { heading: heading() }));
// Reports the offline banner's button, which the bridge adds, so that the test can click it.
new MutationObserver(() => {
  const b = document.querySelector('[role=alert] button');
  if (!b || b.dataset.seen) return;
  b.dataset.seen = '1';
  const r = b.getBoundingClientRect();
  report('target', { id: 'banner', text: b.textContent,
    x: String(Math.round(r.left + r.width / 2)), y: String(Math.round(r.top + r.height / 2)),
    height: String(innerHeight), heading: heading(),
    bottom: String(Math.round(b.parentElement.getBoundingClientRect().bottom)) });
}).observe(document.body, { childList: true, subtree: true });
</script></body>"""


class OfflineBanner(ProgramTest):

    def test_the_banner_lies_over_the_page_which_stays_where_it_is(self):
        self.sb.page("store.test", "/workspace", BANNER_WATCH)
        self.started()
        at_load = int(self.sb.wait_probe("the page's load", ev="load")["heading"])
        self.sb.set_online(False)
        banner = self.sb.wait_probe("the offline banner", ev="target", id="banner")
        self.assertGreater(int(banner["bottom"]), 0)
        self.assertEqual(int(banner["heading"]), at_load, "the heading has not moved")
        self.sb.set_online(True)
        online = self.sb.wait_probe("the page back online", ev="online")
        self.assertEqual(int(online["heading"]), at_load)

    def test_going_offline_on_a_store_page_offers_the_saved_catalog(self):
        self.sb.page("store.test", "/workspace", BANNER_WATCH)
        p, wid = self.started()
        # Without a default route the web view is offline; the loopback store still answers.
        self.sb.set_online(False)
        banner = self.sb.wait_probe("the offline banner", ev="target", id="banner")
        self.assertEqual(banner["text"], "Open the saved catalog")
        probes = len(self.sb.requests(path="/robots.txt"))
        self.click_reported(wid, "banner")
        self.wait_saved_catalog_opened(wid, probes)
        self.sb.set_online(True)
        self.sb.x.keys(wid, "Tab", "Return")   # "Try again" beside the catalog's search field
        wait_until("the workspace again",
                   lambda: len(self.sb.probes(ev="load", path="/workspace")) == 2)


if __name__ == "__main__":
    unittest.main()
