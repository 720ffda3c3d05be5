"""Which page may call which page command in the real window, and what notify shows."""

import json
import unittest

from harness.program import ProgramTest, wait_until

PRODUCT = {"slug": "usb-c-port", "name": "USB-C port", "category": "Charging",
           "variants": [{"sku": "UCP-1", "name": "", "base_price_cents": 450, "stock": "12"}]}
ARGS = {
    "app_version": {},
    "scanner_mode": {},
    "cache_products": {"items": [PRODUCT], "at": "2026-03-04T14:05:00Z"},
    "cached_products": {},
    "notify": {"title": "Order shipped", "body": "Order 12 is on its way"},
}


def command_page(calls, frames=""):
    return f"""<!doctype html><meta charset="utf-8"><title>commands</title>
<script src="/__t.js"></script>
<script>
(async () => {{
  for (const [cmd, args] of {json.dumps(calls)}) report('command', await tryCommand(cmd, args));
  report('commands-done');
}})();
</script>{frames}"""


FRAME = """<!doctype html><meta charset="utf-8"><title>frame</title>
<script src="/__t.js"></script>
<script>
(async () => {
  const calls = %s;
  let viaParent;
  try { viaParent = parent.velmoraShell; } catch (e) { viaParent = undefined; }
  for (const [cmd, args] of calls) {
    report('frame-command', { via: 'own', ...(await tryCommand(cmd, args)) });
    if (location.host !== 'store.test')
      report('frame-command', { via: 'parent', ...(await tryCommand(cmd, args, viaParent)) });
  }
  // A frame that writes the entry point's messages itself must not get through either.
  parent.postMessage({ __velmoraCall: true, id: 1, cmd: 'notify',
                       args: { title: 'forged from ' + location.host, body: '' } }, '*');
  report('frame-done');
})();
</script>"""


def outcomes(probes):
    return {p["cmd"]: p for p in probes}


class StorePage(ProgramTest):

    def test_the_workspace_reached_from_the_start_page_gets_the_store_commands_only(self):
        calls = list(ARGS.items()) + [("App_version", {}), ("scanner_mod", {})]
        self.sb.page("store.test", "/workspace", command_page(calls))
        p = self.program()
        p.window()
        self.sb.wait_probe("the page's calls", ev="commands-done")
        got = outcomes(self.sb.probes(ev="command"))
        # The start page forwarded here, so these are calls of a store page.
        paths = [r["path"] for r in self.sb.requests(host="store.test")]
        self.assertLess(paths.index("/robots.txt"), paths.index("/workspace"))

        self.assertEqual(got["app_version"]["value"], '"1.0.0"')
        self.assertEqual(got["scanner_mode"]["value"], "false")
        self.assertEqual(got["cache_products"]["value"], "null")
        self.assertEqual(got["notify"]["value"], "null")
        for refused in ("cached_products", "App_version", "scanner_mod"):
            self.assertEqual(got[refused]["outcome"], "refused", refused)
            self.assertTrue(got[refused]["error"], f"{refused} is refused with a text")
        saved = self.data_file(p, "saved.json")
        self.assertEqual(saved["items"][0]["slug"], "usb-c-port")
        wait_until("the notification", self.sb.notifications_seen)
        self.assertEqual([(n["summary"], n["body"]) for n in self.sb.notifications_seen()],
                         [("Order shipped", "Order 12 is on its way")])

    def test_command_errors_reach_the_page_as_they_are(self):
        calls = [
            ("cache_products", ARGS["cache_products"]),
            ("cache_products", {"items": [PRODUCT] * 21, "at": "2026-03-05T09:00:00Z"}),
            ("cache_products", {"items": [PRODUCT]}),
            ("cache_products", {"items": [{k: v for k, v in PRODUCT.items() if k != "category"}],
                                "at": "2026-03-05T09:00:00Z"}),
        ]
        self.sb.page("store.test", "/workspace", command_page(calls))
        p = self.program()
        p.window()
        self.sb.wait_probe("the page's calls", ev="commands-done")
        got = [(r["outcome"], r.get("value") or r.get("error")) for r in
               self.sb.probes(ev="command")]
        self.assertEqual(got[0], ("ok", "null"))
        self.assertEqual(got[1], ("refused", "too many products"))
        self.settle(1)   # the time a notification would take to reach the desktop
        self.assertEqual(self.sb.notifications_seen(), [], "a refused call tells the page alone")
        self.assertEqual(got[2][0], "refused")
        self.assertRegex(got[2][1], r"\bat\b", "the argument error names the argument")
        self.assertEqual(got[3][0], "refused")
        saved = self.data_file(p, "saved.json")
        self.assertEqual(saved["at"], ARGS["cache_products"]["at"], "nothing else was saved")
        self.assertEqual(len(saved["items"]), 1)

    def test_frames_of_a_store_page_are_refused_every_command(self):
        frame = FRAME % json.dumps(list(ARGS.items()) + [("open_offline", {})])
        self.sb.page("store.test", "/framed", frame)
        self.sb.page("other.test", "/framed", frame)
        self.sb.page("store.test", "/workspace", command_page(
            [], '<iframe src="/framed"></iframe><iframe src="https://other.test/framed">'
                '</iframe>'))
        self.program().window()
        wait_until("both frames", lambda: len(self.sb.probes(ev="frame-done")) == 2)
        reports = self.sb.probes(ev="frame-command")
        self.assertEqual(len(reports), 6 * 3)   # own in both frames, through parent in one
        allowed = [r for r in reports if r["outcome"] == "ok"]
        self.assertEqual(allowed, [])
        self.settle()   # the time a notification would take to reach the desktop
        self.assertEqual(self.sb.notifications_seen(), [])
        self.assertFalse((self.sb.root / "data" / "tech.velmora.desktop" / "saved.json").exists())

    def test_open_offline_shows_the_saved_catalog_without_probing(self):
        self.sb.page("store.test", "/workspace", command_page([("open_offline", {})]))
        p = self.program()
        wid = p.window()
        probed = 1   # the start page's, before it forwarded to the workspace
        self.wait_saved_catalog_opened(wid, probed)
        # The catalog view has the focus in its search field; next to it is "Try again".
        self.sb.page("store.test", "/workspace", command_page([]))
        self.sb.x.keys(wid, "Tab", "Return")
        wait_until("the retry's probe",
                   lambda: len(self.sb.requests(path="/robots.txt")) > probed)
        wait_until("the workspace again", lambda: self.documents().count("/workspace") == 2)


# What a store page may send that must count for nothing: (what, repeats, the command name and
# the arguments as JavaScript built in the page, the start of the rejection text or None for
# any). Each is refused before anything runs; the window answers the next call at once.
NOTHING_CALLS = [
    ("a NUL after a name", 1, "'notify\\0'", "NOTICE", None),
    ("a NUL and more after a name", 1, "'app_version\\0cached_products'", "{}", None),
    ("a million products", 1, "'cache_products'",
     "{ items: new Array(1e6).fill(PRODUCT), at: '2026-03-05T09:00:00Z' }",
     "page call too large"),
    ("a 50 MiB title, in a loop", 8, "'notify'", "{ title: 'x'.repeat(50 << 20), body: 'b' }",
     "page call too large"),
    ("a 50 MiB name", 1, "'x'.repeat(50 << 20)", "{}", "page call too large"),
]

# What a store page sends at most and must get through whole: (what, name, arguments as
# JavaScript). Texts keep what follows a NUL; the largest batch of products, every text at its
# clipping limit in four-byte characters, is saved.
WHOLE_CALLS = [
    ("texts with NULs", "'notify'", "{ title: 'Order\\0 shipped', body: 'Order 12\\0 is on its way' }"),
    ("the largest batch", "'cache_products'", "{ items: largestBatch(), at: big(40) }"),
]


CUT = "'Akku \\u{1F50B}'.slice(0, 6)"
CUT_CALLS = [
    ("a cut notice", "'notify'", f"{{ title: {CUT}, body: '\\u{{1F50B}} low'.slice(1) }}"),
    ("twenty products, one cut", "'cache_products'",
     "{ at: 't', items: Array.from({ length: 20 }, (_, i) => ({ slug: 'p' + i, category: 'c', "
     f"name: i === 7 ? {CUT} : 'Akku \\u{{1F50B}}', "
     "variants: [{ sku: 'S', name: '', stock: '' }] })) }"),
]


def calls_page(calls):
    """A store page that makes the calls in turn and reports each answer by the call's label."""
    rows = ",\n".join(f"[{json.dumps(what)}, {n}, () => ({cmd}), () => ({args})]"
                      for what, n, cmd, args in calls)
    return f"""<!doctype html><meta charset="utf-8"><title>calls</title>
<script src="/__t.js"></script>
<script>
const PRODUCT = {json.dumps(PRODUCT)};
const NOTICE = {json.dumps(ARGS["notify"])};
const big = (n) => '\\u{{1F600}}'.repeat(n);
const largestBatch = () => Array.from({{ length: 20 }}, (_, p) => ({{
  slug: ('p' + p).padEnd(120, 'x'), name: big(200), category: big(120),
  variants: Array.from({{ length: 60 }}, (_, v) => ({{
    sku: ('S' + v).padEnd(64, 'K'), name: big(160), base_price_cents: 100000000, stock: big(40) }})) }}));
(async () => {{
  for (const [what, times, cmd, args] of [{rows}]) {{
    for (let i = 0; i < times; i++) {{
      const got = await tryCommand(cmd(), args());
      await report('call', {{ what, outcome: got.outcome, answer: (got.value || got.error || '').slice(0, 200) }});
    }}
  }}
  await report('call', {{ what: 'next', ...(await tryCommand('app_version', {{}})) }});
  report('calls-done');
}})();
</script>"""


class CallsThatCountForNothing(ProgramTest):

    def calls(self, calls):
        self.sb.page("store.test", "/workspace", calls_page(calls))
        p = self.program()
        p.window()
        self.sb.wait_probe("the page's calls", ev="calls-done")
        return p, self.sb.probes(ev="call")

    def test_names_with_a_nul_and_oversized_calls_are_refused_before_anything_runs(self):
        p, got = self.calls([row[:4] for row in NOTHING_CALLS])
        expected = [(what, text) for what, n, _, _, text in NOTHING_CALLS for _ in range(n)]
        self.assertEqual(len(got), len(expected) + 1)
        for (what, text), report in zip(expected, got):
            self.assertEqual((report["what"], report["outcome"]), (what, "refused"), report)
            if text:
                self.assertTrue(report["answer"].startswith(text), report)
        self.assertEqual((got[-1]["what"], got[-1]["value"]), ("next", '"1.0.0"'))
        self.settle()   # the time a notification or a save would take
        self.assertEqual(self.sb.notifications_seen(), [])
        self.assertIsNone(self.data_file(p, "saved.json"))

    def test_whole_texts_and_the_largest_batch_get_through(self):
        p, got = self.calls([(what, 1, cmd, args) for what, cmd, args in WHOLE_CALLS])
        self.assertEqual([(r["what"], r["outcome"]) for r in got[:-1]],
                         [(what, "ok") for what, _, _ in WHOLE_CALLS])
        wait_until("the notification", self.sb.notifications_seen)
        self.assertEqual([(n["summary"], n["body"]) for n in self.sb.notifications_seen()],
                         [("Order shipped", "Order 12 is on its way")])
        saved = self.data_file(p, "saved.json")
        self.assertEqual([item["slug"][:3] for item in saved["items"]],
                         [f"p{i}x"[:3] for i in range(20)])
        self.assertEqual(saved["items"][0]["name"], "\U0001F600" * 200)
        self.assertEqual(len(saved["items"][19]["variants"]), 60)

    def test_texts_cut_inside_an_emoji_count_with_the_replacement_character(self):
        # String.slice cuts '\u{1F50B}' into a lone high surrogate, the way a page shortens a
        # product name to fit; every command takes the text with U+FFFD in its place.
        p, got = self.calls([(what, 1, cmd, args) for what, cmd, args in CUT_CALLS])
        self.assertEqual([(r["what"], r["outcome"]) for r in got[:-1]],
                         [(what, "ok") for what, _, _ in CUT_CALLS])
        wait_until("the notification", self.sb.notifications_seen)
        self.assertEqual([(n["summary"], n["body"]) for n in self.sb.notifications_seen()],
                         [("Akku \ufffd", "\ufffd low")])
        saved = self.data_file(p, "saved.json")
        self.assertEqual(len(saved["items"]), 20)
        self.assertEqual(saved["items"][7]["name"], "Akku \ufffd")
        self.assertEqual(saved["items"][8]["name"], "Akku \U0001F50B")

    def test_a_sub_domain_frame_gets_nothing_when_both_documents_set_document_domain(self):
        # Both documents ask to relax to the store's domain; the frame then tries the top
        # document's entry point and its scripts, which would run as the top document's.
        self.sb.page("sub.store.test", "/framed", """<!doctype html><meta charset="utf-8">
<script src="/__t.js"></script>
<script>
(async () => {
  document.domain = 'store.test';
  let shell, title;
  try { shell = parent.velmoraShell; } catch (e) { shell = undefined; }
  try { title = parent.document.title; } catch (e) { title = 'out of reach'; }
  await report('frame', { title });
  for (const [cmd, args] of [['app_version', {}], ['notify', { title: 'from the frame', body: '' }]])
    await report('frame-command', await tryCommand(cmd, args, shell));
  try {
    parent.eval("velmoraShell.invoke('notify', { title: 'from the frame, as the top', body: '' })");
    await report('frame-eval', { outcome: 'ran' });
  } catch (e) { await report('frame-eval', { outcome: 'refused' }); }
  report('frame-done');
})();
</script>""")
        self.sb.page("store.test", "/workspace", """<!doctype html><meta charset="utf-8">
<title>top</title><script src="/__t.js"></script>
<script>document.domain = 'store.test';</script>
<iframe src="https://sub.store.test/framed"></iframe>""")
        self.program().window()
        self.sb.wait_probe("the frame's calls", ev="frame-done")
        self.assertEqual(self.sb.probes(ev="frame")[0]["title"], "out of reach")
        outcomes = [r["outcome"] for r in self.sb.probes(ev="frame-command")]
        self.assertEqual(len(outcomes), 2)
        self.assertNotIn("ok", outcomes)
        self.assertEqual(self.sb.probes(ev="frame-eval")[0]["outcome"], "refused")
        self.settle()   # the time a notification would take to reach the desktop
        self.assertEqual(self.sb.notifications_seen(), [])


NOTIFY_CALLS = [
    ("notify", {"title": "Shipped\t" + "a" * 130, "body": "line one\nline two " + "😀" * 400}),
    ("notify", {"title": "\u0001\u0002\u007f", "body": ""}),
    ("notify", {"title": "no body"}),
]


class Notifications(ProgramTest):

    def test_notify_shows_clipped_texts_once_per_call(self):
        self.sb.page("store.test", "/workspace", command_page(NOTIFY_CALLS))
        self.program().window()
        self.sb.wait_probe("the page's calls", ev="commands-done")
        results = [(p["outcome"], p.get("value")) for p in self.sb.probes(ev="command")]
        self.assertEqual(results[:2], [("ok", "null"), ("ok", "null")])
        self.assertEqual(results[2][0], "refused", "a call without body is refused")
        wait_until("two notifications", lambda: len(self.sb.notifications_seen()) >= 2)
        self.settle()   # the time a third notification would take
        seen = self.sb.notifications_seen()
        self.assertEqual(len(seen), 2)
        self.assertEqual(seen[0]["summary"], "Shipped" + "a" * 113)
        self.assertEqual(seen[0]["body"], "line oneline two " + "😀" * 283)
        self.assertEqual((seen[1]["summary"], seen[1]["body"]), ("", ""))
        # The program's icon and desktop entry, and no action for a server without actions.
        self.assertEqual([(n["icon"], n["desktop_entry"], n["actions"]) for n in seen],
                         [("tech.velmora.desktop", "tech.velmora.desktop", [])] * 2)


class NoticeClick(ProgramTest):
    notifications = ["body", "actions"]

    def test_a_click_on_a_notice_brings_the_minimised_window_back_unreloaded(self):
        self.sb.page("store.test", "/workspace", command_page([("notify", ARGS["notify"])]))
        p = self.program()
        wid = p.window()
        self.sb.wait_probe("the page's calls", ev="commands-done")
        (seen,) = wait_until("the notification", self.sb.notifications_seen)
        self.assertEqual(seen["actions"][::2], ["default"], "one action: the click")
        self.assertEqual(seen["icon"], "tech.velmora.desktop")

        self.sb.x.minimize(wid)
        wait_until("the window to be minimised", lambda: self.sb.x.wm_state(wid) == "Iconic")
        loads, documents = len(self.sb.probes(ev="load")), self.documents()
        self.sb.click_notification()
        wait_until("the window to come back", lambda: self.sb.x.wm_state(wid) == "Normal")
        wait_until("the window to have the focus", lambda: self.sb.x.active_window() == wid)
        self.settle()   # a reload or navigation would show up by now
        self.assertEqual(len(self.sb.probes(ev="load")), loads)
        self.assertEqual(self.documents(), documents)
        self.assertTrue(p.running())


MARKUP_BODY = 'Parts & <b>tools</b> <a href="https://other.test/">here</a>'


class NotificationBody(ProgramTest):
    """The store's texts are plain text: a server that reads markup in bodies gets them escaped,
    one that does not gets them as they are."""

    def shown_body(self):
        self.sb.page("store.test", "/workspace", command_page(
            [("notify", {"title": "A & B", "body": MARKUP_BODY})]))
        self.program().window()
        self.sb.wait_probe("the page's calls", ev="commands-done")
        wait_until("the notification", self.sb.notifications_seen)
        (seen,) = self.sb.notifications_seen()
        self.assertEqual(seen["summary"], "A & B")
        return seen["body"]


class PlainTextServer(NotificationBody):

    def test_a_server_without_body_markup_gets_the_body_as_it_is(self):
        self.assertEqual(self.shown_body(), MARKUP_BODY)


class MarkupServer(NotificationBody):
    notifications = ["body", "body-markup"]

    def test_a_server_that_reads_markup_gets_the_body_escaped(self):
        self.assertEqual(self.shown_body(), "Parts &amp; &lt;b&gt;tools&lt;/b&gt; &lt;a "
                         "href=&quot;https://other.test/&quot;&gt;here&lt;/a&gt;")


class NoNotificationServer(ProgramTest):
    notifications = False

    def test_notify_is_rejected_with_a_text_when_nothing_shows_notifications(self):
        self.sb.page("store.test", "/workspace", command_page(
            [("notify", ARGS["notify"]), ("app_version", {})]))
        self.program().window()
        self.sb.wait_probe("the page's calls", ev="commands-done")
        got = outcomes(self.sb.probes(ev="command"))
        self.assertEqual(got["notify"]["outcome"], "refused")
        self.assertTrue(got["notify"]["error"].strip())
        self.assertEqual(got["app_version"]["value"], '"1.0.0"')


if __name__ == "__main__":
    unittest.main()
